/*
 * Holds the bibliographic records as compile-time constants and turns them into plain text and
 * BibTeX. run_references() gathers the records of a run: four fixed ones, then those model_paper()
 * finds by model name. citation_text() takes that list and writes it twice, through plain_text()
 * and then through bibtex(), which share the author lists but format names, dashes and capitals
 * differently. The records hold only views and spans, so the strings and author arrays they point
 * to have static storage.
 */
#include "tables/citations.hpp"

#include <array>
#include <cctype>
#include <initializer_list>

#include "meltredox/version.hpp"
#include "models/ignoring_case.hpp"

#ifndef MELTREDOX_RELEASE_DATE
#error "MELTREDOX_RELEASE_DATE (YYYY-MM-DD) is set by tables/CMakeLists.txt from CMakeLists.txt"
#endif
#ifndef MELTREDOX_LICENSE
#error "MELTREDOX_LICENSE (an SPDX identifier) is set by tables/CMakeLists.txt"
#endif

namespace meltredox::tables {

namespace {

constexpr std::string_view release_date = MELTREDOX_RELEASE_DATE;

// The author arrays stand at namespace scope because a Reference keeps only a span of them; an
// array local to a function would leave that span dangling. The empty given name here is what
// makes is_organisation() true.
constexpr std::array developers{Author{"The meltredox developers", ""}};
constexpr std::array moretti{Author{"Moretti", "R."}};
constexpr std::array frost{Author{"Frost", "B.R."}};
constexpr std::array liu{Author{"Liu", "Y."}, Author{"Zhang", "Y."}, Author{"Behrens", "H."}};
constexpr std::array kress{Author{"Kress", "V.C."}, Author{"Carmichael", "I.S.E."}};
constexpr std::array borisov{Author{"Borisov", "A."}, Author{"Behrens", "H."},
                             Author{"Holtz", "F."}};
constexpr std::array oneill{Author{"O'Neill", "H.St.C."}, Author{"Berry", "A.J."},
                            Author{"Mallmann", "G."}};
constexpr std::array putirka{Author{"Putirka", "K.D."}};
constexpr std::array lindsley{Author{"Lindsley", "D.H."}};

// The year is the first four characters of the release date, so a date of 2031-04-09 would give
// 2031; this relies on the date beginning with its year.
constexpr Reference software() {
  Reference r{};
  r.key = "meltredox";
  r.kind = ReferenceKind::software;
  r.authors = developers;
  r.year = release_date.substr(0, 4);
  r.title = "meltredox: the iron redox state and oxygen fugacity of hydrous silicate melts";
  r.version = version;
  r.date = release_date;
  r.license = MELTREDOX_LICENSE;
  r.used_for = "this software";
  return r;
}

// Fields that an article has no use for (editors, series, publisher, version, date, license) stay
// empty from the value initialisation, and field() leaves empty values out of a BibTeX entry.
constexpr Reference article(std::string_view key, std::span<const Author> authors,
                            std::string_view year, std::string_view title, std::string_view journal,
                            std::string_view volume, std::string_view pages,
                            std::string_view used_for) {
  Reference r{};
  r.key = key;
  r.kind = ReferenceKind::article;
  r.authors = authors;
  r.year = year;
  r.title = title;
  r.container = journal;
  r.volume = volume;
  r.pages = pages;
  r.used_for = used_for;
  return r;
}

constexpr Reference this_model = article(
    "Moretti2005", moretti, "2005",
    "Polymerisation, basicity, oxidation state and their role in ionic modelling of silicate "
    "melts",
    "Annals of Geophysics", "48", "583–608", "the model of every result");

// Built by a lambda called on the spot, since a chapter needs editors, a series and a publisher,
// which article() does not take; the result is still a compile-time constant.
constexpr Reference frost_buffers = [] {
  Reference r{};
  r.key = "Frost1991";
  r.kind = ReferenceKind::chapter;
  r.authors = frost;
  r.year = "1991";
  r.title = "Introduction to oxygen fugacity and its petrologic importance";
  r.container = "Oxide Minerals: Petrologic and Magnetic Significance";
  r.editors = lindsley;
  r.series = "Reviews in Mineralogy";
  r.volume = "25";
  r.pages = "1–9";
  r.publisher = "Mineralogical Society of America";
  r.used_for = "the QFM and NNO buffers of the DQFM_Frost91 and DNNO_Frost91 columns";
  return r;
}();

constexpr Reference water_solubility =
    article("Liu2005", liu, "2005",
            "Solubility of H2O in rhyolitic melts at low pressures and a new empirical model for "
            "mixed H2O–CO2 solubility in rhyolitic melts",
            "Journal of Volcanology and Geothermal Research", "143", "219–235",
            "the water solubility behind the warning of a melt holding more water");

// Keyed by the names the models' registry gives them (models/redox_models.cpp).
constexpr std::array published = {
    std::pair{std::string_view("KC91"),
              article("KressCarmichael1991", kress, "1991",
                      "The compressibility of silicate liquids containing Fe2O3 and the effect of "
                      "composition, temperature, oxygen fugacity and pressure on their redox "
                      "states",
                      "Contributions to Mineralogy and Petrology", "108", "82–92",
                      "the KC91 columns (Fe3_FeT_KC91, logfO2_KC91, DQFM_Frost91_KC91)")},
    std::pair{std::string_view("Borisov18"),
              article("Borisov2018", borisov, "2018",
                      "Ferric/ferrous ratio in silicate melts: a new model for 1 atm data with "
                      "special emphasis on the effects of melt composition",
                      "Contributions to Mineralogy and Petrology", "173", "98",
                      "the Borisov18 columns (Fe3_FeT_Borisov18, logfO2_Borisov18, "
                      "DQFM_Frost91_Borisov18)")},
    std::pair{std::string_view("ONeill18"),
              article("ONeill2018", oneill, "2018",
                      "The oxidation state of iron in Mid-Ocean Ridge Basaltic (MORB) glasses: "
                      "implications for their petrogenesis and oxygen fugacities",
                      "Earth and Planetary Science Letters", "504", "152–162",
                      "the ONeill18 columns (Fe3_FeT_ONeill18, logfO2_ONeill18, "
                      "DQFM_Frost91_ONeill18)")},
    std::pair{std::string_view("Putirka16"),
              article("Putirka2016", putirka, "2016",
                      "Rates and styles of planetary cooling on Earth, Moon, Mars, and Vesta, "
                      "using new models for oxygen fugacity, ferric-ferrous ratios, olivine-liquid "
                      "Fe-Mg exchange, and mantle potential temperature",
                      "American Mineralogist", "101", "819–840",
                      "the Putirka16 columns (Fe3_FeT_Putirka16, logfO2_Putirka16, "
                      "DQFM_Frost91_Putirka16)")},
};

// Decides how a name is written: an organisation gets no comma and initials in plain text, and
// braces in BibTeX.
bool is_organisation(const Author& author) {
  return author.given.empty();
}

// "Kress, V.C., Carmichael, I.S.E." (every author family name first, as the field's journals
// list them).
std::string plain_authors(std::span<const Author> authors) {
  std::string text;
  for (const Author& author : authors) {
    // The separator goes before each author but the first, told by the text still being empty, so
    // nothing has to be trimmed at the end.
    text += text.empty() ? "" : ", ";
    text += author.family;
    if (!is_organisation(author)) {
      text += ", ";
      text += author.given;
    }
  }
  return text;
}

// Initials as BibTeX reads them: "H.St.C." as "H. St. C.".
std::string spaced_initials(std::string_view given) {
  std::string text;
  for (std::size_t i = 0; i < given.size(); ++i) {
    text += given[i];
    // A space is added only after a full stop that has a character other than a space behind it.
    // In "H.St.C." the first two stops get one and the last does not, and initials that are spaced
    // already come out unchanged.
    if (given[i] == '.' && i + 1 < given.size() && given[i + 1] != ' ') {
      text += ' ';
    }
  }
  return text;
}

// BibTeX separates names with the word "and", not with commas, because the comma already parts
// family name from initials within one name.
std::string bibtex_authors(std::span<const Author> authors) {
  std::string text;
  for (const Author& author : authors) {
    text += text.empty() ? "" : " and ";
    // The braces make BibTeX take the organisation as a single family name; without them "The
    // meltredox developers" would be split into given names and a family name.
    if (is_organisation(author)) {
      text += '{';
      text += author.family;
      text += '}';
    } else {
      text += author.family;
      text += ", ";
      text += spaced_initials(author.given);
    }
  }
  return text;
}

// BibTeX's text: ASCII dashes, and every word after the first that holds a capital kept as
// written (BibTeX styles lower-case titles: Earth, MORB, Fe2O3).
std::string bibtex_text(std::string_view text, bool title) {
  // Works word by word, splitting at single spaces and joining with them again, so the spacing of
  // the text is kept. With `title` false only the dashes are changed: "583–608" becomes
  // "583--608".
  std::string out;
  std::size_t start = 0;
  bool first_word = true;
  // The bound is inclusive so that a text ending in a space yields a last empty word and keeps
  // that space. The loop ends because the last word sets start to size + 1, and an empty text
  // passes through once and gives an empty result.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    end = end == std::string_view::npos ? text.size() : end;
    std::string word;
    for (std::size_t i = start; i < end; ++i) {
      // The en dash is three bytes in UTF-8, so three bytes are compared and two more are skipped
      // beyond the loop's own step. Near the end of the text compare() takes just the bytes that
      // are left, which then do not match.
      if (text.compare(i, 3, "–") == 0) {
        word += "--";
        i += 2;
      } else {
        word += text[i];
      }
    }
    bool capital = false;
    // The first word's initial capital is passed over, since styles keep it anyway, but a capital
    // further into that word still counts. Thus "Rates" as first word stays bare, while "(MORB)"
    // later on becomes "{(MORB)}" and "H2O–CO2" becomes "{H2O--CO2}".
    for (std::size_t i = first_word ? 1 : 0; i < word.size(); ++i) {
      // The cast is needed because isupper() is undefined for negative values, which the bytes of
      // non-ASCII characters have where char is signed.
      capital = capital || std::isupper(static_cast<unsigned char>(word[i])) != 0;
    }
    out += out.empty() && first_word ? "" : " ";
    if (title && capital) {
      out += '{';
      out += word;
      out += '}';
    } else {
      out += word;
    }
    first_word = false;
    start = end + 1;
  }
  return out;
}

// Appends one line of a BibTeX entry, or nothing for an empty value. Each line ends in a comma,
// the last one too, which BibTeX accepts before the closing brace.
void field(std::string& entry, std::string_view name, std::string_view value) {
  if (!value.empty()) {
    entry += "  ";
    entry += name;
    entry += " = {";
    entry += value;
    entry += "},\n";
  }
}

}  // namespace

