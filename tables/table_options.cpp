/*
 * Turns option texts into typed settings and reads constants given as NAME=VALUE, reporting faults
 * as text. From a parser or check an empty string means success, and a target is written only
 * then, so a refused text leaves the earlier setting in place. TableSettings::set is the entry for
 * options and picks a helper for each; read_constant is the one for constants, whose names go
 * through the same header reading as the table's columns. decimal_mark_clash compares two
 * settings, which set, taking one option at a time, does not do.
 */
#include "tables/table_options.hpp"

#include <array>

#include "models/model_selection.hpp"
#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/number_text.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_layout.hpp"
#include "tables/whole_number.hpp"

namespace meltredox::tables {

namespace {

// 'text', built by appending: GCC 12 warns of an overlap in "'" + std::string(text) (a false
// alarm, -Wrestrict).
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out.append(text);
  out += '\'';
  return out;
}

template <typename Target>
std::string whole_number(std::string_view text, std::uint64_t min, std::uint64_t max,
                         Target& target) {
  // The range is checked on 64 bits before the cast, so `max` must fit in Target; otherwise the
  // cast would change a number that had been accepted.
  const WholeNumber read = read_whole_number(text, min, max);
  if (read.error.empty()) {
    target = static_cast<Target>(read.value);
  }
  return read.error;
}

std::string separator(std::string_view text, char& target) {
  // Not trimmed, unlike a decimal mark, so a tab given as itself reaches the comparison. The two
  // characters backslash and t are taken for a tab as well.
  const std::string name = ascii_lower(text);
  if (name == "," || name == "comma") {
    target = ',';
  } else if (name == ";" || name == "semicolon") {
    target = ';';
  } else if (name == "\\t" || name == "tab" || name == "\t") {
    target = '\t';
  } else {
    return "unknown separator " + quoted(text) + " (accepted: comma, semicolon, tab)";
  }
  return {};
}

std::string decimal_mark(std::string_view text, char& target) {
  const std::string name = ascii_lower(trim_blanks(text));
  if (name == "input") {
    // 0 stands for "input" and differs from both marks that can be written, so later code can tell
    // that no mark was chosen.
    target = 0;
  } else if (name == "point" || name == ".") {
    target = '.';
  } else if (name == "comma" || name == ",") {
    target = ',';
  } else {
    return "unknown decimal mark " + quoted(text) + " (accepted: " + accepted_decimal_marks() + ")";
  }
  return {};
}

std::string on_or_off(std::string_view text, bool& target) {
  const std::string word = ascii_lower(trim_blanks(text));
  if (word == "on" || word == "true") {
    target = true;
  } else if (word == "off" || word == "false") {
    target = false;
  } else {
    // Other words, "yes" and "1" among them, end here and leave `target` as it was.
    return quoted(text) + " is neither on nor off";
  }
  return {};
}

// Several names may lead to one field: FMQ and QFM both give dfmq, and only the names ending in
// FROST91 give the fields of Frost's buffers.
struct BufferName {
  std::string_view name;  // compared ignoring case
  Field field;
};

// The model's own buffers, and Frost's (1991) as the Python petrology tools report offsets.
constexpr std::array<BufferName, 6> buffer_names = {{
    {"FMQ", Field::dfmq},
    {"QFM", Field::dfmq},
    {"NNO", Field::dnno},
    {"QFM_FROST91", Field::dqfm_frost91},
    {"FMQ_FROST91", Field::dqfm_frost91},
    {"NNO_FROST91", Field::dnno_frost91},
}};

std::string buffer(std::string_view text, Field& target) {
  const std::string name = ascii_lower(trim_blanks(text));
  for (const BufferName& known : buffer_names) {
    // Both sides are lowered, since the names in the table are in capitals: "QFM_Frost91" and
    // "QFM_FROST91" meet as "qfm_frost91".
    if (ascii_lower(known.name) == name) {
      target = known.field;
      return {};
    }
  }
  return "unknown buffer " + quoted(text) + " (accepted: " + accepted_buffer_names() + ")";
}

}  // namespace

