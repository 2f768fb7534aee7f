/*
 * Chooses, from the arguments alone, between running the calculator, printing one of two fixed
 * texts and refusing. An empty argument list passes the streams and options on to run_program,
 * whose result becomes the exit status. A lone --help or --version goes through write_text and
 * never reads the input. Whatever is left falls through to one usage line on the error sink.
 */
#include "app/command_line.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "app/message_line.hpp"

namespace meltredox::console {

namespace {

constexpr std::string_view usage = "usage: meltredox [--help | --version]";

constexpr std::string_view help =
    "usage: meltredox [--help | --version]\n"
    "\n"
    "The iron redox state and the oxygen fugacity of a hydrous silicate melt, after the\n"
    "ionic-polymerisation model of Moretti (2005). Without arguments the calculator asks for a\n"
    "calculation, then for each value at a prompt, one reply per line, and repeats until the\n"
    "input ends:\n"
    "\n"
    "  1  Fe2O3 and FeO (wt%) at an oxygen fugacity given relative to the NNO buffer\n"
    "  2  the same relative to the FMQ buffer\n"
    "  3  the oxygen fugacity relative to NNO and FMQ of a given Fe2O3 and FeO\n"
    "\n"
    "Pressure in kbar, temperature in K, H2O and oxides in wt%, buffer offsets in log10 units.\n"
    "A reply of / keeps the value of the previous melt. A prepared session can be piped in:\n"
    "  meltredox < session.txt\n"
    "\n"
    "At a terminal a reply that cannot be read is asked for again, a refused or unlikely value\n"
    "is explained on standard error, and Ctrl-D at the first prompt of a melt ends the session.\n"
    "From a file or a pipe an unreadable reply or the end of the input stops the program.\n"
    "\n"
    "Exit status: 0 session ended at a terminal, 1 end of input, 2 unreadable reply or bad\n"
    "argument, 3 standard output failed, 4 standard input failed.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// MELTREDOX_VERSION must expand to a string literal, since it is joined to its neighbours at
// compile time.
constexpr std::string_view version_line = "meltredox " MELTREDOX_VERSION "\n";

// The text of an option, which fails like the calculator's own output when it cannot go out.
int write_text(std::string_view text, ByteSink& out, ByteSink& err) {
  const int error = out.write(text.data(), text.size());
  if (error == 0) {
    return 0;
  }
  // When the reader has closed the pipe early, as `meltredox --help | head -1` may do, no message
  // is written, but the status is still output_failed.
  if (error != EPIPE) {
    MessageLine line;
    line << "meltredox: cannot write to standard output: " << std::strerror(error);
    line.write_to(err);
  }
  return exit_status::output_failed;
}

}  // namespace

int run_command_line(std::span<const char* const> arguments, ByteSource& in, ByteSink& out,
                     ByteSink& err, const RunOptions& options) {
  if (arguments.empty()) {
    return run_program(in, out, err, options);
  }
  // As a string_view, == compares characters; on the bare pointers it would compare addresses.
  const std::string_view first = arguments.front();
  if (arguments.size() == 1 && first == "--help") {
    return write_text(help, out, err);
  }
  if (arguments.size() == 1 && first == "--version") {
    return write_text(version_line, out, err);
  }
  // One option alone: the first argument that breaks that rule is named.
  const bool known = first == "--help" || first == "--version";
  MessageLine line;
  line << "meltredox: unexpected argument ";
  // A known option alone has already returned, so arguments[1] exists whenever `known` is true.
  // Both `--help foo` and `foo --help` name foo.
  line.quoted(ReplyExcerpt(known ? arguments[1] : first)) << "; " << usage;
  line.write_to(err);
  return exit_status::usage_error;
}

}  // namespace meltredox::console