// Letter case does not matter, so "kc91" finds KC91. The pointer is into the constant table and
// stays valid for the whole run of the program; callers must handle null.
const Reference* model_paper(std::string_view model_name) {
  for (const auto& [name, paper] : published) {
    if (models::equal_ignoring_case(name, model_name)) {
      return &paper;
    }
  }
  return nullptr;
}

// The pointers in `models` must not be null. A model without a record in the table is passed over
// silently, so the list can be shorter than four plus the number of models.
std::vector<Reference> run_references(std::span<const models::RedoxModel* const> models) {
  std::vector<Reference> references{software(), this_model, frost_buffers, water_solubility};
  for (const models::RedoxModel* model : models) {
    if (const Reference* paper = model_paper(model->name)) {
      references.push_back(*paper);
    }
  }
  return references;
}

// Authors, year and title come first for every kind, and the switch adds the ending. An article
// ends as in "Moretti, R., 2005. Polymerisation, ... melts. Annals of Geophysics 48, 583–608."
std::string plain_text(const Reference& r) {
  std::string text = plain_authors(r.authors);
  const auto add = [&text](std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
      text += part;
    }
  };
  add({", ", r.year, ". ", r.title});
  switch (r.kind) {
    case ReferenceKind::software:
      add({", version ", r.version, " (", r.date, "). Software, ", r.license, " licence."});
      break;
    case ReferenceKind::article:
      add({". ", r.container, " ", r.volume, ", ", r.pages, "."});
      break;
    case ReferenceKind::chapter:
      add({". In: "});
      text += plain_authors(r.editors);
      add({" (Ed.), ", r.container, ". ", r.series, " ", r.volume, ", ", r.pages, ". ", r.publisher,
           "."});
      break;
  }
  return text;
}

