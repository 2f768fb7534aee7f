// A whole CSV table from JavaScript, through the batch program's own table code (reader, header
// matching, rows, writer), so that the page reads the same headers and rows and writes the same
// bytes as meltredox-batch. The caller's hooks move the bytes: read(address, capacity) fills the
// module's memory with the next bytes of the file and returns how many (0 at its end);
// write(address, size) takes bytes of the result. The module has one thread, so the table is
// computed chunk after chunk on it (jobs = 1), which gives the same bytes as any thread count.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "models/model_selection.hpp"
#include "tables/csv_table.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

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

// options: {separator, outputSeparator: "," ";" "\t" or "" (found from the header / the
// input's), digits (0: shortest exact), missingAsZero, models: "KC91,Borisov18" | "all" | ""}.
// Returns {ok: true, counts, separator} when the table was computed, {ok: false, message} when
// it could not be (nothing was written then).
val compute_table(const val& hooks, const val& options) {
  tables::CsvTableOptions settings;
  settings.separator = separator_at(options, "separator");
  settings.output_separator = separator_at(options, "outputSeparator");
  settings.digits = options["digits"].isNumber() ? options["digits"].as<int>() : 0;
  settings.missing_as_zero = options["missingAsZero"].isTrue();
  settings.jobs = 1;
  const val models = options["models"];
  if (models.isString() && !models.as<std::string>().empty()) {
    models::RedoxModelSelection selection = models::select_redox_models(models.as<std::string>());
    if (!selection.ok()) {
      return failure(selection.error);
    }
    settings.models = std::move(selection.models);
  }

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
    tables::CsvTable table(
        [&hooks](char* buffer, std::size_t capacity) {
          return static_cast<std::size_t>(
              hooks.call<double>("read", address(buffer), static_cast<double>(capacity)));
        },
        std::move(settings), std::move(report));
    running = &table;
    const tables::TableSummary summary = table.run([&hooks](const char* data, std::size_t size) {
      hooks.call<void>("write", address(data), static_cast<double>(size));
    });
    val outcome = val::object();
    outcome.set("ok", true);
    outcome.set("counts", counts_object(summary));
    return outcome;
  } catch (const tables::TableError& error) {
    return failure(error.what());
  } catch (const std::exception& error) {
    return failure(std::string("the table could not be computed: ") + error.what());
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_table) {
  emscripten::function("computeTable", &compute_table);
  emscripten::function(
      "redoxModelNames", +[] { return models::accepted_redox_model_names(); });
}

}  // namespace meltredox::web
