// One melt as one row of a table: what the batch program writes for it, through the same
// table code (header layout, unit conversion, checks, warnings, the Frost (1991) offsets and
// the published models). The page shows these beside the library's full result.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "tables/chunk.hpp"
#include "tables/table_options.hpp"
#include "web/binding/melt_input.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

struct Row {
  std::vector<std::string> headers;
  std::vector<tables::ColumnMeaning> meanings;
  std::vector<double> values;

  void add(tables::Field field, tables::Unit unit, double value, std::string_view header = {}) {
    const tables::ColumnMeaning meaning{field, unit};
    headers.emplace_back(header.empty() ? tables::canonical_header(meaning) : header);
    meanings.push_back(meaning);
    values.push_back(value);
  }
};

// The melt under the batch program's canonical headers, T and P in the units typed.
Row melt_row(const MeltInput& in) {
  using tables::Field;
  using tables::Unit;
  Row row;
  const Melt& m = in.melt;
  const std::pair<Field, double> oxides[] = {{Field::sio2, m.sio2_wt},   {Field::tio2, m.tio2_wt},
                                             {Field::al2o3, m.al2o3_wt}, {Field::mno, m.mno_wt},
                                             {Field::mgo, m.mgo_wt},     {Field::cao, m.cao_wt},
                                             {Field::na2o, m.na2o_wt},   {Field::k2o, m.k2o_wt},
                                             {Field::p2o5, m.p2o5_wt},   {Field::h2o, m.h2o_wt}};
  for (const auto& [field, value] : oxides) {
    row.add(field, Unit::wt_percent, value);
  }
  switch (in.iron.form) {
    case IronForm::total:
      row.add(Field::feot, Unit::wt_percent, in.iron.feot_wt);
      break;
    case IronForm::split:
      row.add(Field::fe2o3, Unit::wt_percent, in.iron.fe2o3_wt);
      row.add(Field::feo, Unit::wt_percent, in.iron.feo_wt);
      break;
    case IronForm::ferric_fraction:
      row.add(Field::feot, Unit::wt_percent, in.iron.feot_wt);
      row.add(Field::fe3_fet, Unit::fraction, in.iron.fe3_fet);
      break;
  }
  row.add(Field::temperature, in.temperature_unit, in.temperature);
  row.add(Field::pressure, in.pressure_unit, in.pressure);
  if (in.fugacity) {
    // A Frost offset under the Python tools' name: under DQFM_Frost91 the result beside it would
    // be DQFM_Frost91_calc, and the page reads the usual columns.
    const std::string_view header = in.offset_field == Field::dqfm_frost91   ? "DeltaQFM_Frost1991"
                                    : in.offset_field == Field::dnno_frost91 ? "DeltaNNO_Frost1991"
                                                                             : "";
    row.add(in.offset_field, Unit::log_units, in.typed_offset, header);
  }
  return row;
}

// {numbers: {column name: value}, solver, warning, error, outsideCalibration, intervals: {model:
// {p2_5, p16, p50, p84, p97_5, domain, fellBack}}}, with every published model beside.
val table_row(const val& input) {
  const MeltInput in = read_melt_input(input);
  const Row row = melt_row(in);
  val out = val::object();
  const tables::TableLayout layout = tables::read_layout(row.headers);
  if (!layout.ok()) {
    out.set("error", layout.errors.front());
    return out;
  }
  tables::ChunkInput chunk;
  chunk.rows = 1;
  for (std::size_t k = 0; k < row.values.size(); ++k) {
    chunk.set(row.meanings[k].field, &row.values[k]);
  }
  tables::ChunkOptions options;
  tables::TableSettings all;
  all.set(tables::TableOption::models, "all");
  options.models = all.models;
  tables::ChunkCalculator calculator(layout, std::move(options));
  tables::ChunkOutput result;
  calculator.compute(chunk, result);

  val numbers = val::object();
  std::size_t number = 0;
  for (const tables::OutputColumn& column : calculator.columns()) {
    if (column.is_number()) {
      numbers.set(column.name, result.numbers[number++][0]);
    }
  }
  out.set("numbers", numbers);
  out.set("solver", std::string(result.solver(0)));
  out.set("warning", result.warning[0]);
  out.set("error", result.error[0]);
  out.set("outsideCalibration", result.outside_calibration[0]);
  // Each model's own error alone, no draws: the interval of its Fe3+/ΣFe (a row with an offset)
  // or of its log fO2 (the others), by the model's name.
  val intervals = val::object();
  for (const tables::ModelErrorInterval& interval : calculator.model_error_intervals(result, 0)) {
    val entry = val::object();
    entry.set("p2_5", interval.p2_5);
    entry.set("p16", interval.p16);
    entry.set("p50", interval.p50);
    entry.set("p84", interval.p84);
    entry.set("p97_5", interval.p97_5);
    entry.set("domain", std::string(interval.domain));
    entry.set("fellBack", interval.fell_back);
    intervals.set(std::string(interval.model), entry);
  }
  out.set("intervals", intervals);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_row) {
  emscripten::function("tableRow", &table_row);
}

}  // namespace meltredox::web
