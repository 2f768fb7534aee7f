// The reader of last resort (strtod on the number as from_chars delimits it) against from_chars
// itself, for the standard libraries that have no floating-point from_chars and no fast_float.

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tables/number_text.hpp"
#include "tables/number_text_detail.hpp"

namespace meltredox::tables {
namespace {

#if MELTREDOX_NUMBER_READ_STD
// Reads one text with both readers and requires the same status, the same length read and, for a
// number, the same bits. x and y start out different, so two readers that both report ok without
// storing a value do not pass as equal. After a refusal the values are not compared.
void expect_as_from_chars(const std::string& text) {
  double x = 1;
  double y = 2;
  const char* first = text.data();
  const char* last = first + text.size();
  const NumberParse px = detail::parse_number_std(first, last, x);
  const NumberParse py = detail::parse_number_strtod(first, last, y);
  // A failed ASSERT leaves only this helper; the caller's loop goes on to its next text.
  ASSERT_EQ(px.status, py.status) << text;
  // Compared as distances from first, so a failure prints how many characters each reader took.
  ASSERT_EQ(px.end - first, py.end - first) << text;
  // NaN is left out of the bit comparison, as its sign and payload may differ between readers;
  // below, both only have to give some NaN.
  if (px.status == NumberRead::ok && !std::isnan(x)) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << text;
  }
  if (px.status == NumberRead::ok && std::isnan(x)) {
    ASSERT_TRUE(std::isnan(y)) << text;
  }
}

// Where a reader goes wrong: where the number ends, words, signs, underflow and overflow at both
// ends of the doubles, halfway cases, and digits beyond what a double holds.
TEST(NumberReadStrtod, ReadsWhatFromCharsReadsWhereItReadsIt) {
  // strtod alone would skip the blank of " 1", take the plus of "+1" and read "0x10" as 16.
  // from_chars refuses the first two and reads just the 0 of the third, which is why the number is
  // delimited before strtod sees it. "1e+" likewise is the number 1 with its end after one
  // character.
  for (const char* text : {"0",
                           "-0",
                           "0.5",
                           ".5",
                           "-.5",
                           "5.",
                           "1.5e3",
                           "1.5E-3",
                           "1e",
                           "1e+",
                           "1e-",
                           "1ex",
                           "1.5x",
                           "+1",
                           " 1",
                           "1 ",
                           "",
                           "-",
                           ".",
                           "-.",
                           "e5",
                           ".e5",
                           "0x10",
                           "1,5",
                           "1..5",
                           "--1",
                           "1e+5",
                           "inf",
                           "-inf",
                           "INF",
                           "infinity",
                           "Infinity",
                           "infinit",
                           "infx",
                           "nan",
                           "-nan",
                           "NaN",
                           "nan(abc_1)",
                           "nan(",
                           "nan(a b)",
                           "nanx",
                           "in",
                           "n",
                           "1e-400",
                           "-1e-400",
                           "1e400",
                           "-1e999999999999",
                           "1e-999999999999",
                           "5e-324",
                           "2e-324",
                           "3e-324",
                           "2.4703282292062328e-324",
                           "2.4703282292062327e-324",
                           "4.9406564584124654e-324",
                           "2.2250738585072011e-308",
                           "2.2250738585072014e-308",
                           "1.7976931348623157e308",
                           "1.7976931348623158e308",
                           "1.7976931348623159e308",
                           "9007199254740993",
                           "9007199254740992.5",
                           "0.000000000000000000000000000000000000000000001e-300",
                           "123456789012345678901234567890",
                           "0.1000000000000000055511151231257827021181583404541015625",
                           "0.10000000000000000555111512312578270211815834045410156251"}) {
    expect_as_from_chars(text);
  }
}

TEST(NumberReadStrtod, RandomDoublesAndTextsReadAsFromChars) {
  std::mt19937_64 random(20270103);
  for (int i = 0; i < 20000; ++i) {
    // Random bits spread the values over all exponents. About one pattern in 2048 has every
    // exponent bit set and is an infinity or NaN, which is passed over.
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) {
      continue;
    }
    char text[number_text_size];
    // A digit count of 0 asks for the shortest text. write_number fills the buffer and returns its
    // end before the string is built from the two pointers.
    expect_as_from_chars(std::string(text, write_number(text, value, 0)));
    // The count runs through 1 to max_digits. Rounding to few digits can lift a value near the
    // largest double out of range, and the readers must agree on that too.
    expect_as_from_chars(std::string(text, write_number(text, value, 1 + i % max_digits)));
  }
  // Strings of the characters of numbers in any order.
  const std::string alphabet = "0123456789.eE+-n";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Lengths run from 0 to 11, so an empty text can come up.
    for (std::uint64_t n = random() % 12; n > 0; --n) {
      text += alphabet[random() % alphabet.size()];
    }
    expect_as_from_chars(text);
  }
}

// A program that set a locale with a decimal comma (Python's locale.setlocale) still reads a
// point.
TEST(NumberReadStrtod, TheLocalesDecimalPointChangesNothing) {
  // Called with a null name, setlocale only reports the current locale. The name is copied because
  // later calls may overwrite the storage it points to.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
    // An unknown name returns null and leaves the locale as it was. A locale that loads but writes
    // a point does not count, and the search goes on.
    if (std::setlocale(LC_NUMERIC, name) != nullptr &&
        std::string_view(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  }
  double value = 0;
  const std::string text = "1.25";
  const NumberParse parse = detail::parse_number_strtod(text.data(), text.data() + 4, value);
  // Restored before the checks and the skip, so that later tests in the same process do not run
  // under the changed locale.
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(parse.status, NumberRead::ok);
  // Under a decimal comma plain strtod would stop at the point, with the end after one character
  // and the value 1.
  EXPECT_EQ(parse.end, text.data() + 4);
  EXPECT_EQ(value, 1.25);
  // The skip comes after the checks, so the read is tested under whatever locale was set, while
  // the report says that the comma case did not run.
  if (!comma) {
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  }
}
#endif

}  // namespace
}  // namespace meltredox::tables
