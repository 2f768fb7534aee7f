/*
 * Checks the two ways of writing a line: plain text, which gets a leading blank and is cut into
 * pieces of 79, and formatted lines, whose fields are laid side by side without a cut. The tests
 * write through one console into a string sink and compare all that arrived.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/console.hpp"
#include "app/memory_stream.hpp"

namespace meltredox::console {
namespace {

class ConsoleLines : public ::testing::Test {
 protected:
  // Output may still sit in the console's buffer, so the sink's text is complete only after a
  // flush.
  std::string written() {
    console_.flush();
    return sink_.text();
  }

  MemorySource source_{""};
  StringSink sink_;
  // Declared last because it is built from the source and the sink; it is also destroyed before
  // them.
  Console console_{source_, sink_};
};

TEST_F(ConsoleLines, BlankLineIsOneBlank) {
  console_.write_blank_line();
  EXPECT_EQ(written(), " \n");
}

TEST_F(ConsoleLines, TextLinesAreCutInto79CharacterPieces) {
  const std::string a79(79, 'a');
  console_.write_text_line("");
  console_.write_text_line(a79);
  console_.write_text_line(a79 + "b");
  console_.write_text_line(a79 + a79 + "cc");
  EXPECT_EQ(written(),
            " \n"  // empty text
            " " +
                a79 +
                "\n"  // 79 fits on one line of 80
                " " +
                a79 +
                "\n b\n"  // 80: the last character alone
                " " +
                a79 + "\n " + a79 + "\n cc\n");  // nothing added on the right
}

TEST_F(ConsoleLines, FormattedLinesAreNeverCut) {
  const std::string text(134, 'x');
  // The text leaves 6 of its 140 columns blank; with the 4 before it that makes 10.
  console_.write_formatted_line({blank_field(4), text_field(140, text)});
  EXPECT_EQ(written(), std::string(10, ' ') + text + "\n");
}

TEST_F(ConsoleLines, FieldsAreWrittenLeftToRight) {
  console_.write_formatted_line({blank_field(4), text_field(12, "Fe2O3 (wt%)"), blank_field(10),
                                 text_field(10, "FeO (wt%)")});
  console_.write_formatted_line({number_field(1.234), blank_field(14), number_field(8.5)});
  // A text whose bytes are not one column each is padded by its columns.
  console_.write_formatted_line({blank_field(2), text_field(8, "\u25B3NNO", 5)});
  // A text wider than its field is written whole.
  console_.write_formatted_line({text_field(2, "wide")});
  // In the third line the padding is 8 - 5 = 3 blanks, by the column count passed in, although the
  // text has 6 bytes in UTF-8.
  EXPECT_EQ(written(),
            "     Fe2O3 (wt%)           FeO (wt%)\n"
            "      1.23                    8.50\n"
            "     \u25B3NNO\n"
            "wide\n");
}

TEST_F(ConsoleLines, OutputLargerThanTheBufferArrivesWhole) {
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string text =
        std::to_string(i) + std::string(static_cast<std::size_t>(i % 150), '-');
    console_.write_text_line(text);
    // A text of 79 characters (i = 226) is one piece, one of 80 (i = 227) is two.
    for (std::size_t at = 0; at == 0 || at < text.size(); at += 79) {
      expected += ' ';
      expected += text.substr(at, 79);
      expected += '\n';
    }
  }
  EXPECT_EQ(written(), expected);
}

}  // namespace
}  // namespace meltredox::console
