// meltredox-batch: the iron redox state or the oxygen fugacity of every melt in a CSV table.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/columns_help.hpp"
#include "batch/file_stream.hpp"
#include "batch/split_points_option.hpp"
#include "batch/stderr_report.hpp"
#include "meltredox/meltredox.hpp"
#include "tables/citations.hpp"
#include "tables/csv_table.hpp"
#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/number_text.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_options.hpp"

namespace {

// Exit statuses: every row computed, some rows failed, or the table could not be processed.
constexpr int all_rows_computed = 0;
// Returned only after the output has been committed, so a caller that sees 1 still has the whole
// table, with the failed rows in it.
constexpr int some_rows_failed = 1;
// Takes the place of every other status when the run stops early: refused options, a bad header,
// an exception that reaches main, or help text that could not be printed.
constexpr int run_failed = 2;

constexpr const char* description =
    "Computes, for every melt (row) of a CSV table, the iron redox state at a given oxygen\n"
    "fugacity or the oxygen fugacity of a given iron redox state, with the ionic-polymerisation\n"
    "model of Moretti (2005), and writes the table with the results appended.";

// The text is passed through %s, so a percent sign in a file name or a quoted cell is printed as
// it stands and not taken for a format.
void complain(const std::string& text) {
  std::fprintf(stderr, "meltredox-batch: %s\n", text.c_str());
}

// Every line of a multi-line message with the program's name.
void complain_lines(const std::string& prefix, const std::string& text) {
  // The prefix is put before each piece between line breaks: with the prefix "t.csv: ", the text
  // "a\nb" becomes two messages, "t.csv: a" and "t.csv: b". An empty text still gives one line.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos, and end - start is then larger than what remains; substr cuts
    // such a count to the end of the text.
    complain(prefix + text.substr(start, end - start));
    if (end == std::string::npos) {
      return;
    }
    start = end + 1;
  }
}

// CLI11 keeps references to these members and fills them during parse, so the object must stay in
// place until parsing is over. The initial values are what an option that was not given leaves
// behind; "-" means a standard stream.
struct Arguments {
  std::string input_path = "-";
  std::string output_path = "-";
  std::string delimiter;
  std::string output_delimiter;
  std::string decimal_mark;
  std::string models;
  // The whole numbers as typed: CLI11 would read 010 as octal and 0x10 as hexadecimal.
  std::string digits;
  std::string jobs;
  std::string draws;
  std::string seed;
  std::vector<std::string> constants;  // NAME=VALUE of --set
  std::string first_row;
  std::string model_error;
  bool missing_as_zero = false;
  bool force = false;
  bool cite = false;
};

// An option every front end reads alike, as typed, and how the messages name it here.
struct TableOptionText {
  // Kept to ask after parsing whether the option was given; the app owns it.
  const CLI::Option* option;
  std::string_view name;
  meltredox::tables::TableOption which;
  const std::string* text;
};

// Each of the options that was given into `options`; false (said, with the option's name) when
// one is refused.
bool read_table_options(const std::vector<TableOptionText>& given,
                        const std::vector<std::string>& constants,
                        meltredox::tables::CsvTableOptions& options) {
  for (const TableOptionText& option : given) {
    // The count decides, not an empty text: an option typed with an empty value still reaches set
    // and is judged there, while one left out keeps the default already in options.
    if (option.option->count() == 0) {
      continue;
    }
    // An empty string means the value was accepted. Reading stops at the first refusal, so one run
    // names one bad option, and options may then be half filled and must not be used.
    if (const std::string why = options.set(option.which, *option.text); !why.empty()) {
      complain(std::string(option.name) + ": " + why);
      return false;
    }
  }
  for (const std::string& text : constants) {
    std::string name;
    double value = 0.0;
    if (const std::string why = meltredox::tables::read_constant(text, name, value); !why.empty()) {
      complain("--set " + text + ": " + why);
      return false;
    }
    // Reached only once name and value have been read without a complaint; the constants keep the
    // order they were typed in.
    options.constants.emplace_back(std::move(name), value);
  }
  return true;
}

