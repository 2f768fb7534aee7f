// The whole calculator (menu, dialogue, computation, report, stop) on arbitrary bytes, with a cap
// on the cycles so that a run always ends, as from a file and as typed at a terminal. Besides the
// sanitizers' findings it traps on any outcome outside the defined stops, and on a terminal
// session whose standard output differs from the file's where no reply had to be asked again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/memory_stream.hpp"
#include "app/run_program.hpp"

namespace {

using meltredox::console::exit_status::cycle_limit_reached;
using meltredox::console::exit_status::end_of_input;
using meltredox::console::exit_status::input_syntax_error;
using meltredox::console::exit_status::session_closed;

// Enough for every path of every mode and a refusal or two, few enough to keep runs short.
constexpr std::uint64_t cycle_cap = 6;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run(std::string_view input, std::size_t chunk, bool terminal = false) {
  meltredox::console::MemorySource in(input, chunk);
  meltredox::console::StringSink out;
  meltredox::console::StringSink err;
  const int status = run_program(in, out, err, {.max_cycles = cycle_cap, .terminal = terminal});
  return {status, out.text(), err.text()};
}

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The banner and the menu prompt: what an empty input prints before its end-of-file stop.
const std::string& banner() {
  static const std::string text = run("", 1).out;
  return text;
}

constexpr std::string_view eof_message =
    "meltredox: end of file during a read: the input ended before the reply that was asked for\n";
constexpr std::string_view syntax_prefix = "meltredox: input syntax error on line ";
constexpr std::string_view syntax_endings[] = {"\" is not a number\n", "\" is not a whole number\n",
                                               "\" is too large to be read\n", "...\"\n"};

bool is_syntax_message(std::string_view err) {
  if (!err.starts_with(syntax_prefix)) {
    return false;
  }
  bool ending = false;
  for (const std::string_view end : syntax_endings) {
    ending = ending || err.ends_with(end);
  }
  // One line of printable ASCII: the reply is quoted with its unprintable bytes escaped.
  for (std::size_t i = 0; i + 1 < err.size(); ++i) {
    const auto byte = static_cast<unsigned char>(err[i]);
    if (byte < 0x20 || byte > 0x7E) {
      return false;
    }
  }
  return ending;
}

// The notes for a person at a terminal: whole lines of the program's own, each one of the kinds it
// writes, with every byte of a reply quoted safely (the degree sign is the only other byte).
bool is_terminal_notes(std::string_view err) {
  if (!err.empty() && !err.ends_with('\n')) {
    return false;
  }
  while (!err.empty()) {
    const std::string_view line = err.substr(0, err.find('\n') + 1);
    err.remove_prefix(line.size());
    const bool known =
        line.starts_with("meltredox: \"") || line.starts_with("meltredox: a reply") ||
        line.starts_with("meltredox: pressure ") || line.starts_with("meltredox: the Fe") ||
        line.starts_with("meltredox: warning: ") || line == eof_message ||
        line == "meltredox: end of input: goodbye\n";
    if (!known) {
      return false;
    }
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (static_cast<unsigned char>(line[i]) < 0x20) {
        return false;
      }
    }
  }
  return true;
}

// The lines are the program's own texts and numbers, printable ASCII but for the triangle of the
// mode-3 labels: no byte of a reply is ever echoed.
bool is_own_text(std::string_view out) {
  for (const char c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\n') {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Outcome whole = run(input, 65536);

  require(whole.out.starts_with(banner()));
  require(is_own_text(whole.out));
  switch (whole.status) {
    case cycle_limit_reached:
      require(whole.err.empty());
      break;
    case end_of_input:
      require(whole.err == eof_message);
      break;
    case input_syntax_error:
      require(is_syntax_message(whole.err));
      break;
    default:
      require(false);  // memory streams neither fail to read nor to write
  }

  // Input arriving in small pieces, as from a keyboard or a slow pipe, must give the same bytes.
  const Outcome pieces = run(input, 1 + size % 7);
  require(pieces.status == whole.status && pieces.out == whole.out && pieces.err == whole.err);

  // The same bytes typed at a terminal: no reply stops the run, and the notes change nothing on
  // standard output. Only a reply asked for again (where the file's run stopped) adds a prompt.
  const Outcome typed = run(input, 1 + size % 5, true);
  require(typed.out.starts_with(banner()));
  require(is_own_text(typed.out));
  require(is_terminal_notes(typed.err));
  switch (typed.status) {
    case session_closed:  // also the cycle cap's status
      break;
    case end_of_input:
      require(typed.err.ends_with(eof_message));
      break;
    default:
      require(false);
  }
  if (whole.status != input_syntax_error) {
    require(typed.out == whole.out);
  }
  return 0;
}
