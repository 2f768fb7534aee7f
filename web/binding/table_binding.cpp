// A whole CSV table from JavaScript, through the batch program's own table code (reader, header
// matching, rows, writer), so that the page reads the same headers and rows and writes the same
// bytes as meltredox-batch. The caller's hooks move the bytes: read(address, capacity) fills the
// module's memory with the next bytes of the file and returns how many (0 at its end);
// write(address, size) takes bytes of the result. The module has one thread, so the table is
// computed chunk after chunk on it (jobs = 1), which gives the same bytes as any thread count.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "models/model_selection.hpp"
#include "tables/csv_table.hpp"
#include "uncertainty/monte_carlo.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// What the notice of a table with uncertainty columns and no draws tells the page's user.
constexpr const char* page_draws_hint =
    "the page's Monte Carlo draws (under Options) propagate them";

std::uintptr_t address(const char* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

char separator_at(const val& options, const char* key) {
  const val value = options[key];
  const std::string text = value.isString() ? value.as<std::string>() : std::string();
  return text.size() == 1 ? text[0] : '\0';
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

// A whole number of the options, which JavaScript holds as a double: absent is `fallback`.
std::optional<std::uint64_t> whole_number_at(const val& options, const char* key,
                                             std::uint64_t fallback, std::uint64_t max) {
  const val value = options[key];
  if (value.isUndefined() || value.isNull()) {
    return fallback;
  }
  if (!value.isNumber()) {
    return std::nullopt;
  }
  const double x = value.as<double>();
  if (!(x >= 0) || x > static_cast<double>(max) || std::floor(x) != x) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(x);
}

// The seed as decimal text: every 64-bit seed of the batch program's --seed, which a JavaScript
// number cannot hold exactly.
std::optional<std::uint64_t> seed_at(const val& options) {
  const val value = options["seed"];
  if (value.isUndefined() || value.isNull()) {
    return uncertainty::default_seed;
  }
  const std::string text = value.isString() ? value.as<std::string>() : std::string();
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed, 10);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return seed;
}

// options: {separator, outputSeparator: "," ";" "\t" or "" (found from the header / the
// input's), digits (0: shortest exact), missingAsZero, models: "KC91,Borisov18" | "all" | "",
// draws (0: none), seed (decimal text), firstRow (the table's number of the first data row of
// this part)}. The options' error, or "".
std::string read_options(const val& options, tables::CsvTableOptions& settings) {
  settings.separator = separator_at(options, "separator");
  settings.output_separator = separator_at(options, "outputSeparator");
  settings.digits = options["digits"].isNumber() ? options["digits"].as<int>() : 0;
  settings.missing_as_zero = options["missingAsZero"].isTrue();
  settings.jobs = 1;
  settings.draws_hint = page_draws_hint;
  const val models = options["models"];
  if (models.isString() && !models.as<std::string>().empty()) {
    models::RedoxModelSelection selection = models::select_redox_models(models.as<std::string>());
    if (!selection.ok()) {
      return selection.error;
    }
    settings.models = std::move(selection.models);
  }
  const std::optional<std::uint64_t> draws =
      whole_number_at(options, "draws", 0, uncertainty::max_draws);
  if (!draws) {
    return "the draws must be a whole number from 0 to " + std::to_string(uncertainty::max_draws);
  }
  settings.draws = static_cast<std::uint32_t>(*draws);
  const std::optional<std::uint64_t> seed = seed_at(options);
  if (!seed) {
    return "the seed must be a whole number in decimal from 0 to " + std::to_string(UINT64_MAX);
  }
  settings.seed = *seed;
  // Beyond 2^53 a JavaScript number skips whole numbers; no table has so many rows.
  const std::optional<std::uint64_t> first_row =
      whole_number_at(options, "firstRow", 0, std::uint64_t{1} << 53);
  if (!first_row) {
    return "the first row must be a whole number";
  }
  settings.first_row = *first_row;
  return {};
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
  for (std::size_t c = 0; c < layout.headers.size(); ++c) {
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
  emscripten::function(
      "redoxModelNames", +[] { return models::accepted_redox_model_names(); });
  emscripten::constant("maxDraws", static_cast<double>(uncertainty::max_draws));
}

}  // namespace meltredox::web