// The order of the steps protects existing files: open the input, make sure the output is not the
// same file, read the header, and only then open the output, compute and commit. A TableError is
// reported here; other exceptions go on to main, which turns them into a message and status 2.
int run(const Arguments& arguments, meltredox::tables::CsvTableOptions options) {
  using namespace meltredox::batch;
  using namespace meltredox::tables;
  InputFile input(arguments.input_path);
  const bool to_standard_output = arguments.output_path == "-";
  // Standard output has no path to compare, so its descriptor is: a run started with t.csv as
  // input and >> t.csv is stopped here, before it could read back the rows it appends.
  if (to_standard_output ? input.is_same_file(STDOUT_FILENO)
                         : input.is_same_file(arguments.output_path)) {
    complain("the output would overwrite the input " + input.name() +
             (to_standard_output ? ": standard output is that file" : ": choose another -o"));
    return run_failed;
  }
  // Progress goes to the terminal only while the table itself is not shown there.
  const bool table_on_terminal = to_standard_output && ::isatty(STDOUT_FILENO) == 1;
  // Declared before the table because the hooks below hold a reference to it: locals are destroyed
  // in reverse order, so the report outlives the table that calls it.
  StderrReport report(input.name(), ::isatty(STDERR_FILENO) == 1 && !table_on_terminal,
                      input.size());
  TableReport hooks{
      [&](std::string_view text) { report.notice(text); },
      [&](std::uint64_t line, std::string_view reason) { report.row_error(line, reason); },
      [&](std::uint64_t bytes, std::uint64_t rows) { report.progress(bytes, rows); },
  };
  // An optional lets the constructor run inside the try block, where a bad header is caught, while
  // the table itself lives on for the run below.
  std::optional<CsvTable> table;
  try {
    table.emplace(input.reader(), std::move(options), std::move(hooks));
  } catch (const TableError& error) {
    // The message may have several lines, and each gets the name of the input, so that none is
    // printed without its context.
    complain_lines(input.name() + ": ", error.what());
    return run_failed;
  }
  // Opened only now that the header is good, so that a table that cannot be computed leaves
  // an existing output file as it was.
  OutputFile output(arguments.output_path, arguments.force);
  TableSummary summary;
  try {
    // Commit follows only when run has returned. If either throws, a regular output file of that
    // name is not replaced by a partial table.
    summary = table->run(output.writer());
    output.commit();
  } catch (const TableError& error) {
    // A table found past its header not to be readable further: said as a header is.
    report.finish();
    complain_lines(input.name() + ": ", error.what());
    return run_failed;
  } catch (...) {
    report.finish();  // the message that follows starts on a clean line
    throw;
  }
  report.finish();
  // Failed rows do not stop the run. With 3 failures in 100 rows the table has all 100, this
  // message says "3 of 100 rows", and the status is 1.
  if (summary.failed_rows > 0) {
    complain(std::to_string(summary.failed_rows) + " of " + std::to_string(summary.rows) +
             " rows could not be computed; their reasons are in the error column");
  }
  // A warning leaves the exit status alone: a run with warned rows and no failed ones still
  // returns 0.
  if (summary.warned_rows > 0) {
    complain(std::to_string(summary.warned_rows) + " of " + std::to_string(summary.rows) +
             (summary.warned_rows == 1 ? " rows was" : " rows were") +
             " computed with a warning; the reasons are in the warning column");
  }
  // The line count is left out for a plain table, where it would tell nothing. It appears when
  // rows failed, when comment or blank lines were passed over, or when rows and their lines differ
  // in number, as with 10 rows on 12 lines, so that a reader can account for every line of the
  // input.
  if (summary.failed_rows > 0 || summary.comment_lines > 0 || summary.blank_lines > 0 ||
      summary.row_lines != summary.rows) {
    complain(input.name() + ": " + std::to_string(summary.lines) +
             " lines: " + std::to_string(summary.header_lines) + " header, " +
             std::to_string(summary.row_lines) + " in " + std::to_string(summary.rows) + " rows, " +
             std::to_string(summary.comment_lines) + " comment, " +
             std::to_string(summary.blank_lines) + " blank");
  }
  // Asked after commit, since only a signal later than the rename is recorded here; 0 means there
  // was none. The message is all it causes: the status below depends on the rows alone.
  if (const int late = OutputFile::signal_after_commit(); late != 0) {
    complain(std::string(::strsignal(late)) + " after " + arguments.output_path +
             " was written whole: the run is complete and its output kept");
  }
  return summary.failed_rows > 0 ? some_rows_failed : all_rows_computed;
}

