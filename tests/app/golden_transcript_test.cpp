#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/session.hpp"

namespace meltredox::console {
namespace {

std::string golden(const std::string& name) {
  std::ifstream file(std::string(MELTREDOX_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Each session refuses a value, uses every reply form and runs a second cycle that keeps most
// values by empty replies; the input then ends at the next cycle's first prompt.
class GoldenTranscript : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTranscript, MatchesByteForByte) {
  const std::string input = golden(std::string(GetParam()) + ".in");
  const std::string expected = golden(std::string(GetParam()) + ".out");
  for (const std::size_t chunk : {std::size_t{65536}, std::size_t{1}, std::size_t{7}}) {
    const test::Session s = test::run_session(input, chunk);
    EXPECT_EQ(s.out, expected) << "chunk " << chunk;
    EXPECT_EQ(s.err, test::end_of_file_message);
    EXPECT_EQ(s.status, exit_status::end_of_input);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, GoldenTranscript, ::testing::Values("mode1", "mode2", "mode3"));

}  // namespace
}  // namespace meltredox::console
