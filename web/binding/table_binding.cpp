// A whole CSV table from JavaScript, through the batch program's own table code (reader, header
// matching, rows, writer), so that the page reads the same headers and rows and writes the same
// bytes as meltredox-batch. The caller's hooks move the bytes: read(address, capacity) fills the
// module's memory with the next bytes of the file and returns how many (0 at its end);
// write(address, size) takes bytes of the result. The module has one thread, so the table is
// computed chunk after chunk on it (jobs = 1), which gives the same bytes as any thread count.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tables/csv_table.hpp"
#include "tables/table_options.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// What the notice of a table with uncertainty columns and no draws tells the page's user.
constexpr const char* page_draws_hint =
    "the page's Monte Carlo draws (under Options) propagate them";

std::uintptr_t address(const char* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

val counts_object(const tables::TableSummary& s) {
  val counts = val::object();
  counts.set("lines", static_cast<double>(s.lines));
  counts.set("rows", static_cast<double>(s.rows));
  counts.set("errors", static_cast<double>(s.failed_rows));
  counts.set("warnings", static_cast<double>(s.warned_rows));
  counts.set("skipped", static_cast<double>(s.comment_lines + s.blank_lines));
  return counts;
}

val failure(const std::string& message) {
  val outcome = val::object();
  outcome.set("ok", false);
  outcome.set("message", message);
  return outcome;
}

// The options the page gives a table, by their keys, as the table engine reads them.
struct PageOption {
  const char* key;
  tables::TableOption option;
};
constexpr PageOption page_options[] = {
    {"separator", tables::TableOption::separator},
    {"outputSeparator", tables::TableOption::output_separator},
    {"digits", tables::TableOption::digits},
    {"models", tables::TableOption::models},
    {"draws", tables::TableOption::draws},
    {"seed", tables::TableOption::seed},
    {"firstRow", tables::TableOption::first_row},
    {"modelError", tables::TableOption::model_error},
    {"decimalMark", tables::TableOption::decimal_mark},
};

// What an option was given as, as text: a string as it is, a number or a boolean as JavaScript
// writes it (String(x)); nothing for an option left out (undefined, null, "") and for digits 0,
// the page's "shortest".
std::optional<std::string> option_text(const val& options, const PageOption& known) {
  const val value = options[known.key];
  if (value.isUndefined() || value.isNull()) {
    return std::nullopt;
  }
  std::string text = val::global("String")(value).as<std::string>();
  if (text.empty() || (known.option == tables::TableOption::digits && text == "0")) {
    return std::nullopt;
  }
  return text;
}

// options: {separator, outputSeparator: "," ";" "\t" or "" (found from the header / the
// input's), digits (0: shortest exact), missingAsZero, models: "KC91,Borisov18" | "all" | "",
// draws (0: none), seed (decimal text: a JavaScript number cannot hold every seed), firstRow (the
// table's number of the first data row of this part), modelError, decimalMark ("input", "point",
// "comma"), constants (["T_C=1200", "P_MPa=200"]: values for every row)}. Each refused option as
// {option: its key, message}, in the order above, a refused constant with its index too.
val option_problems(const val& options, tables::CsvTableOptions& settings) {
  val problems = val::array();
  for (const PageOption& known : page_options) {
    if (const std::optional<std::string> text = option_text(options, known)) {
      if (const std::string why = settings.set(known.option, *text); !why.empty()) {
        val problem = val::object();
        problem.set("option", std::string(known.key));
        problem.set("message", why);
        problems.call<void>("push", problem);
      }
    }
  }
  // Values for every row, as the batch program's --set NAME=VALUE: ["T_C=1200", ...]; a
  // refused one as {option: "constants", index, message}.
  if (const val constants = options["constants"]; !constants.isUndefined() && !constants.isNull()) {
    const unsigned count = constants["length"].isNumber() ? constants["length"].as<unsigned>() : 0;
    for (unsigned k = 0; k < count; ++k) {
      const std::string text = val::global("String")(constants[k]).as<std::string>();
      std::string name;
      double value = 0.0;
      if (const std::string why = tables::read_constant(text, name, value); !why.empty()) {
        val problem = val::object();
        problem.set("option", std::string("constants"));
        problem.set("index", k);
        problem.set("message", text + ": " + why);
        problems.call<void>("push", problem);
      } else {
        settings.constants.emplace_back(std::move(name), value);
      }
    }
  }
  settings.missing_as_zero = options["missingAsZero"].isTrue();
  settings.jobs = 1;
  settings.draws_hint = page_draws_hint;
  return problems;
}

// The first refused option as "key: message", or "".
std::string read_options(const val& options, tables::CsvTableOptions& settings) {
  const val problems = option_problems(options, settings);
  if (problems["length"].as<unsigned>() == 0) {
    return {};
  }
  const val first = problems[0];
  return first["option"].as<std::string>() + ": " + first["message"].as<std::string>();
}

// The page's check of its fields before a run: [{option, message}], empty when every option
// is taken.
val check_table_options(const val& options) {
  tables::CsvTableOptions settings;
  return option_problems(options, settings);
}

tables::ReadBytes reader_of(const val& hooks) {
  return [&hooks](char* buffer, std::size_t capacity) {
    return static_cast<std::size_t>(
        hooks.call<double>("read", address(buffer), static_cast<double>(capacity)));
  };
}

std::string separator_text(char separator) {
  return std::string(1, separator);
}

// What the page needs to know of the table's own columns to draw them: each one's quantity
// and unit as the header names them, or the quantity whose uncertainty it gives.
val input_columns(const tables::TableLayout& layout) {
  val columns = val::array();
  // The table's own: the values given for every row are no columns of the output.
  for (std::size_t c = 0; c < layout.table_columns(); ++c) {
    val column = val::object();
    column.set("name", layout.headers[c]);
    if (const std::optional<tables::ColumnMeaning>& meaning = layout.meaning[c]) {
      column.set("field", std::string(tables::field_name(meaning->field)));
      column.set("unit", std::string(tables::unit_name(meaning->unit)));
    }
    for (const tables::Field field : tables::all_fields) {
      for (const tables::SpreadKind kind :
           {tables::SpreadKind::absolute, tables::SpreadKind::relative}) {
        if (layout.spread_of[tables::index(field)][tables::index(kind)].column == c) {
          column.set("spreadOf", std::string(tables::field_name(field)));
          column.set("spreadKind", std::string(tables::spread_kind_name(kind)));
        }
      }
    }
    columns.call<void>("push", column);
  }
  return columns;
}

// Returns {ok: true, counts, separator, outputSeparator, inputColumns} when the table was
// computed, {ok: false, message} when it could not be (nothing was written then).
val compute_table(const val& hooks, const val& options) {
  tables::CsvTableOptions settings;
  if (const std::string error = read_options(options, settings); !error.empty()) {
    return failure(error);
  }
  const char output_separator = settings.output_separator;

  // The progress call reads the table's own counts, which it does not carry.
  const tables::CsvTable* running = nullptr;
  tables::TableReport report{
      [&hooks](std::string_view text) { hooks.call<void>("notice", std::string(text)); },
      [&hooks](std::uint64_t line, std::string_view reason) {
        hooks.call<void>("rowError", static_cast<double>(line), std::string(reason));
      },
      [&hooks, &running](std::uint64_t bytes, std::uint64_t) {
        if (running != nullptr) {
          hooks.call<void>("progress", static_cast<double>(bytes),
                           counts_object(running->summary()));
        }
      },
  };
  try {
    tables::CsvTable table(reader_of(hooks), std::move(settings), std::move(report));
    running = &table;
    const tables::TableSummary summary = table.run([&hooks](const char* data, std::size_t size) {
      hooks.call<void>("write", address(data), static_cast<double>(size));
    });
    val outcome = val::object();
    outcome.set("ok", true);
    outcome.set("counts", counts_object(summary));
    outcome.set("separator", separator_text(table.separator()));
    outcome.set("outputSeparator",
                separator_text(output_separator != 0 ? output_separator : table.separator()));
    outcome.set("inputColumns", input_columns(table.layout()));
    return outcome;
  } catch (const tables::TableError& error) {
    return failure(error.what());
  } catch (const std::exception& error) {
    return failure(std::string("the table could not be computed: ") + error.what());
  }
}

// The data rows of a table (or of a part with the header put before it), not computed:
// {ok: true, rows} or {ok: false, message}. Only hooks.read is called.
val count_table_rows(const val& hooks, const val& options) {
  tables::CsvTableOptions settings;
  if (const std::string error = read_options(options, settings); !error.empty()) {
    return failure(error);
  }
  try {
    const std::uint64_t rows = tables::count_data_rows(reader_of(hooks), settings.separator);
    val outcome = val::object();
    outcome.set("ok", true);
    outcome.set("rows", static_cast<double>(rows));
    return outcome;
  } catch (const tables::TableError& error) {
    return failure(error.what());
  } catch (const std::exception& error) {
    return failure(std::string("the table could not be read: ") + error.what());
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_table) {
  emscripten::function("computeTable", &compute_table);
  emscripten::function("countTableRows", &count_table_rows);
  emscripten::function("checkTableOptions", &check_table_options);
  emscripten::function(
      "redoxModelNames", +[] { return tables::accepted_model_names(); });
  emscripten::constant("maxDraws", static_cast<double>(tables::max_draws));
}

}  // namespace meltredox::web
