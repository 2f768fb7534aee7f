// meltredox-batch: the iron redox state or the oxygen fugacity of every melt in a CSV table.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/columns_help.hpp"
#include "batch/file_stream.hpp"
#include "batch/stderr_report.hpp"
#include "batch/whole_number_option.hpp"
#include "meltredox/meltredox.hpp"
#include "models/model_selection.hpp"
#include "tables/citations.hpp"
#include "tables/csv_table.hpp"
#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/number_text.hpp"
#include "tables/spread_columns.hpp"
#include "uncertainty/random_streams.hpp"

namespace {

// Exit statuses: every row computed, some rows failed, or the table could not be processed.
constexpr int all_rows_computed = 0;
constexpr int some_rows_failed = 1;
constexpr int run_failed = 2;

constexpr const char* description =
    "Computes, for every melt (row) of a CSV table, the iron redox state at a given oxygen\n"
    "fugacity or the oxygen fugacity of a given iron redox state, with the ionic-polymerisation\n"
    "model of Moretti (2005), and writes the table with the results appended.";

void complain(const std::string& text) {
  std::fprintf(stderr, "meltredox-batch: %s\n", text.c_str());
}

// Every line of a multi-line message with the program's name.
void complain_lines(const std::string& prefix, const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    complain(prefix + text.substr(start, end - start));
    if (end == std::string::npos) {
      return;
    }
    start = end + 1;
  }
}

std::optional<char> separator_named(const std::string& name) {
  if (name == "," || name == "comma") {
    return ',';
  }
  if (name == ";" || name == "semicolon") {
    return ';';
  }
  if (name == "\\t" || name == "\t" || name == "tab") {
    return '\t';
  }
  return std::nullopt;
}

struct Arguments {
  std::string input_path = "-";
  std::string output_path = "-";
  std::string delimiter;
  std::string output_delimiter;
  std::string models;
  // The whole numbers as typed: CLI11 would read 010 as octal and 0x10 as hexadecimal.
  std::string digits;
  std::string jobs;
  std::string draws;
  std::string seed;
  std::vector<std::string> constants;  // NAME=VALUE of --set
  std::string first_row;
  bool missing_as_zero = false;
  bool force = false;
  bool cite = false;
};

// Reads a whole-number option that was given into `target`; false (said) when it is refused.
template <typename Target>
bool read_whole_number(const CLI::Option* option, std::string_view name, const std::string& text,
                       std::uint64_t min, std::uint64_t max, Target& target) {
  if (option->count() == 0) {
    return true;
  }
  const meltredox::batch::WholeNumberOption read =
      meltredox::batch::read_whole_number_option(name, text, min, max);
  if (!read.error.empty()) {
    complain(read.error);
    return false;
  }
  target = static_cast<Target>(read.value);
  return true;
}

// --set NAME=VALUE: a column of one value for every row. The name is a header the table could
// have (with its unit), or its uncertainty; the value a number as a cell holds it.
bool read_constants(const std::vector<std::string>& texts,
                    meltredox::tables::CsvTableOptions& options) {
  using namespace meltredox::tables;
  for (const std::string& text : texts) {
    const std::size_t equals = text.find('=');
    const std::string name = equals == std::string::npos ? text : text.substr(0, equals);
    if (equals == std::string::npos || trim_blanks(name).empty()) {
      complain("--set '" + text + "': give NAME=VALUE, such as --set T_C=1200");
      return false;
    }
    const HeaderReading reading = read_header_cell(name);
    if (!reading.meaning && !read_spread_header(name)) {
      const std::string why =
          reading.unit_refused ? "its unit is missing or not accepted" : "it names no input column";
      complain("--set " + text + ": " + why +
               " (accepted: the table's column names with their unit, such as T_C, T_K, P_MPa, "
               "P_kbar, DFMQ, DQFM_Frost91, logfO2_exp, H2O, or an uncertainty such as T_C_sd)");
      return false;
    }
    double value = 0.0;
    if (parse_decimal(text.substr(equals + 1), value) != NumberFault::none) {
      complain("--set " + text + ": '" + text.substr(equals + 1) + "' is not a number");
      return false;
    }
    options.constants.emplace_back(name, value);
  }
  return true;
}