// Software becomes "misc", as the standard BibTeX styles have no entry type for it.
std::string bibtex(const Reference& r) {
  const std::string_view type = r.kind == ReferenceKind::article   ? "article"
                                : r.kind == ReferenceKind::chapter ? "incollection"
                                                                   : "misc";
  std::string entry;
  entry += '@';
  entry += type;
  entry += '{';
  entry += r.key;
  entry += ",\n";
  field(entry, "author", bibtex_authors(r.authors));
  field(entry, "title", bibtex_text(r.title, true));
  switch (r.kind) {
    case ReferenceKind::software: {
      field(entry, "year", r.year);
      field(entry, "version", r.version);
      // Version, date and licence are repeated in a note because the standard styles print a note
      // but ignore a version field.
      std::string note = "Software, version ";
      note += r.version;
      note += ", released ";
      note += r.date;
      note += ", ";
      note += r.license;
      note += " licence";
      field(entry, "note", note);
      break;
    }
    case ReferenceKind::article:
      field(entry, "journal", r.container);
      field(entry, "year", r.year);
      field(entry, "volume", r.volume);
      field(entry, "pages", bibtex_text(r.pages, false));
      break;
    case ReferenceKind::chapter:
      field(entry, "booktitle", r.container);
      field(entry, "editor", bibtex_authors(r.editors));
      field(entry, "series", r.series);
      field(entry, "volume", r.volume);
      field(entry, "pages", bibtex_text(r.pages, false));
      field(entry, "publisher", r.publisher);
      field(entry, "year", r.year);
      break;
  }
  entry += "}\n";
  return entry;
}

// The reason for each reference appears only in the plain-text half; the BibTeX half keeps the
// same order, so the two can be matched by position.
std::string citation_text(std::span<const Reference> references) {
  std::string text = "Please cite the software and the papers of the models it used:\n\n";
  for (const Reference& reference : references) {
    text += plain_text(reference);
    text += "\n  (";
    text += reference.used_for;
    text += ")\n";
  }
  text += "\nBibTeX:\n\n";
  for (const Reference& reference : references) {
    text += bibtex(reference);
    text += '\n';
  }
  return text;
}

}  // namespace meltredox::tables
