/*
 * Checks the table of redox models and the parser that turns a typed list of names into a
 * selection. The registry tests pin the order of the entries, the functions each one points to and
 * the lookup by name. The selection tests build on that order, because "all" expands to it. A
 * selection ends either with models and no error or with an error and no models, and both outcomes
 * are compared with literal cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/borisov_2018.hpp"
#include "models/kress_carmichael_1991.hpp"
#include "models/model_selection.hpp"
#include "models/oneill_2018.hpp"
#include "models/putirka_2016.hpp"
#include "models/redox_models.hpp"

namespace meltredox::models {
namespace {

// Copies the names in selection order, so that one vector comparison checks content, order and
// duplicates together.
std::vector<std::string> names(const RedoxModelSelection& selection) {
  std::vector<std::string> out;
  for (const RedoxModel* model : selection.models) {
    out.emplace_back(model->name);
  }
  return out;
}

TEST(Registry, FourModelsEachWithItsOwnFunctions) {
  const auto models = redox_models();
  // Fatal on a wrong size, because the lines below index the table up to 3.
  ASSERT_EQ(models.size(), 4u);
  EXPECT_EQ(models[0].name, "KC91");
  // Comparing addresses catches an entry wired to another model's functions, which its name alone
  // would not reveal.
  EXPECT_EQ(models[0].ferric_fraction, &kc91::ferric_fraction);
  EXPECT_EQ(models[0].log_fo2, &kc91::log_fo2);
  EXPECT_EQ(models[1].name, "Borisov18");
  EXPECT_EQ(models[1].ferric_fraction, &borisov18::ferric_fraction);
  EXPECT_EQ(models[1].log_fo2, &borisov18::log_fo2);
  EXPECT_EQ(models[2].name, "ONeill18");
  EXPECT_EQ(models[2].ferric_fraction, &oneill18::ferric_fraction);
  EXPECT_EQ(models[2].log_fo2, &oneill18::log_fo2);
  EXPECT_EQ(models[3].name, "Putirka16");
  EXPECT_EQ(models[3].ferric_fraction, &putirka16::ferric_fraction);
  EXPECT_EQ(models[3].log_fo2, &putirka16::log_fo2);
  for (const RedoxModel& model : models) {
    // One equality covers both directions: the flag must be set for KC91 and clear for the others.
    EXPECT_EQ(model.has_pressure_term, model.name == "KC91");
    EXPECT_FALSE(model.citation.empty());
  }
}

TEST(Registry, FindsNamesIgnoringCase) {
  // The lookup must return the registry's own entry, not a copy, so pointers are compared.
  EXPECT_EQ(find_redox_model("KC91"), &redox_models()[0]);
  EXPECT_EQ(find_redox_model("kc91"), &redox_models()[0]);
  EXPECT_EQ(find_redox_model("oneill18"), &redox_models()[2]);
  EXPECT_EQ(find_redox_model("PUTIRKA16"), &redox_models()[3]);
  // A prefix of a name is no match, and neither is a spelling with an added apostrophe.
  EXPECT_EQ(find_redox_model("KC9"), nullptr);
  EXPECT_EQ(find_redox_model("O'Neill18"), nullptr);
  EXPECT_EQ(find_redox_model(""), nullptr);
}

TEST(Selection, ListsInTheOrderNamedEachOnce) {
  struct Case {
    std::string list;
    std::vector<std::string> models;
  };
  // A name keeps the place of its first mention: in "ONeill18,all" the third model comes first and
  // "all" adds just the three not yet listed. Blanks and tabs around a name are dropped, and
  // repeats are recognised whatever their case.
  const std::vector<Case> cases = {
      {"all", {"KC91", "Borisov18", "ONeill18", "Putirka16"}},
      {"ALL", {"KC91", "Borisov18", "ONeill18", "Putirka16"}},
      {"Putirka16,kc91", {"Putirka16", "KC91"}},
      {" KC91 , Borisov18\t", {"KC91", "Borisov18"}},
      {"KC91,kc91,KC91", {"KC91"}},
      {"ONeill18,all", {"ONeill18", "KC91", "Borisov18", "Putirka16"}},
  };
  for (const Case& c : cases) {
    const RedoxModelSelection selection = select_redox_models(c.list);
    EXPECT_TRUE(selection.ok()) << c.list << ": " << selection.error;
    EXPECT_EQ(names(selection), c.models) << c.list;
  }
}

TEST(Selection, ErrorsNameTheCulpritAndTheAcceptedNames) {
  const std::string accepted = " (accepted: KC91, Borisov18, ONeill18, Putirka16, all)";
  EXPECT_EQ(accepted_redox_model_names(), "KC91, Borisov18, ONeill18, Putirka16, all");
  struct Case {
    std::string list;
    std::string error;
  };
  // Unknown names are gathered into one message, while an empty item is reported by quoting the
  // whole list. A list that is empty or blank throughout has a message of its own.
  const std::vector<Case> cases = {
      {"KC93", "unknown redox model 'KC93'" + accepted},
      {"KC91,Kress,Borisov", "unknown redox models 'Kress', 'Borisov'" + accepted},
      {"KC91,", "empty redox model name in 'KC91,'" + accepted},
      {"KC91,,Putirka16", "empty redox model name in 'KC91,,Putirka16'" + accepted},
      {"", "no redox model named" + accepted},
      {"  ", "no redox model named" + accepted},
  };
  for (const Case& c : cases) {
    const RedoxModelSelection selection = select_redox_models(c.list);
    EXPECT_FALSE(selection.ok()) << c.list;
    EXPECT_EQ(selection.error, c.error);
    // Even a list that also names a valid model, such as "KC91,", must yield none, so a caller
    // cannot run a partial selection.
    EXPECT_TRUE(selection.models.empty()) << c.list;
  }
}

}  // namespace
}  // namespace meltredox::models
