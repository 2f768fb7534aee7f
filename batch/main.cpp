// meltredox-batch: the iron redox state or the oxygen fugacity of every melt in a CSV table.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "batch/batch_table.hpp"
#include "batch/column_layout.hpp"
#include "batch/csv_reader.hpp"
#include "batch/csv_writer.hpp"
#include "batch/file_stream.hpp"
#include "batch/stderr_report.hpp"
#include "meltredox/meltredox.hpp"

namespace {

// Exit statuses: every row computed, some rows failed, or the table could not be processed.
constexpr int all_rows_computed = 0;
constexpr int some_rows_failed = 1;
constexpr int run_failed = 2;

constexpr const char* description =
    "Computes, for every melt (row) of a CSV table, the iron redox state at a given oxygen\n"
    "fugacity or the oxygen fugacity of a given iron redox state, with the ionic-polymerisation\n"
    "model of Moretti (2005), and writes the table with the results appended.";

constexpr const char* columns_help =
    "Input columns (names in any case):\n"
    "  SiO2 TiO2 Al2O3 FeOT Fe2O3 FeO MnO MgO CaO Na2O K2O P2O5 H2O   wt%; absent or empty = 0\n"
    "  T_K or T_C          temperature, kelvin or degrees Celsius\n"
    "  P_kbar or P_bar     pressure\n"
    "  DNNO or DFMQ        log10 fO2 offset from the NNO or FMQ buffer\n"
    "A row with an offset and FeOT gets its Fe2O3 and FeO; a row with Fe2O3 and FeO and no\n"
    "offset gets its DNNO and DFMQ. Other columns pass through. Appended columns:\n"
    "  Fe2O3_calc FeO_calc Fe3_FeT DNNO_calc DFMQ_calc logfO2 k_pol O_bridging O_nonbridging\n"
    "  O_free OH structural_term K18 K19 K20 K21 solver error\n"
    "Exit status: 0 every row computed, 1 some rows failed (see the error column), 2 the table\n"
    "could not be processed.";

void complain(const std::string& text) {
  std::fprintf(stderr, "meltredox-batch: %s\n", text.c_str());
}

int run(const std::string& input_path, const std::string& output_path) {
  using namespace meltredox::batch;
  InputFile input(input_path);
  if (input.is_same_file(output_path)) {
    complain("the output would overwrite the input " + input.name() + ": choose another -o");
    return run_failed;
  }
  // Progress goes to the terminal only while the table itself is not shown there.
  const bool table_on_terminal = output_path == "-" && ::isatty(STDOUT_FILENO) == 1;
  StderrReport report(input.name(), ::isatty(STDERR_FILENO) == 1 && !table_on_terminal,
                      input.size());
  CsvReader reader(input.reader());
  BatchReport hooks{
      [&](std::string_view text) { report.notice(text); },
      [&](std::uint64_t line, std::string_view reason) { report.row_error(line, reason); },
      [&](std::uint64_t bytes, std::uint64_t rows) { report.progress(bytes, rows); },
  };
  std::optional<BatchTable> table;
  try {
    table.emplace(reader, std::move(hooks));
  } catch (const TableError& error) {
    complain(input.name() + ": " + error.what());
    return run_failed;
  }
  // Opened only now that the header is good, so that a table that cannot be computed leaves
  // an existing output file as it was.
  OutputFile output(output_path);
  CsvWriter writer(output.writer());
  BatchSummary summary;
  try {
    summary = table->run(writer);
    writer.flush();
    output.close();
  } catch (...) {
    report.finish();  // the message that follows starts on a clean line
    throw;
  }
  report.finish();
  if (summary.failed_rows > 0) {
    complain(std::to_string(summary.failed_rows) + " of " + std::to_string(summary.rows) +
             " rows could not be computed; their reasons are in the error column");
    return some_rows_failed;
  }
  return all_rows_computed;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(description, "meltredox-batch");
  std::string input_path = "-";
  std::string output_path = "-";
  app.add_option("input", input_path, "CSV table to read (default: standard input)")
      ->option_text("FILE|-");
  app.add_option("-o,--output", output_path, "Where to write the table (default: standard output)")
      ->option_text("FILE|-");
  app.set_version_flag("--version", "meltredox-batch " + std::string(meltredox::version));
  app.footer(columns_help);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? all_rows_computed : run_failed;
  }

  try {
    return run(input_path, output_path);
  } catch (const std::exception& error) {
    complain(error.what());
  }
  return run_failed;
}
