#include "tables/text_decoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_run.hpp"

namespace meltredox::tables {
namespace {

using testing::read_from;

// The whole input through the reader, read `raw_chunk` bytes at a time from the source and
// `out_chunk` at a time by the caller.
std::string decode(const std::string& bytes, std::size_t raw_chunk, std::size_t out_chunk,
                   TextEncoding& encoding) {
  DecodingReader reader(read_from(bytes, raw_chunk));
  std::string text;
  std::vector<char> buffer(out_chunk);
  for (std::size_t got; (got = reader.read(buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), got);
  }
  encoding = reader.encoding();
  return text;
}

TEST(TextDecoding, ReadsWindows1252AndUtf16AsUtf8WhateverTheReads) {
  struct Case {
    std::string bytes;
    std::string text;
    TextEncoding encoding;
  };
  const std::vector<Case> cases = {
      {"T_C,P\n1,2\n", "T_C,P\n1,2\n", TextEncoding::undecided},
      {"T (\xC2\xB0"
       "C)\n",
       "T (°C)\n", TextEncoding::utf8},
      {"T (\xB0"
       "C)\n",
       "T (°C)\n", TextEncoding::windows_1252},
      // The 0x80-0x9F block, and a byte it leaves undefined (0x9D: the C1 control U+009D).
      {"\x80\x8A\x99\x9D\xFF", "€Š™\xC2\x9Dÿ", TextEncoding::windows_1252},
      // The encoding is the first sequence's: valid UTF-8 first, a later stray byte stays.
      {"caf\xC3\xA9,\xE9", "café,\xE9", TextEncoding::utf8},
      // ... or not: then "Ã©" is what Windows-1252 makes of the same bytes.
      {"caf\xE9,\xC3\xA9", "café,Ã©", TextEncoding::windows_1252},
      // A UTF-8 sequence cut by the end of the input is none.
      {"ab\xE2\x82", "abâ‚", TextEncoding::windows_1252},
      {std::string("\xEF\xBB\xBFSiO2", 7), "\xEF\xBB\xBFSiO2", TextEncoding::utf8},
      {std::string("\xFF\xFES\0i\0\xB0\0\n\0", 10), "Si°\n", TextEncoding::utf16_le},
      {std::string("\xFE\xFF\0S\0i\0\xB0\0\n", 10), "Si°\n", TextEncoding::utf16_be},
      // A pair of surrogates (U+1F600), an unpaired one and a lone last byte: U+FFFD.
      {std::string("\xFF\xFE=\xD8\x00\xDE\x3D\xD8x\0y", 11), "😀\xEF\xBF\xBDx\xEF\xBF\xBD",
       TextEncoding::utf16_le},
  };
  for (const Case& c : cases) {
    for (const std::size_t raw : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      for (const std::size_t out : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 16}) {
        TextEncoding encoding;
        EXPECT_EQ(decode(c.bytes, raw, out, encoding), c.text) << c.text << raw << " " << out;
        EXPECT_EQ(encoding, c.encoding) << c.text;
      }
    }
  }
}

TEST(TextDecoding, AWorkbookIsKnownByItsFirstBytes) {
  EXPECT_EQ(DecodingReader(read_from("PK\x03\x04...")).start(), InputKind::zip_archive);
  EXPECT_EQ(DecodingReader(read_from("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1..")).start(),
            InputKind::ole_compound);
  EXPECT_EQ(DecodingReader(read_from("PK,SiO2\n")).start(), InputKind::text);
  EXPECT_EQ(DecodingReader(read_from("")).start(), InputKind::text);
}

}  // namespace
}  // namespace meltredox::tables
