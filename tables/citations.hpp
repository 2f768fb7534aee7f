#pragma once

// What to cite for a run: this software and the papers of the models the run used, in plain
// text and in BibTeX, the same for every door (meltredox-batch --cite, meltredox.cite(), the
// page's "How to cite"); CITATION.cff is made from the same records.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/redox_models.hpp"

namespace meltredox::tables {

enum class ReferenceKind { software, article, chapter };

// A person (family name, initials) or, with no initials, an organisation.
struct Author {
  std::string_view family;
  std::string_view given;
};

struct Reference {
  std::string_view key;  // the BibTeX key
  ReferenceKind kind;
  std::span<const Author> authors;
  std::string_view year;
  std::string_view title;
  std::string_view container;  // the journal, or the book of a chapter
  std::string_view volume;
  std::string_view pages;           // first–last, or an article number
  std::span<const Author> editors;  // of the book of a chapter
  std::string_view series;          // the book's series ("Reviews in Mineralogy")
  std::string_view publisher;
  std::string_view version;   // of software
  std::string_view date;      // of software: its release, YYYY-MM-DD
  std::string_view license;   // of software: an SPDX identifier
  std::string_view used_for;  // what the run took from it
};

// This software, then the papers every run uses: this model (Moretti 2005), Frost's (1991)
// buffers (the DQFM_Frost91 and DNNO_Frost91 columns) and the water solubility of Liu et al.
// (2005) (a row's warning); then the paper of each published model in `models`, in their order.
std::vector<Reference> run_references(std::span<const models::RedoxModel* const> models);

// The paper of a published model, by the model's name (KC91, Borisov18, ...); nullptr for a name
// that is no model's.
const Reference* model_paper(std::string_view model_name);

// One reference as plain text (`Kress, V.C., Carmichael, I.S.E., 1991. The compressibility of ...
// Contributions to Mineralogy and Petrology 108, 82–92.`) and as a BibTeX entry.
std::string plain_text(const Reference& reference);
std::string bibtex(const Reference& reference);

// Every reference of a run, plain text first with what each was used for, then BibTeX: what
// meltredox-batch --cite prints.
std::string citation_text(std::span<const Reference> references);

}  // namespace meltredox::tables
