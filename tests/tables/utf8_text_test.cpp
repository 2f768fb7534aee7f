// Ill-formed UTF-8 in a table found to be UTF-8: one rule for everything the engine writes and
// says, so that the batch program's output is UTF-8 and a front end that decodes the table first
// (Python's "replace", the browsers' TextDecoder) shows the same text.

#include "tables/utf8_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_run.hpp"

namespace meltredox::tables {
namespace {

using testing::records_of;
using testing::run_table;

const std::string fffd = "\xEF\xBF\xBD";

// Each case as CPython's bytes.decode("utf-8", "replace") gives it (the browsers' TextDecoder
// gives the same): one U+FFFD for each maximal subpart of an ill-formed sequence.
TEST(Utf8Text, EachMaximalSubpartBecomesOneReplacementCharacter) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain ASCII and \xC2\xB0"
       "C",
       "plain ASCII and \xC2\xB0"
       "C"},
      {"\xFF", fffd},
      {"\xE2\x82"
       "A",
       fffd + "A"},                                     // a sequence cut short: one
      {"\xF0\x80\x80", fffd + fffd + fffd},             // overlong: each byte
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xC0\xAF", fffd + fffd},                        // an overlong slash
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"ab\xF0\x9F\x98", "ab" + fffd},                  // cut short at the end
      {"\x80\x80", fffd + fffd},                        // continuation bytes alone
      {"\xF1\x80\x80\xE2\x82\xAC", fffd + "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(well_formed(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(well_formed(c.text), c.text) << c.bytes;  // once replaced, it stays
    EXPECT_EQ(ill_formed_at(c.bytes) == std::string::npos, c.bytes == c.text) << c.bytes;
  }
}

// A table that is UTF-8 from its header on (°C) with stray bytes in a number cell, which its
// row's error quotes, and in a sample name, which passes through.
TEST(Utf8Text, AStrayByteInACellIsReplacedInTheOutputAndTheErrorAsADecodedCellWouldBe) {
  const std::string header =
      "sample,SiO2,Al2O3,MgO,CaO,Na2O,FeOT,T (\xC2\xB0"
      "C),P_kbar,DNNO\n";
  // 38 bytes of digits, then a byte that is no UTF-8, where the shown text is cut.
  const std::string digits(38, '5');
  const std::string raw = header +
                          "glass \xFF"
                          "1," +
                          digits + "\xE9\x31\x32," + "15,8,11,2.5,10,1200,1,0\n";
  const std::string decoded =
      header + "glass " + fffd + "1," + digits + fffd + "12," + "15,8,11,2.5,10,1200,1,0\n";
  const testing::TableRun from_bytes = run_table(raw);
  const testing::TableRun from_text = run_table(decoded);
  EXPECT_EQ(ill_formed_at(from_bytes.output), std::string::npos);
  EXPECT_EQ(from_bytes.output, from_text.output);
  ASSERT_EQ(from_bytes.row_errors.size(), 1U);
  EXPECT_EQ(from_bytes.row_errors, from_text.row_errors);
  // The first 40 bytes of the replaced cell, cut before the character that would cross them.
  EXPECT_EQ(from_bytes.row_errors[0].second,
            "column 2 (SiO2): \"" + digits + "...\" is not a number");
  const auto records = records_of(from_bytes.output);
  EXPECT_EQ(records.at(1).at(0), "glass " + fffd + "1");
}

}  // namespace
}  // namespace meltredox::tables
