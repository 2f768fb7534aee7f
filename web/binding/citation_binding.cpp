// What to cite for the page's results: the software and the papers of the models they used,
// from the table engine's one list of references, as meltredox-batch --cite prints them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "tables/citations.hpp"
#include "tables/table_options.hpp"

namespace meltredox::web {

using emscripten::val;

namespace {

// models: "KC91,Borisov18", "all" or "" (this model alone). {error} for a list that names no
// model; else {text, references: [{key, text, bibtex, usedFor}]}.
val citations(const std::string& models) {
  val out = val::object();
  tables::TableSettings selection;
  if (const std::string why = selection.set(tables::TableOption::models, models); !why.empty()) {
    out.set("error", why);
    return out;
  }
  const std::vector<tables::Reference> references = tables::run_references(selection.models);
  val list = val::array();
  for (const tables::Reference& reference : references) {
    val entry = val::object();
    entry.set("key", std::string(reference.key));
    entry.set("text", tables::plain_text(reference));
    entry.set("bibtex", tables::bibtex(reference));
    entry.set("usedFor", std::string(reference.used_for));
    list.call<void>("push", entry);
  }
  out.set("references", list);
  out.set("text", tables::citation_text(references));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(meltredox_citations) {
  emscripten::function("citations", &citations);
}

}  // namespace meltredox::web
