// Where the page cuts a large table into the parts its workers compute side by side: the
// engine's split points, read through the caller's hook as a table run reads its bytes
// (read(address, capacity) fills the module's memory and returns how many bytes, 0 at the end).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "tables/split_points.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// A whole number of the options, absent or not one: 0.
std::uint64_t count_at(const val& options, const char* key) {
  const val value = options[key];
  const double x = value.isNumber() ? value.as<double>() : 0;
  return x >= 1 && x <= 9007199254740992.0 && std::floor(x) == x ? static_cast<std::uint64_t>(x)
                                                                 : 0;
}

// options: {size (the file's bytes), parts (about equal in size) or rowsPerPart, separator ("",
// "," ";" "\t": as the parts are computed)}. Returns {ok: true, parts: [{start, end, firstRow,
// rows, firstLine}], header (the bytes to put before every part but the first), headerLines}
// or {ok: false, message} when the file could not be read.
val split_table(const val& hooks, const val& options) {
  tables::SplitOptions settings;
  settings.size = count_at(options, "size");
  settings.parts =
      static_cast<std::size_t>(std::min<std::uint64_t>(count_at(options, "parts"), SIZE_MAX));
  settings.rows_per_part = count_at(options, "rowsPerPart");
  const val separator = options["separator"];
  const std::string text = separator.isString() ? separator.as<std::string>() : std::string();
  settings.separator = text.size() == 1 ? text[0] : '\0';
  val outcome = val::object();
  try {
    const tables::TableSplit split = tables::split_points(
        [&hooks](char* buffer, std::size_t capacity) {
          return static_cast<std::size_t>(hooks.call<double>(
              "read", reinterpret_cast<std::uintptr_t>(buffer), static_cast<double>(capacity)));
        },
        settings);
    val parts = val::array();
    for (const tables::TablePart& part : split.parts) {
      val item = val::object();
      item.set("start", static_cast<double>(part.bytes.begin));
      item.set("end", static_cast<double>(part.bytes.end));
      item.set("firstRow", static_cast<double>(part.first_row));
      item.set("rows", static_cast<double>(part.rows));
      item.set("firstLine", static_cast<double>(part.first_line));
      parts.call<void>("push", item);
    }
    outcome.set("ok", true);
    outcome.set("parts", parts);
    // A copy: the view of the module's memory lasts only until the memory grows.
    outcome.set("header", val::global("Uint8Array")
                              .new_(emscripten::typed_memory_view(
                                  split.header.size(),
                                  reinterpret_cast<const unsigned char*>(split.header.data()))));
    outcome.set("headerLines", static_cast<double>(split.header_lines));
  } catch (const std::exception& error) {
    outcome.set("ok", false);
    outcome.set("message", std::string("the table could not be read: ") + error.what());
  }
  return outcome;
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_split) {
  emscripten::function("splitTable", &split_table);
}

}  // namespace meltredox::web
