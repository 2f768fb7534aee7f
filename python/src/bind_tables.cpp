#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "meltredox/columns.hpp"
#include "meltredox/published_models.hpp"
#include "models/model_selection.hpp"
#include "python/src/bindings.hpp"
#include "python/src/table_input.hpp"
#include "tables/chunk.hpp"
#include "tables/header_match.hpp"
#include "tables/number_text.hpp"
#include "tables/output_columns.hpp"
#include "tables/quantities.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_layout.hpp"
#include "uncertainty/random_streams.hpp"
#include "uncertainty/uncertainty.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

using tables::Field;
using tables::TableLayout;
// (name, quantity, model or "") of each output column, in order.
std::vector<std::tuple<std::string, std::string, std::string>> output_names(
    const TableLayout& layout, const std::string& models, bool monte_carlo) {
  const auto selection = selected_models(models);
  std::vector<std::tuple<std::string, std::string, std::string>> columns;
  for (const auto& column : tables::output_columns(layout, selection.models, monte_carlo)) {
    columns.emplace_back(column.name, column.key(),
                         column.model != nullptr ? column.model->name : std::string_view{});
  }
  return columns;
}

py::object meaning_of(const std::optional<tables::ColumnMeaning>& meaning) {
  if (!meaning) {
    return py::none();
  }
  return py::make_tuple(std::string(tables::field_name(meaning->field)),
                        std::string(tables::unit_name(meaning->unit)));
}

}  // namespace

void bind_tables(py::module_& m) {
  py::class_<TableLayout>(m, "TableLayout",
                          "Which column of a table is which, read from its headers")
      .def(py::init([](const std::vector<std::string>& headers, bool missing_as_zero,
                       bool monte_carlo, std::size_t extra_columns) {
             tables::LayoutOptions options;
             options.missing_as_zero = missing_as_zero;
             options.monte_carlo = monte_carlo;
             options.extra_columns = extra_columns;
             return tables::read_layout(headers, options);
           }),
           py::arg("headers"), py::arg("missing_as_zero") = false, py::arg("monte_carlo") = false,
           py::arg("extra_columns") = 0,
           "The last `extra_columns` headers are values given for every row (keywords)")
      .def_readonly("headers", &TableLayout::headers)
      .def_readonly("errors", &TableLayout::errors)
      .def_property_readonly("notices", &tables::layout_notices)
      .def_property_readonly("hints", &tables::layout_hints,
                             "The notices that point at a probable mistake (did you mean ...)")
      .def_property_readonly("taken_as_zero",
                             [](const TableLayout& layout) {
                               std::vector<std::string> names;
                               for (const Field field : layout.taken_as_zero) {
                                 names.emplace_back(tables::field_name(field));
                               }
                               return names;
                             })
      .def_readonly("passed_through", &TableLayout::passed_through)
      .def_property_readonly(
          "spread_columns",
          [](const TableLayout& layout) {
            py::list out;
            for (const Field field : tables::all_fields) {
              for (const auto kind : {tables::SpreadKind::absolute, tables::SpreadKind::relative}) {
                if (layout.has_spread(field, kind)) {
                  out.append(py::make_tuple(
                      layout.spread_of[tables::index(field)][tables::index(kind)].column,
                      std::string(tables::field_name(field)),
                      kind == tables::SpreadKind::absolute ? "sd" : "sd_pct"));
                }
              }
            }
            return out;
          },
          "The uncertainty columns read: (column, field, 'sd' or 'sd_pct'), in field order")
      .def_property_readonly("meanings",
                             [](const TableLayout& layout) {
                               py::list out;
                               for (const auto& meaning : layout.meaning) {
                                 out.append(meaning_of(meaning));
                               }
                               return out;
                             })
      .def(
          "column_of",
          [](const TableLayout& layout, const std::string& field) -> std::optional<std::size_t> {
            const Field f = field_named(field);
            if (!layout.has(f)) {
              return std::nullopt;
            }
            return layout.column_of[tables::index(f)];
          },
          "The column (from 0) of a field, or None")
      .def("label", &tables::column_label, "A column as messages name it")
      .def("output_columns", &output_names, py::arg("models") = "", py::arg("monte_carlo") = false,
           "The result columns in order, as (name, quantity, model)")
      .def(
          "output_clashes",
          [](const TableLayout& layout, const std::string& models, bool monte_carlo) {
            const auto selection = selected_models(models);
            return tables::output_name_clashes(
                layout, tables::output_columns(layout, selection.models, monte_carlo));
          },
          py::arg("models") = "", py::arg("monte_carlo") = false,
          "Input headers that an output column would repeat");

  m.def(
      "read_spread_header",
      [](const std::string& header) -> py::object {
        const std::optional<tables::SpreadHeader> spread = tables::read_spread_header(header);
        if (!spread) {
          return py::none();
        }
        return py::make_tuple(std::string(tables::field_name(spread->field)),
                              spread->kind == tables::SpreadKind::absolute ? "sd" : "sd_pct");
      },
      "(field, 'sd' or 'sd_pct') for the header of an uncertainty column, or None");
  m.attr("default_seed") = uncertainty::default_seed;
  m.attr("max_draws") = uncertainty::max_draws;
  m.attr("row_number_limit") = uncertainty::row_number_limit;
  m.def(
      "published_model_names",
      [] {
        std::vector<std::string> names;
        for (const std::string_view name : meltredox::published_model_names()) {
          names.emplace_back(name);
        }
        return names;
      },
      "The published Fe redox models that can be set beside this one, as --models names them");
  m.def(
      "read_header",
      [](const std::string& header) { return meaning_of(tables::match_column(header)); },
      "The (field, unit) a header names, or None");
  m.def(
      "accepted_headers",
      [](const std::string& field) { return tables::accepted_headers(field_named(field)); },
      "The spellings of a field that are accepted");
  m.def(
      "canonical_header",
      [](const std::string& field, const std::string& unit) -> std::string {
        const Field f = field_named(field);
        for (const auto u : {tables::Unit::wt_percent, tables::Unit::fraction, tables::Unit::kelvin,
                             tables::Unit::celsius, tables::Unit::kbar, tables::Unit::bar,
                             tables::Unit::mpa, tables::Unit::gpa, tables::Unit::log_units}) {
          if (tables::unit_name(u) == unit) {
            return std::string(tables::canonical_header({f, u}));
          }
        }
        throw py::value_error("no unit '" + unit + "'");
      },
      "The header the batch program's help gives a field in a unit");
  m.attr("field_names") = [] {
    std::vector<std::string> names;
    for (const Field field : tables::all_fields) {
      names.emplace_back(tables::field_name(field));
    }
    return py::tuple(py::cast(names));
  }();
  m.attr("accepted_model_names") = models::accepted_redox_model_names();
  // The registry of input quantities: (name, the library's column, role) of each, in its order.
  m.attr("quantities") = [] {
    constexpr const char* roles[] = {"required_oxide", "oxide", "iron", "condition", "offset"};
    py::list out;
    for (const tables::QuantityInfo& q : tables::quantities()) {
      out.append(
          py::make_tuple(std::string(q.name),
                         std::string(q.library_input().member),
                         roles[static_cast<std::size_t>(q.role)]));
    }
    return py::tuple(out);
  }();
}

}  // namespace meltredox::python
