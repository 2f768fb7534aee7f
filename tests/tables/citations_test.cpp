/*
 * Checks which references a run cites and how they are written out. The first test turns a list of
 * model names into a selection, passes it to run_references and compares the keys, order included.
 * The second renders every reference as plain text and as BibTeX, tests rules that hold for all of
 * them, and then compares a few entries with exact text.
 */
#include "tables/citations.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "meltredox/version.hpp"
#include "models/model_selection.hpp"

namespace meltredox::tables {
namespace {

std::vector<std::string> keys_of(const std::vector<Reference>& references) {
  std::vector<std::string> keys;
  for (const Reference& reference : references) {
    keys.emplace_back(reference.key);
  }
  return keys;
}

std::vector<std::string> keys_for(std::string_view models) {
  // An empty list skips the selector and stands for a run with no published models beside the
  // software's own.
  const models::RedoxModelSelection selection =
      models.empty() ? models::RedoxModelSelection{} : models::select_redox_models(models);
  EXPECT_TRUE(selection.ok()) << selection.error;
  return keys_of(run_references(selection.models));
}

// A run names the software and what every run uses, then exactly the models it computed, in
// their order, each once.
TEST(Citations, ARunNamesExactlyThePapersOfItsModels) {
  // The fixed head of every list; the vectors are compared element by element, so its order counts
  // too.
  const std::vector<std::string> always = {"meltredox", "Moretti2005", "Frost1991", "Liu2005"};
  const auto with = [&always](std::vector<std::string> more) {
    std::vector<std::string> keys = always;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  EXPECT_EQ(keys_for(""), always);
  // Names match in any case here, and the papers follow the order of the request.
  EXPECT_EQ(keys_for("Putirka16,kc91"), with({"Putirka2016", "KressCarmichael1991"}));
  EXPECT_EQ(keys_for("ONeill18, ONeill18"), with({"ONeill2018"}));
  EXPECT_EQ(keys_for("all"),
            with({"KressCarmichael1991", "Borisov2018", "ONeill2018", "Putirka2016"}));
  // Every model of the registry has its paper, so no model's columns go uncited.
  for (const models::RedoxModel& model : models::redox_models()) {
    EXPECT_NE(model_paper(model.name), nullptr) << model.name;
  }
  // Cited in every run through the fixed head, so it has no entry among the selectable models'
  // papers.
  EXPECT_EQ(model_paper("Moretti2005"), nullptr);
}

// Plain text as the field's journals print it, BibTeX that BibTeX reads: balanced braces, one
// field a line, ASCII only, unique keys, and this version in the software's entry.
TEST(Citations, PlainTextAndBibtexOfEveryReference) {
  const models::RedoxModelSelection all = models::select_redox_models("all");
  const std::vector<Reference> references = run_references(all.models);
  std::set<std::string> keys;
  for (const Reference& reference : references) {
    // insert reports false in second when the key is already there, which is how a duplicate
    // fails.
    EXPECT_TRUE(keys.insert(std::string(reference.key)).second) << reference.key;
    const std::string plain = plain_text(reference);
    EXPECT_NE(plain.find(std::string(reference.authors.front().family) + ", "), std::string::npos);
    EXPECT_NE(plain.find(std::string(", ") + std::string(reference.year) + ". "), std::string::npos)
        << plain;
    EXPECT_EQ(plain.back(), '.') << plain;
    const std::string entry = bibtex(reference);
    int depth = 0;
    for (const char c : entry) {
      // Where char is signed, a non-ASCII byte is negative and would pass as below 128 without the
      // cast.
      EXPECT_LT(static_cast<unsigned char>(c), 128) << entry;
      depth += c == '{' ? 1 : c == '}' ? -1 : 0;
      // Checked at each character because a final count of 0 is not enough: "}{" also ends at 0
      // but dips to -1.
      EXPECT_GE(depth, 0) << entry;
    }
    EXPECT_EQ(depth, 0) << entry;
    // The last closing brace and its newline must end the entry, with nothing after them.
    EXPECT_EQ(entry.rfind("}\n"), entry.size() - 2) << entry;
    EXPECT_NE(entry.find("  year = {" + std::string(reference.year) + "},\n"), std::string::npos);
  }
  const std::string software = plain_text(references.front());
  EXPECT_NE(software.find("version " + std::string(version)), std::string::npos) << software;
  EXPECT_NE(software.find("MIT licence"), std::string::npos) << software;
  EXPECT_EQ(plain_text(*model_paper("KC91")),
            "Kress, V.C., Carmichael, I.S.E., 1991. The compressibility of silicate liquids "
            "containing Fe2O3 and the effect of composition, temperature, oxygen fugacity and "
            "pressure on their redox states. Contributions to Mineralogy and Petrology 108, "
            "82–92.");
  const std::string oneill = bibtex(*model_paper("ONeill18"));
  EXPECT_NE(oneill.find("author = {O'Neill, H. St. C. and Berry, A. J. and Mallmann, G.},"),
            std::string::npos)
      << oneill;
  // BibTeX styles may lower the case of titles; braces keep these words as written.
  EXPECT_NE(oneill.find("{Mid-Ocean} {Ridge} {Basaltic} {(MORB)} glasses"), std::string::npos)
      << oneill;
  EXPECT_NE(oneill.find("pages = {152--162}"), std::string::npos) << oneill;
}

}  // namespace
}  // namespace meltredox::tables