int run(const Arguments& arguments, meltredox::tables::CsvTableOptions options) {
  using namespace meltredox::batch;
  using namespace meltredox::tables;
  InputFile input(arguments.input_path);
  const bool to_standard_output = arguments.output_path == "-";
  if (to_standard_output ? input.is_same_file(STDOUT_FILENO)
                         : input.is_same_file(arguments.output_path)) {
    complain("the output would overwrite the input " + input.name() +
             (to_standard_output ? ": standard output is that file" : ": choose another -o"));
    return run_failed;
  }
  // Progress goes to the terminal only while the table itself is not shown there.
  const bool table_on_terminal = to_standard_output && ::isatty(STDOUT_FILENO) == 1;
  StderrReport report(input.name(), ::isatty(STDERR_FILENO) == 1 && !table_on_terminal,
                      input.size());
  TableReport hooks{
      [&](std::string_view text) { report.notice(text); },
      [&](std::uint64_t line, std::string_view reason) { report.row_error(line, reason); },
      [&](std::uint64_t bytes, std::uint64_t rows) { report.progress(bytes, rows); },
  };
  std::optional<CsvTable> table;
  try {
    table.emplace(input.reader(), std::move(options), std::move(hooks));
  } catch (const TableError& error) {
    complain_lines(input.name() + ": ", error.what());
    return run_failed;
  }
  // Opened only now that the header is good, so that a table that cannot be computed leaves
  // an existing output file as it was.
  OutputFile output(arguments.output_path, arguments.force);
  TableSummary summary;
  try {
    summary = table->run(output.writer());
    output.commit();
  } catch (...) {
    report.finish();  // the message that follows starts on a clean line
    throw;
  }
  report.finish();
  if (summary.failed_rows > 0) {
    complain(std::to_string(summary.failed_rows) + " of " + std::to_string(summary.rows) +
             " rows could not be computed; their reasons are in the error column");
  }
  if (summary.failed_rows > 0 || summary.comment_lines > 0 || summary.blank_lines > 0 ||
      summary.row_lines != summary.rows) {
    complain(input.name() + ": " + std::to_string(summary.lines) +
             " lines: " + std::to_string(summary.header_lines) + " header, " +
             std::to_string(summary.row_lines) + " in " + std::to_string(summary.rows) + " rows, " +
             std::to_string(summary.comment_lines) + " comment, " +
             std::to_string(summary.blank_lines) + " blank");
  }
  return summary.failed_rows > 0 ? some_rows_failed : all_rows_computed;
}

