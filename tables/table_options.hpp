#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/redox_models.hpp"
#include "tables/quantities.hpp"
#include "uncertainty/monte_carlo.hpp"
#include "uncertainty/random_streams.hpp"

namespace meltredox::tables {

// The options of a table run that every front end offers, read here from text once for all of
// them: a command line's words, a form's fields, a Python or JavaScript value as its text
// (str(1000), String(1000)). The same text gives the same setting and the same refusal in every
// front end; each puts its own name for the option before the words ("--draws: ", "draws=").
enum class TableOption : std::uint8_t {
  draws,             // Monte Carlo draws per row: 0 (none) to max_draws
  seed,              // of the draws' random numbers: 0 to 2^64 - 1
  first_row,         // the number in the whole table of this part's first data row
  models,            // "KC91,Borisov18", "all", or "" for none
  model_error,       // whether the draws add each model's own error: on or off
  buffer,            // the buffer of an offset given for every row: FMQ, NNO, QFM_Frost91, ...
  digits,            // significant digits of the numbers written: 1 to max_digits
  jobs,              // threads: 1 to max_jobs
  separator,         // of the input's cells: comma, semicolon or tab
  output_separator,  // of the output's cells
  decimal_mark,      // of the numbers written: input (each row's own), point or comma
};

// The most draws per row, the seed used when none is given, the last first row (a part's rows
// are numbered within the rows whose draws are kept apart), and the most threads asked for.
inline constexpr std::uint32_t max_draws = uncertainty::max_draws;
inline constexpr std::uint64_t default_seed = uncertainty::default_seed;
inline constexpr std::uint64_t max_first_row = uncertainty::row_number_limit - 1;
inline constexpr unsigned max_jobs = 1024;

// The settings of a run, as its options give them; each field holds its default until set.
struct TableSettings {
  std::uint32_t draws = 0;
  std::uint64_t seed = default_seed;
  std::uint64_t first_row = 0;
  std::vector<const models::RedoxModel*> models;  // set beside this model, in the order named
  bool model_error = true;
  Field offset_field = Field::dfmq;  // the column an offset given for every row fills
  int digits = 0;                    // 0: the shortest text that reads back to the same double
  unsigned jobs = 0;                 // 0: every CPU this process may run on
  char separator = 0;                // 0: found from the header line
  char output_separator = 0;         // 0: the input's
  // '.' or ','; 0: the input's, row by row: a decimal comma for a row whose cells have one,
  // where the output is not separated by commas.
  char decimal_mark = 0;

  // Reads `text` as the value of `option` into this; "" when it was taken, otherwise why not
  // ("'x' is not a whole number in decimal", "2000000 is not in range 0 to 1048576",
  // "unknown redox model 'KC93' (accepted: ...)"), and the setting keeps its value.
  std::string set(TableOption option, std::string_view text);
};

// "input, point, comma": what `decimal_mark` accepts.
std::string accepted_decimal_marks();

// Why a decimal comma cannot be written with `output_separator` (a comma), or "".
std::string decimal_mark_clash(char decimal_mark, char output_separator);

// "KC91, Borisov18, ONeill18, Putirka16, all": what `models` accepts, for help texts.
std::string accepted_model_names();
// The published models' names, in the order of "all".
std::vector<std::string_view> published_model_names();

// "FMQ, QFM (this model's FMQ), NNO, QFM_Frost91, NNO_Frost91": what `buffer` accepts.
std::string accepted_buffer_names();

// What a front end says once of a table whose offset for every row is given with the buffer
// `text` (as the buffer option reads it): for QFM, that it is this model's FMQ and not Frost's
// QFM, which the Python petrology tools mean; "" for every other name.
std::string buffer_notice(std::string_view text);

// A value given for every row of a table (the batch program's --set NAME=VALUE, a Python
// keyword, a field of the page): NAME must be a header the table could have, with its unit, or
// the header of an uncertainty. "" when it is, otherwise why not.
std::string check_constant_name(std::string_view name);

// "NAME=VALUE", VALUE a number as a cell holds it, into `name` and `value`; "" or why not.
std::string read_constant(std::string_view text, std::string& name, double& value);

}  // namespace meltredox::tables
