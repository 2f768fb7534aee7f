/*
 * Lets Python ask which published models a list selects and what to cite for them. Both functions
 * pass the list through the same settings parser, so they accept the same names and fail with the
 * same message. The selected models then give either their names or their references, which are
 * turned into plain Python dictionaries and strings.
 */
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "python/src/bindings.hpp"
#include "tables/citations.hpp"
#include "tables/table_options.hpp"

namespace meltredox::python {

namespace py = pybind11;

namespace {

// The published models of a --models list ("" none), read as every door reads it; ValueError in
// the engine's words for one that is not known.
decltype(tables::TableSettings::models) selected_models(const std::string& list) {
  tables::TableSettings settings;
  // set() reports failure by returning its reason, and an empty string means the list was taken.
  // The exception reaches Python as a ValueError.
  if (const std::string why = settings.set(tables::TableOption::models, list); !why.empty()) {
    throw py::value_error(why);
  }
  return settings.models;
}

py::list people(std::span<const tables::Author> authors) {
  py::list out;
  for (const tables::Author& author : authors) {
    out.append(py::make_tuple(std::string(author.family), std::string(author.given)));
  }
  return out;
}

py::dict record(const tables::Reference& r) {
  // Indexed by the numeric value of r.kind, so the names must stand in the order of that
  // enumeration, and a new kind needs its name here.
  constexpr const char* kinds[] = {"software", "article", "chapter"};
  py::dict out;
  out["key"] = std::string(r.key);
  out["kind"] = kinds[static_cast<int>(r.kind)];
  out["authors"] = people(r.authors);
  out["editors"] = people(r.editors);
  // The loop runs over a braced list, whose pairs must all have one type, so a field of another
  // type needs its own line. Fields are written without a test for emptiness, which means every
  // record has the same keys.
  for (const auto& [name, value] :
       {std::pair{"year", r.year}, std::pair{"title", r.title}, std::pair{"container", r.container},
        std::pair{"volume", r.volume}, std::pair{"pages", r.pages}, std::pair{"series", r.series},
        std::pair{"publisher", r.publisher}, std::pair{"version", r.version},
        std::pair{"date", r.date}, std::pair{"license", r.license},
        std::pair{"used_for", r.used_for}}) {
    out[name] = std::string(value);
  }
  out["text"] = tables::plain_text(r);
  out["bibtex"] = tables::bibtex(r);
  return out;
}

}  // namespace

void bind_citations(py::module_& m) {
  m.def(
      "model_names",
      [](const std::string& models) {
        std::vector<std::string> names;
        for (const auto* model : selected_models(models)) {
          names.emplace_back(model->name);
        }
        return names;
      },
      py::arg("models"),
      "The names of the published models a list ('kc91, all') selects, in their order");
  m.def(
      "citations",
      [](const std::string& models) {
        // The records and the joint text are made from this one list, so they cover the same
        // references in the same order.
        const std::vector<tables::Reference> references =
            tables::run_references(selected_models(models));
        py::list records;
        for (const tables::Reference& reference : references) {
          records.append(record(reference));
        }
        py::dict out;
        out["references"] = records;
        out["text"] = tables::citation_text(references);
        return out;
      },
      py::arg("models"),
      "What to cite for a run with these published models ('KC91,Borisov18', 'all' or ''): "
      "{references: [{key, kind, authors, year, title, ..., text, bibtex}], text}, the "
      "software first");
}

}  // namespace meltredox::python