// --help and --version must reach their reader: a failed write is a failed run.
int finish_printing(int status) {
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    complain("cannot write standard output");
    return run_failed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  meltredox::batch::open_standard_streams();
  CLI::App app(description, "meltredox-batch");
  Arguments arguments;
  app.add_option("input", arguments.input_path, "CSV table to read (default: standard input)")
      ->option_text("FILE|-");
  app.add_option("-o,--output", arguments.output_path,
                 "Where to write the table (default: standard output)")
      ->option_text("FILE|-");
  app.add_option("--delimiter", arguments.delimiter,
                 "Cell separator of the input: comma, semicolon or tab (default: found from the "
                 "header line). With a semicolon or a tab, 50,2 reads as 50.2")
      ->option_text("SEP");
  app.add_option("--output-delimiter", arguments.output_delimiter,
                 "Cell separator of the output (default: the input's)")
      ->option_text("SEP");
  app.add_flag("--missing-as-zero", arguments.missing_as_zero,
               "Let SiO2, Al2O3, MgO, CaO and Na2O be absent too, as 0 wt%");
  app.add_flag("--force", arguments.force,
               "Replace a read-only output file (never a symbolic link that leads nowhere)");
  const CLI::Option* digits_option =
      app.add_option("--digits", arguments.digits,
                     "Significant digits of the numbers written (default: the shortest text that "
                     "reads back to the same double)")
          ->option_text("N");
  const CLI::Option* jobs_option =
      app.add_option("-j,--jobs", arguments.jobs,
                     "Threads computing rows (default: every core); the output is the same for any")
          ->option_text("N");
  const CLI::Option* draws_option =
      app.add_option("--draws", arguments.draws,
                     "Monte Carlo draws per row of the uncertainty columns (X_sd, X_Err, "
                     "X_sd_pct): adds the mean, sd and percentiles of the results (default: 0, "
                     "none)")
          ->option_text("N");
  const CLI::Option* seed_option =
      app.add_option("--seed", arguments.seed,
                     "Seed of the draws' random numbers; the same seed gives the same output for "
                     "any -j (default: " +
                         std::to_string(meltredox::uncertainty::default_seed) + ")")
          ->option_text("S");
  app.add_option("--set", arguments.constants,
                 "A value for every row, for a column the table does not have: NAME=VALUE, NAME "
                 "any accepted column name with its unit (--set T_C=1200 --set P_MPa=200 --set "
                 "DFMQ=0). Repeatable; not written to the output")
      ->option_text("NAME=VALUE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  const CLI::Option* first_row_option =
      app.add_option("--first-row", arguments.first_row,
                     "The number, in the whole table, of this file's first data row (from 0), for "
                     "a part of a larger table: its rows get the draws they have in the whole "
                     "table (default: 0)")
          ->option_text("N");
  app.add_option("--models", arguments.models,
                 "Published models to set beside this one: " +
                     meltredox::models::accepted_redox_model_names())
      ->option_text("LIST");
  app.add_flag("--cite", arguments.cite,
               "Print how to cite this software and the papers of the models a run with these "
               "--models uses (plain text and BibTeX), and exit");
  app.set_version_flag("--version", "meltredox-batch " + std::string(meltredox::version));
  app.footer(meltredox::batch::columns_help());
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error) == 0 ? all_rows_computed : run_failed;
    return finish_printing(status);
  }

  meltredox::tables::CsvTableOptions options;
  options.jobs = 0;  // every core
  options.missing_as_zero = arguments.missing_as_zero;
  if (!read_whole_number(digits_option, "--digits", arguments.digits, 1,
                         meltredox::tables::max_digits, options.digits) ||
      !read_whole_number(jobs_option, "-j/--jobs", arguments.jobs, 1, 1024, options.jobs) ||
      !read_whole_number(draws_option, "--draws", arguments.draws, 0,
                         meltredox::uncertainty::max_draws, options.draws) ||
      !read_whole_number(seed_option, "--seed", arguments.seed, 0, UINT64_MAX, options.seed) ||
      !read_whole_number(first_row_option, "--first-row", arguments.first_row, 0,
                         meltredox::uncertainty::row_number_limit - 1, options.first_row)) {
    return run_failed;
  }
  for (const auto& [text, target] :
       {std::pair{&arguments.delimiter, &options.separator},
        std::pair{&arguments.output_delimiter, &options.output_separator}}) {
    if (text->empty()) {
      continue;
    }
    const std::optional<char> separator = separator_named(*text);
    if (!separator) {
      complain("unknown separator '" + *text + "' (accepted: comma, semicolon, tab)");
      return run_failed;
    }
    *target = *separator;
  }
  if (!read_constants(arguments.constants, options)) {
    return run_failed;
  }
  if (!arguments.models.empty()) {
    meltredox::models::RedoxModelSelection selection =
        meltredox::models::select_redox_models(arguments.models);
    if (!selection.ok()) {
      complain(selection.error);
      return run_failed;
    }
    options.models = std::move(selection.models);
  }
  if (arguments.cite) {
    std::cout << meltredox::tables::citation_text(
        meltredox::tables::run_references(options.models));
    return finish_printing(all_rows_computed);
  }

  try {
    return run(arguments, std::move(options));
  } catch (const std::bad_alloc&) {
    complain("out of memory: fewer threads (-j) or draws (--draws) may do");
  } catch (const std::exception& error) {
    complain(error.what());
  }
  return run_failed;
}
