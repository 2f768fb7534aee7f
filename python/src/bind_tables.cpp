// The engine's registry of quantities and its reading of headers, for the package's own uses of
// a table's columns (the figures, the validation) and for its users.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "python/src/bindings.hpp"
#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/output_columns.hpp"
#include "tables/quantities.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_layout.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

using tables::Field;

// A header that names nothing gives None, not an exception, so a caller can try headers without
// catching errors.
py::object meaning_of(const std::optional<tables::ColumnMeaning>& meaning) {
  if (!meaning) {
    return py::none();
  }
  return py::make_tuple(std::string(tables::field_name(meaning->field)),
                        std::string(tables::unit_name(meaning->unit)));
}

// The scan compares names exactly, so a different case or a stray space ends in Python's KeyError.
// The names that work are the registry's own, and accepted_headers rests on this lookup.
Field field_named(const std::string& name) {
  for (const tables::QuantityInfo& q : tables::quantities()) {
    if (q.name == name) {
      return q.field;
    }
  }
  throw py::key_error("no table field '" + name + "'");
}

}  // namespace

void bind_tables(py::module_& m) {
  m.def(
      "read_spread_header",
      [](const std::string& header) -> py::object {
        const std::optional<tables::SpreadHeader> spread = tables::read_spread_header(header);
        if (!spread) {
          return py::none();
        }
        // The test singles out absolute and reports every other kind as sd_pct, so a further kind
        // of spread would need its own word here.
        return py::make_tuple(std::string(tables::field_name(spread->field)),
                              spread->kind == tables::SpreadKind::absolute ? "sd" : "sd_pct");
      },
      "(field, 'sd' or 'sd_pct') for the header of an uncertainty column, or None");
  m.def(
      "read_header",
      [](const std::string& header) { return meaning_of(tables::match_column(header)); },
      "The (field, unit) a header names, or None");
  m.def(
      "library_units",
      [](const std::string& unit, const std::vector<double>& values) {
        // A unit has to stand in this list to be found, and the text must equal its unit_name
        // exactly.
        for (const auto u : {tables::Unit::kelvin, tables::Unit::celsius, tables::Unit::kbar,
                             tables::Unit::bar, tables::Unit::mpa, tables::Unit::gpa}) {
          if (tables::unit_name(u) != unit) {
            continue;
          }
          // Kelvin and celsius go to to_kelvin, and whatever else the list holds goes to to_kbar.
          // A unit added above that is neither a temperature nor a pressure would be converted as
          // a pressure.
          const bool temperature = u == tables::Unit::kelvin || u == tables::Unit::celsius;
          std::vector<double> out(values.size());
          for (std::size_t i = 0; i < values.size(); ++i) {
            out[i] = temperature ? tables::to_kelvin(values[i], u) : tables::to_kbar(values[i], u);
          }
          return out;
        }
        // Reached when no unit matched, so an unknown unit raises ValueError even with an empty
        // list of values.
        throw py::value_error("no temperature or pressure unit '" + unit + "'");
      },
      py::arg("unit"), py::arg("values"),
      "A temperature (to K) or a pressure (to kbar) in the unit a header names, as the engine "
      "converts it");
  m.def(
      "accepted_headers",
      [](const std::string& field) { return tables::accepted_headers(field_named(field)); },
      "The spellings of a field that are accepted");
  m.def(
      "parse_number",
      [](const std::string& text) -> py::object {
        double value = 0.0;
        if (tables::parse_decimal(text, value) != tables::NumberFault::none) {
          return py::none();
        }
        return py::float_(value);
      },
      "A number cell read as every door reads it, or None");
  // The lambda is called on the spot, so the names are gathered once, while the module is being
  // set up.
  m.attr("field_names") = [] {
    std::vector<std::string> names;
    for (const Field field : tables::all_fields) {
      names.emplace_back(tables::field_name(field));
    }
    // The cast gives a list; the tuple made from it keeps Python code from changing the shared
    // names in place.
    return py::tuple(py::cast(names));
  }();
  // The registry of input quantities: (name, the library's column, role) of each, in its order.
  m.attr("quantities") = [] {
    // Indexed by the numeric value of q.role, so the words must follow the order of the role
    // enumerators, and those values must stay within 0 to 4: a role of value 2 gives "iron".
    constexpr const char* roles[] = {"required_oxide", "oxide", "iron", "condition", "offset"};
    py::list out;
    for (const tables::QuantityInfo& q : tables::quantities()) {
      out.append(py::make_tuple(std::string(q.name), std::string(q.library_input().member),
                                roles[static_cast<std::size_t>(q.role)]));
    }
    return py::tuple(out);
  }();
  // The result columns of a table of every kind of row, without models or draws: {what each
  // holds, as the library's member or the engine's quantity names it: its column's name}.
  m.attr("result_columns") = [] {
    // Headers alone are passed, no rows: output_columns works from the layout, so a column that
    // depends on an input appears here only if that input is listed.
    const tables::TableLayout layout = tables::read_layout(
        {"SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_K", "P_kbar", "DFMQ"});
    py::dict out;
    for (const tables::OutputColumn& column : tables::output_columns(layout)) {
      // Should two columns share a key, the later name would replace the earlier.
      out[py::str(std::string(column.key()))] = column.name;
    }
    return out;
  }();
}

}  // namespace meltredox::python
