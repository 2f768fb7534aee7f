/*
 * Rebuilds the calculator's whole opening text piece by piece and compares it, character for
 * character, with what a session writes when its input is empty. With nothing to read, the session
 * gets no further than the first menu prompt, so the banner plus one prompt is the entire output.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/session.hpp"

namespace meltredox::console {
namespace {

// The banner and the first prompt, assembled here from the pieces the calculator is described
// by, not from its own tables.
std::string expected_banner() {
  // One leading blank and 79 hyphens fill a line of 80 columns.
  const std::string hyphens = " " + std::string(79, '-') + "\n";
  const std::string indent = " " + std::string(17, ' ');
  const std::string order = "  Please input the variables as follows: \n";
  const std::string reference =
      "Moretti, R., 2005. Polymerisation, basicity, oxidation state and their role in ionic "
      "modelling of silicate melts. Annals of Geophysics. 48, 583-608";
  // The reference is cut at 79 below, which leaves 68 characters for its second line; with fewer
  // than 79 characters substr(79) would throw. This has to be an EXPECT, since ASSERT does not
  // compile in a function that returns a value.
  EXPECT_EQ(reference.size(), 147U);
  std::string b;
  b += " \n";
  // This line has no leading blank, unlike the others, and is not cut although it is longer than
  // 79 characters.
  b += "This program can calculate Iron Oxidation State and Oxygen Fugacity according to the "
       "method of Moretti (2005)\n";
  b += hyphens;
  b += " Reference:\n";
  b += " \n";
  b += " ";
  b += reference.substr(0, 79);
  b += "\n ";
  b += reference.substr(79);
  b += "\n";
  b += " \n \n";
  b += hyphens;
  b += "  Note: If number=1, then calculate Fe oxidation state at given oxygen fugacity relative "
       "to NNO buffer\n";
  b += " \n" + order;
  b += indent + "a. Temperature (K) and pressure (kbar)\n";
  b += indent + "b. Oxygen fugacity relative to NNO\n";
  b += indent + "c. Total H2O (wt%) in the system\n";
  b += indent + "d. Silicate melt composition\n";
  b += hyphens;
  b += "  If number=2, then calculate Fe oxidation state at given oxygen fugacity relative to FMQ "
       "buffer\n";
  b += " \n" + order;
  b += indent + "a. Temperature (K) and pressure (kbar)\n";
  b += indent + "b. Oxygen fugacity relative to FMQ\n";
  b += indent + "c. Total H2O (wt%) in the system\n";
  b += indent + "d. Silicate melt composition\n";
  b += hyphens;
  b += "  If number=3, then calculate oxygen fugacity relative to NNO and FMQ buffer\n";
  b += " \n" + order;
  b += indent + "a. Temperature (K) and pressure (kbar)\n";
  b += indent + "b. Total H2O (wt%) in the system\n";
  b += indent + "c. Fe oxidation state\n";
  b += indent + "d. Silicate melt composition\n";
  b += hyphens;
  return b;
}

TEST(Banner, IsWrittenOnceBeforeTheFirstPrompt) {
  const test::Session s = test::run_session("");
  EXPECT_EQ(s.out, expected_banner() + " Please input number:\n");
  EXPECT_EQ(s.status, exit_status::end_of_input);
  // As described: the first piece of the reference ends with the blank after "their role in".
  EXPECT_NE(s.out.find(" their role in \n ionic modelling"), std::string::npos);
}

}  // namespace
}  // namespace meltredox::console
