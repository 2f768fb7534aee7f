// The table object and the options every front end reads alike, as the Python package uses them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <string_view>
#include <vector>

#include "python/src/bindings.hpp"
#include "python/src/table_object.hpp"
#include "tables/output_columns.hpp"
#include "tables/table_options.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

using tables::TableOption;

// The options by the names of the Python keywords that give them.
struct NamedOption {
  // A view of a string literal, which lives as long as the program, so the entry needs no storage
  // of its own.
  std::string_view name;
  TableOption option;
};
// The one place that ties a keyword to its option: a new option that is not listed here ends in
// set_option's KeyError. The names differ from each other, so the order of the entries does not
// matter.
constexpr NamedOption named_options[] = {
    {"draws", TableOption::draws},
    {"seed", TableOption::seed},
    {"first_row", TableOption::first_row},
    {"models", TableOption::models},
    {"model_error", TableOption::model_error},
    {"buffer", TableOption::buffer},
    {"digits", TableOption::digits},
    {"jobs", TableOption::jobs},
};

// Reads `text` as the option `name`; ValueError in the engine's words after the option's name
// ("draws: 1048577 is not in range 0 to 1048576").
void set_option(tables::TableSettings& settings, const std::string& name, const std::string& text) {
  // The match is exact, case included: "seed" finds the second entry, while "Seed" passes every
  // entry and reaches the throw below the loop.
  for (const NamedOption& known : named_options) {
    if (known.name == name) {
      // An empty string from `set` means the text was accepted; otherwise it holds the reason,
      // which becomes the ValueError's message after the option's name.
      if (const std::string why = settings.set(known.option, text); !why.empty()) {
        throw py::value_error(name + ": " + why);
      }
      return;
    }
  }
  // Reached only when no entry matched. An unknown name is a KeyError and a refused text a
  // ValueError, so Python can tell the two apart.
  throw py::key_error("no table option '" + name + "'");
}

}  // namespace

void bind_table(py::module_& m) {
  // Bound before Table, whose constructor takes this type, so that pybind11 can show its Python
  // name in that signature. The fields are read-only from Python: a value changes only through
  // `set`, which works on the object in place and checks the text.
  py::class_<tables::TableSettings>(m, "TableSettings",
                                    "The settings of a table run, read from the options' text")
      .def(py::init<>())
      .def("set", &set_option, py::arg("option"), py::arg("text"),
           "Reads `text` as the option (draws, seed, first_row, models, model_error, buffer, "
           "digits, jobs); ValueError in the engine's words")
      .def_readonly("draws", &tables::TableSettings::draws)
      .def_readonly("seed", &tables::TableSettings::seed)
      .def_readonly("first_row", &tables::TableSettings::first_row)
      .def_readonly("model_error", &tables::TableSettings::model_error)
      .def_readonly("jobs", &tables::TableSettings::jobs)
      .def_property_readonly("models",
                             [](const tables::TableSettings& settings) {
                               // A new list of copied names for each access, so changing it in
                               // Python leaves the settings as they were.
                               std::vector<std::string> names;
                               for (const auto* model : settings.models) {
                                 names.emplace_back(model->name);
                               }
                               return names;
                             })
      .def_property_readonly("offset_field", [](const tables::TableSettings& settings) {
        return std::string(tables::field_name(settings.offset_field));
      });

  // The settings are taken by value: a later `set` on the Python object does not reach a table
  // already built from it. The default of `copy` is one list made at import and shared by the
  // calls that omit it, so `compute` must leave it unchanged.
  py::class_<TableObject>(m, "Table", "One table as the engine computes it")
      .def(py::init<const py::list&, std::size_t, const std::vector<std::string>&,
                    const std::vector<std::string>&, bool, tables::TableSettings>(),
           py::arg("headers"), py::arg("rows"), py::arg("extra_headers"), py::arg("extra_labels"),
           py::arg("missing_as_zero"), py::arg("settings"))
      .def_property_readonly("errors",
                             [](const TableObject& table) { return table.layout().errors; })
      .def_property_readonly(
          "notices",
          [](const TableObject& table) { return tables::layout_notices(table.layout()); })
      .def_property_readonly(
          "hints", [](const TableObject& table) { return tables::layout_hints(table.layout()); })
      .def_property_readonly(
          "takes_zero",
          [](const TableObject& table) { return !table.layout().taken_as_zero.empty(); })
      .def_property_readonly("refusal_column",
                             [](const TableObject& table) -> py::object {
                               const std::size_t column = table.layout().refusal_column;
                               // The marker for no such column becomes None instead of a
                               // meaningless index. Callers must compare with None, since an index
                               // of 0 is false in Python too.
                               if (column == tables::TableLayout::absent) {
                                 return py::none();
                               }
                               return py::int_(column);
                             })
      .def("columns_to_read", &TableObject::columns_to_read)
      .def("read_column", &TableObject::read_column, py::arg("column"), py::arg("values"))
      .def("read_extra", &TableObject::read_extra, py::arg("extra"), py::arg("value"),
           py::arg("keyword"), py::arg("data") = false)
      .def("compute", &TableObject::compute, py::arg("copy") = py::list())
      .def("draw_row", &TableObject::draw_row, py::arg("row"))
      .def("model_error_intervals", &TableObject::model_error_intervals);

  m.def("check_constant_name", &tables::check_constant_name, py::arg("name"),
        "Why `name` cannot name a value given for every row (a keyword), or \"\"");
  // The same constant names the column that read_csv and read_workbook add for refused rows, so
  // Python can find it without spelling the name again.
  m.attr("refusal_header") = std::string(tables::refusal_header);
  m.def("is_refusal_header", &tables::is_refusal_header, py::arg("header"));
  m.def("buffer_notice", &tables::buffer_notice, py::arg("buffer"),
        "What a table says once of an offset given above that buffer (QFM: this model's FMQ)");
  // These values are copied into the module at import; assigning to them in Python does not move
  // the engine's own limits.
  m.attr("default_seed") = tables::default_seed;
  m.attr("max_draws") = tables::max_draws;
  m.attr("max_first_row") = tables::max_first_row;
  m.attr("max_jobs") = tables::max_jobs;
  m.attr("accepted_model_names") = tables::accepted_model_names();
  m.def(
      "published_model_names",
      [] {
        // Built at each call, with every view copied into a string of its own, whereas
        // accepted_model_names is evaluated once at import.
        std::vector<std::string> names;
        for (const std::string_view name : tables::published_model_names()) {
          names.emplace_back(name);
        }
        return names;
      },
      "The published Fe redox models that can be set beside this one, as --models names them");
}

}  // namespace meltredox::python
