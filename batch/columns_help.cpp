/*
 * Builds the help text about the table's columns, mostly from the definitions in tables, so that
 * names and order follow them. The input part lists fields by role and by quantity. For the
 * appended columns it lays out an imaginary table, asks output_columns what that table would get,
 * and sorts the answer into plain, per-model, text and spread columns. Each group is then wrapped
 * as a paragraph, with its condition in square brackets where it has one.
 */
#include "batch/columns_help.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

#include "tables/header_match.hpp"
#include "tables/output_columns.hpp"
#include "tables/quantities.hpp"
#include "tables/table_layout.hpp"
#include "tables/table_options.hpp"

namespace meltredox::batch {

namespace {

using tables::OutputQuantity;

constexpr std::size_t line_width = 90;
// The column where the meanings start, counting the two leading blanks of the names.
constexpr std::size_t name_width = 31;

// Words after `indent`, wrapped at the line width.
std::string wrapped(const std::vector<std::string>& words, std::string_view indent) {
  std::string text;
  std::string line(indent);
  for (const std::string& word : words) {
    // The 1 is the blank before the word: a line of 80 characters takes a word of 9 but not one of
    // 10. A line that holds only the indent is never broken, so an overlong word gets a line of
    // its own and no empty line precedes it.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > line_width) {
      text += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) {
      line += ' ';
    }
    line += word;
  }
  return text + line + "\n";
}

// "  NAMES                        what they hold", the words on a line of their own when the
// names are long.
std::string entry(std::string_view names, std::string_view meaning) {
  const std::string indent(name_width, ' ');
  std::string text = "  ";
  text.append(names);
  // The 1 keeps at least one blank between names and meaning: 28 characters of names still fit, 29
  // move the meaning to the next line. It also keeps the subtraction below from wrapping around.
  if (text.size() + 1 > name_width) {
    text += "\n" + indent;
  } else {
    text.append(name_width - text.size(), ' ');
  }
  text.append(meaning);
  return text + "\n";
}

std::string names_of(tables::Role role) {
  std::string names;
  for (const tables::Field field : tables::fields_of(role)) {
    if (!names.empty()) {
      names += ' ';
    }
    names.append(tables::field_name(field));
  }
  return names;
}

}  // namespace

std::string columns_help() {
  std::string text =
      "Input columns (any case; a unit in parentheses and a _Liq suffix are allowed):\n";
  text += entry(names_of(tables::Role::required_oxide), "wt%, required (see --missing-as-zero)");
  text += entry(names_of(tables::Role::oxide), "wt%, taken as 0 when absent");
  for (const tables::QuantityInfo& q : tables::quantities()) {
    // A quantity with an empty help text is left out of the list.
    if (!q.help.empty()) {
      text += entry(tables::accepted_headers(q.field), q.help);
    }
  }
  text += entry("X_sd, X_1sd, X_std, X_Err",
                "absolute standard deviation of input column X, with --draws");
  text += entry("X_sd_pct", "relative, in % (SiO2_sd, FeOt_Liq_Err, T_C_sd, H2O_sd_pct)");
  text +=
      "A row with one offset (DNNO, DFMQ, DQFM_Frost91, DNNO_Frost91 or logfO2) and FeOT gets its\n"
      "Fe2O3 and FeO; a row with Fe2O3 and FeO, or FeOT and Fe3_FeT, and no offset gets its log\n"
      "fO2. Other columns pass through; one the table lacks may be given for every row with\n"
      "--set. Appended columns (logfO2, DQFM_Frost91, DNNO_Frost91 as <name>_calc after an input\n"
      "column of that name):\n";

  // The columns of a table that has every input, with one published model and draws.
  // (Its offsets are the model's own: an input named like an output would rename it.)
  std::vector<std::string> headers;
  for (const tables::QuantityInfo& q : tables::quantities()) {
    // Of the offsets only DNNO and DFMQ are kept; the quantities of other roles all go in, each
    // under the header for its first unit.
    if (q.role != tables::Role::offset || q.field == tables::Field::dnno ||
        q.field == tables::Field::dfmq) {
      headers.emplace_back(tables::canonical_header({q.field, q.units.front()}));
    }
  }
  const tables::TableLayout layout = tables::read_layout(headers);
  tables::TableSettings settings;
  // One model is enough, since its name is replaced by a placeholder below; the list of published
  // names must not be empty.
  settings.set(tables::TableOption::models, tables::published_model_names().front());
  const std::vector<const models::RedoxModel*> one_model = settings.models;
  const std::string model_name(one_model.front()->name);
  std::vector<std::string> plain, per_model, texts, spreads;
  for (const tables::OutputColumn& column : tables::output_columns(layout, one_model, true)) {
    switch (column.quantity) {
      case OutputQuantity::model_fe3_fet:
      case OutputQuantity::model_log_fo2:
      case OutputQuantity::model_delta_qfm_frost91:
        // Relies on the column name ending in the model's name: for a model called AB, x_AB
        // becomes x_<model>.
        per_model.push_back(column.name.substr(0, column.name.size() - model_name.size()) +
                            "<model>");
        break;
      // Left out here because the draws have their own paragraph below, which gives bases and
      // suffixes instead of every combination.
      case OutputQuantity::monte_carlo:
      case OutputQuantity::mc_failed:
        break;
      case OutputQuantity::solver:
      case OutputQuantity::warning:
      case OutputQuantity::error:
      case OutputQuantity::outside_calibration:
        texts.push_back(column.name);
        break;
      case OutputQuantity::fe3_fet_spread:
      case OutputQuantity::dfmq_spread:
        spreads.push_back(column.name);
        break;
      // A quantity not named above is listed as a plain column, so a new one appears in the help
      // without a change here.
      default:
        plain.push_back(column.name);
    }
  }
  text += wrapped(plain, "  ");
  // The label goes in as a single word, so wrapping cannot split it. It also guarantees that
  // back() below has an element to close the bracket on.
  per_model.insert(per_model.begin(), "[with --models:");
  per_model.back() += "]";
  text += wrapped(per_model, "  ");
  std::vector<std::string> drawn = {"[with --draws, for X in"};
  for (const std::string_view base : tables::monte_carlo_bases) {
    drawn.emplace_back(base);
  }
  // The colon goes on whichever base comes last, and the suffixes follow it in the same paragraph.
  drawn.back() += ":";
  for (const std::string_view suffix : tables::statistic_suffixes) {
    drawn.push_back("X" + std::string(suffix));
  }
  drawn.push_back("then " + std::string(tables::failed_draws_column) + "]");
  text += wrapped(drawn, "  ");
  text += wrapped(texts, "  ");
  spreads.insert(spreads.begin(), "[with --models:");
  // Joined to the last name as one long word, which wrapping moves as a whole.
  spreads.back() += ", max - min over the models and this one]";
  text += wrapped(spreads, "  ");
  // Unlike the paragraphs before it, this last one ends without a newline.
  text +=
      "outside_calibration names the models, ;-separated, whose calibration the row lies outside.\n"
      "Every accepted spelling, the units, the warnings and the error bars: docs/batch.md.\n"
      "Exit status: 0 every row computed, 1 some rows failed (see the error column), 2 the table\n"
      "could not be processed, 128+N stopped by signal N.";
  return text;
}

}  // namespace meltredox::batch