std::string TableSettings::set(TableOption option, std::string_view text) {
  switch (option) {
    case TableOption::draws:
      return whole_number(text, 0, max_draws, draws);
    case TableOption::seed:
      return whole_number(text, 0, UINT64_MAX, seed);
    case TableOption::first_row:
      return whole_number(text, 0, max_first_row, first_row);
    case TableOption::models: {
      // A blank text is no error but clears the selection, so that no published model is set
      // beside this one.
      if (trim_blanks(text).empty()) {
        models.clear();
        return {};
      }
      models::RedoxModelSelection selection = models::select_redox_models(text);
      // Returned before the assignment, so a selection that fails keeps the whole earlier one.
      if (!selection.ok()) {
        return selection.error;
      }
      models = std::move(selection.models);
      return {};
    }
    case TableOption::model_error:
      return on_or_off(text, model_error);
    case TableOption::buffer:
      return buffer(text, offset_field);
    case TableOption::digits:
      return whole_number(text, 1, max_digits, digits);
    case TableOption::jobs:
      return whole_number(text, 1, max_jobs, jobs);
    case TableOption::separator:
      // The `tables::` is needed: inside this member function the plain name finds the member
      // `separator` and not the helper function. The same holds for decimal_mark below.
      return tables::separator(text, separator);
    case TableOption::output_separator:
      return tables::separator(text, output_separator);
    case TableOption::decimal_mark:
      return tables::decimal_mark(text, decimal_mark);
  }
  // Reached only by a value that is none of the options above. Without a `default` in the switch,
  // compilers can warn when an option is added but not handled.
  return "unknown option";
}

std::string accepted_decimal_marks() {
  return "input, point, comma";
}

std::string decimal_mark_clash(char decimal_mark, char output_separator) {
  // Only a comma in both places clashes. A mark still at 0 ("input") passes, so the check tells
  // something only once the mark is settled.
  if (decimal_mark != ',' || output_separator != ',') {
    return {};
  }
  return "a decimal comma cannot be written in cells separated by commas: give another output "
         "separator (semicolon or tab), or the decimal point";
}

std::string accepted_model_names() {
  return models::accepted_redox_model_names();
}

std::vector<std::string_view> published_model_names() {
  std::vector<std::string_view> names;
  for (const models::RedoxModel& model : models::redox_models()) {
    names.push_back(model.name);
  }
  return names;
}

std::string accepted_buffer_names() {
  return "FMQ, QFM (this model's FMQ), NNO, QFM_Frost91, NNO_Frost91";
}

std::string buffer_notice(std::string_view text) {
  // Only the plain name QFM gets the notice; FMQ and the Frost91 names say which buffer is meant.
  // It is no refusal, as buffer() accepts the name.
  if (ascii_lower(trim_blanks(text)) != "qfm") {
    return {};
  }
  return "the buffer " + quoted(trim_blanks(text)) + " is read as this model's FMQ (DFMQ), " +
         std::string(not_frost_qfm) + ": give QFM_Frost91 if the offset is from Frost's buffer";
}

std::string check_constant_name(std::string_view name) {
  if (trim_blanks(name).empty()) {
    return "give a column name, such as T_C";
  }
  const HeaderReading reading = read_header_cell(name);
  // A bare "T" fails for want of a unit, but "T_sd" passes, because an uncertainty can take the
  // unit of the table's own column.
  if (reading.meaning || read_spread_header(name)) {
    return {};
  }
  const std::string why =
      reading.unit_refused ? "its unit is missing or not accepted" : "it names no input column";
  return why +
         " (accepted: the table's column names with their unit, such as T_C, T_K, P_MPa, P_kbar, "
         "DFMQ, DQFM_Frost91, logfO2_exp, H2O, or an uncertainty such as T_C_sd)";
}

std::string read_constant(std::string_view text, std::string& name, double& value) {
  const std::size_t equals = text.find('=');
  // The text is split at the first "=": in "T_C=1200" it is at 3, giving the name "T_C" and the
  // value "1200". A second "=" stays in the value's text, and "=1200" is refused for its empty
  // name.
  if (equals == std::string_view::npos || trim_blanks(text.substr(0, equals)).empty()) {
    return "give NAME=VALUE, such as T_C=1200";
  }
  const std::string_view given_name = text.substr(0, equals);
  if (std::string why = check_constant_name(given_name); !why.empty()) {
    return why;
  }
  const std::string_view given_value = text.substr(equals + 1);
  // Parsed into a local, and name and value are handed out together after the last check, so a
  // failure changes neither.
  double number = 0.0;
  if (parse_decimal(given_value, number) != NumberFault::none) {
    return quoted(given_value) + " is not a number";
  }
  name = std::string(given_name);
  value = number;
  return {};
}

}  // namespace meltredox::tables