// --help and --version must reach their reader: a failed write is a failed run.
int finish_printing(int status) {
  // The C++ stream goes first because, with the default synchronisation, it passes its characters
  // to stdout, which may still hold them in its own buffer. ferror then finds a write that failed
  // earlier, when fflush has nothing left to report.
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    complain("cannot write standard output");
    // Replaces even a status of 0, so a script that saves the help or the citations to a full disk
    // sees the failure.
    return run_failed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before anything else because open returns the lowest free descriptor: in a program
  // started with descriptor 1 closed, the first file opened could become standard output.
  meltredox::batch::open_standard_streams();
  CLI::App app(description, "meltredox-batch");
  Arguments arguments;
  app.add_option("input", arguments.input_path, "CSV table to read (default: standard input)")
      ->option_text("FILE|-");
  app.add_option("-o,--output", arguments.output_path,
                 "Where to write the table (default: standard output)")
      ->option_text("FILE|-");
  // The pointer returned for this and the other table options is kept for read_table_options,
  // which needs to know whether each was typed.
  const CLI::Option* delimiter_option =
      app.add_option(
             "--delimiter", arguments.delimiter,
             "Cell separator of the input: comma, semicolon or tab (default: found from the "
             "header line). With a semicolon or a tab, 50,2 reads as 50.2")
          ->option_text("SEP");
  const CLI::Option* output_delimiter_option =
      app.add_option("--output-delimiter", arguments.output_delimiter,
                     "Cell separator of the output (default: the input's)")
          ->option_text("SEP");
  const CLI::Option* decimal_mark_option =
      app.add_option("--decimal-mark", arguments.decimal_mark,
                     "Decimal mark of the numbers written: input (default: a row's own, a comma "
                     "where its cells have one and the output is not separated by commas), point "
                     "or comma")
          ->option_text("input|point|comma");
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
                     "Threads computing rows (default: the CPUs this process may run on); the "
                     "output is the same for any")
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
                         std::to_string(meltredox::tables::default_seed) + ")")
          ->option_text("S");
  // Without the limit of one value, a vector option would go on taking words: in "--set T_C=1200
  // melts.csv" the file name would become a second constant. TakeAll then gathers the values of
  // repeated --set options into the one vector.
  app.add_option("--set", arguments.constants,
                 "A value for every row, for a column the table does not have: NAME=VALUE, NAME "
                 "any accepted column name with its unit (--set T_C=1200 --set P_MPa=200 --set "
                 "DFMQ=0). Repeatable; not written to the output")
      ->option_text("NAME=VALUE")
      ->expected(1)
      // One value per --set: the words after it are the input file and other options.
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  const CLI::Option* first_row_option =
      app.add_option("--first-row", arguments.first_row,
                     "The number, in the whole table, of this file's first data row (from 0), for "
                     "a part of a larger table: its rows get the draws they have in the whole "
                     "table (default: 0)")
          ->option_text("N");
  const CLI::Option* model_error_option =
      app.add_option("--model-error", arguments.model_error,
                     "Whether the draws add each model's own error, measured on the experiments "
                     "of docs/validation.md, to the uncertainty columns' (default: on; off for "
                     "the analytical uncertainties alone)")
          ->option_text("on|off");
  const CLI::Option* models_option = app.add_option("--models", arguments.models,
                                                    "Published models to set beside this one: " +
                                                        meltredox::tables::accepted_model_names())
                                         ->option_text("LIST");
  // Kept apart from Arguments because run has no use for it: main acts on it before any table is
  // computed.
  std::string split_points;
  app.add_option("--split-points", split_points,
                 "Compute nothing: print where the table may be cut into parts computed apart, "
                 "N parts of about equal size or a part every N rows (examples/shards.sh)")
      ->option_text("N|rows=N");
  app.add_flag("--cite", arguments.cite,
               "Print how to cite this software and the papers of the models a run with these "
               "--models uses (plain text and BibTeX), and exit");
  app.set_version_flag("--version", "meltredox-batch " + std::string(meltredox::version));
  app.footer(meltredox::batch::columns_help());
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version as exceptions too, with the code 0. Its various nonzero
    // codes all become 2, so a mistyped option cannot be mistaken for a run with failed rows.
    const int status = app.exit(error) == 0 ? all_rows_computed : run_failed;
    return finish_printing(status);
  }

  meltredox::tables::CsvTableOptions options;
  // A flag has no text that could be refused, so it is set directly and not through
  // read_table_options.
  options.missing_as_zero = arguments.missing_as_zero;
  using meltredox::tables::TableOption;
  // The list's order matters only when several options are bad: the first of them here is the one
  // reported, whatever their order on the command line. The constants are read after all of these.
  if (!read_table_options(
          {
              {delimiter_option, "--delimiter", TableOption::separator, &arguments.delimiter},
              {output_delimiter_option, "--output-delimiter", TableOption::output_separator,
               &arguments.output_delimiter},
              {decimal_mark_option, "--decimal-mark", TableOption::decimal_mark,
               &arguments.decimal_mark},
              {digits_option, "--digits", TableOption::digits, &arguments.digits},
              {jobs_option, "-j/--jobs", TableOption::jobs, &arguments.jobs},
              {draws_option, "--draws", TableOption::draws, &arguments.draws},
              {seed_option, "--seed", TableOption::seed, &arguments.seed},
              {first_row_option, "--first-row", TableOption::first_row, &arguments.first_row},
              {models_option, "--models", TableOption::models, &arguments.models},
              {model_error_option, "--model-error", TableOption::model_error,
               &arguments.model_error},
          },
          arguments.constants, options)) {
    return run_failed;
  }
  // Tested after the options are read, because the separator is needed to find the rows, and
  // before --cite, so it wins when both are given.
  if (!split_points.empty()) {
    return finish_printing(meltredox::batch::print_split_points(split_points, arguments.input_path,
                                                                options.separator));
  }
  // Relies on --models having been read into options above, so that a misspelt model is refused
  // before anything is printed.
  if (arguments.cite) {
    std::cout << meltredox::tables::citation_text(
        meltredox::tables::run_references(options.models));
    return finish_printing(all_rows_computed);
  }

  try {
    // The options are moved away here and must not be used afterwards.
    return run(arguments, std::move(options));
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, its base class, which would otherwise take it and print a
    // message of no help to the user. Files that cannot be opened arrive in the second handler as
    // std::runtime_error. Both fall through to status 2.
    complain("out of memory: fewer threads (-j) or draws (--draws) may do");
  } catch (const std::exception& error) {
    complain(error.what());
  }
  return run_failed;
}
