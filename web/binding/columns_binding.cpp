// The column call from JavaScript: the caller lays each column out in the module's memory and
// passes the addresses by name ({sio2_wt: address, ...}); an absent name is an absent column. The
// names, and those the page shows, come from the library's own lists (names()).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "meltredox/columns.hpp"
#include "meltredox/published_models.hpp"
#include "meltredox/quantity_table.hpp"
#include "tables/output_columns.hpp"
#include "tables/quantities.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

template <typename T>
T* address_at(const val& addresses, std::string_view key) {
  const val value = addresses[std::string(key)];
  return value.isNumber() ? reinterpret_cast<T*>(value.as<std::uintptr_t>()) : nullptr;
}

// Buffers are given per row as bytes: 0 NNO, 1 FMQ (the enumeration's values).
void calculate_columns_at(double rows, const val& in, const val& out) {
  InputColumns input;
  input.rows = static_cast<std::size_t>(rows);
  for (const InputQuantity& column : input_quantities) {
    input.*column.column = address_at<const double>(in, column.member);
  }
  input.buffers = address_at<const Buffer>(in, "buffers");

  ResultColumns output;
  output.status = address_at<Status>(out, "status");
  output.problem_quantity = address_at<Quantity>(out, "problem_quantity");
  output.problem_kind = address_at<ProblemKind>(out, "problem_kind");
  output.newton_steps = address_at<std::int32_t>(out, "newton_steps");
  for (const ResultQuantity& column : result_quantities) {
    output.*column.values = address_at<double>(out, column.member);
  }

  // One thread: the module is built without threads; the page spreads tables over workers.
  calculate_columns(input, output, 1);
}

val text_array(auto&& texts) {
  val out = val::array();
  for (const auto& text : texts) {
    out.call<void>("push", std::string(text));
  }
  return out;
}

// The names the page works with: {inputColumns, resultColumns, statusNames, publishedModels,
// quantities: [{name: "SiO2", problem: "SiO2", library: "sio2_wt", content: true}], resultRows:
// [{group, label, unit, column, key}]} (problem: the quantity as the library's problems name it;
// content: an oxide or the water of the melt).
val names() {
  val out = val::object();
  std::vector<std::string_view> inputs;
  for (const InputQuantity& column : input_quantities) {
    inputs.push_back(column.member);
  }
  std::vector<std::string_view> results;
  for (const ResultQuantity& column : result_quantities) {
    results.push_back(column.member);
  }
  std::vector<std::string_view> statuses;
  for (int s = 0; s <= static_cast<int>(Status::invalid_input); ++s) {
    statuses.push_back(to_string(static_cast<Status>(s)));
  }
  out.set("inputColumns", text_array(inputs));
  out.set("resultColumns", text_array(results));
  out.set("statusNames", text_array(statuses));
  out.set("publishedModels", text_array(published_model_names()));
  val quantities = val::array();
  for (const tables::QuantityInfo& q : tables::quantities()) {
    val entry = val::object();
    entry.set("name", std::string(q.name));
    entry.set("problem", std::string(to_string(q.quantity)));
    entry.set("library", std::string(q.library_input().member));
    entry.set("content", q.role == tables::Role::required_oxide || q.role == tables::Role::oxide);
    quantities.call<void>("push", entry);
  }
  out.set("quantities", quantities);
  // What a one-melt report shows: every number of the library's result (key: its member), then
  // the numbers a table computes beside them (no key: read from the melt's table row).
  val rows = val::array();
  const auto row = [&rows](std::string_view group, std::string_view label, std::string_view unit,
                           std::string_view column) {
    val entry = val::object();
    entry.set("group", std::string(group));
    entry.set("label", std::string(label));
    entry.set("unit", std::string(unit));
    if (!column.empty()) {
      entry.set("column", std::string(column));
    }
    rows.call<void>("push", entry);
    return entry;
  };
  for (const ResultQuantity& number : result_quantities) {
    row(number.group, number.label, number.unit, number.column)
        .set("key", std::string(number.member));
  }
  for (const tables::TableNumber& number : tables::table_numbers) {
    row(number.group, number.label, number.unit, number.column);
  }
  out.set("resultRows", rows);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_columns) {
  emscripten::function("calculateColumns", &calculate_columns_at);
  emscripten::function("names", &names);
}

}  // namespace meltredox::web
