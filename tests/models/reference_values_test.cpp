// Every model, basis and buffer against reference_models.py, an independent implementation of
// the published equations in Python, run here so the two cannot drift apart.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "models/frost_1991_buffers.hpp"
#include "models/mole_fractions.hpp"
#include "models/redox_models.hpp"

namespace meltredox::models {
namespace {

// Relative to the expected value, so an expected zero, such as the fraction of an absent oxide,
// must be matched exactly.
constexpr double relative_tolerance = 1e-12;

using Fields = std::vector<std::string>;

// Returns one list of words per line the script prints. If the script cannot be started or fails,
// the table is empty, and the row counts checked below report it.
std::vector<Fields> reference_table() {
  const std::string command =
      std::string("'") + MELTREDOX_PYTHON + "' '" + MELTREDOX_REFERENCE_MODELS + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return {};
  }
  std::string output;
  char buffer[4096];
  // Reads to the end of the output before closing; fread returning 0 ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
  }
  // A non-zero exit status discards the output, so rows printed before a failure are not taken for
  // a full table.
  if (::pclose(pipe) != 0) {
    return {};
  }
  std::vector<Fields> table;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Fields fields;
    for (std::string word; words >> word;) {
      fields.push_back(word);
    }
    table.push_back(fields);
  }
  return table;
}

// Rows by their first field, read once for the whole suite.
const std::map<std::string, std::vector<Fields>>& rows() {
  // The static initialiser runs the script on first use only. at(0) throws on a blank line instead
  // of reading past the end of an empty row.
  static const auto by_kind = [] {
    std::map<std::string, std::vector<Fields>> kinds;
    for (const Fields& fields : reference_table()) {
      kinds[fields.at(0)].push_back(fields);
    }
    return kinds;
  }();
  return by_kind;
}

const std::vector<Fields>& rows_of(const std::string& kind) {
  // Static so that the reference returned for an unknown kind stays valid.
  static const std::vector<Fields> none;
  const auto found = rows().find(kind);
  return found == rows().end() ? none : found->second;
}

double number(const std::string& text) {
  // from_chars leaves the value untouched when it cannot parse, so bad text yields NaN, which then
  // fails the comparison too. The end check also rejects trailing characters, as in "1.5x".
  double value = NAN;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// Reads ten consecutive fields, in the member order of AnhydrousMelt, SiO2 first and P2O5 last.
AnhydrousMelt melt_at(const Fields& fields, std::size_t first) {
  return {number(fields.at(first)),     number(fields.at(first + 1)), number(fields.at(first + 2)),
          number(fields.at(first + 3)), number(fields.at(first + 4)), number(fields.at(first + 5)),
          number(fields.at(first + 6)), number(fields.at(first + 7)), number(fields.at(first + 8)),
          number(fields.at(first + 9))};
}

std::string joined(const Fields& fields) {
  std::string line;
  for (const std::string& field : fields) {
    line += field + " ";
  }
  return line;
}

void expect_close(double actual, double expected, const Fields& row) {
  // NaN on either side makes this comparison false, so it counts as a failure.
  EXPECT_LE(std::fabs(actual - expected), relative_tolerance * std::fabs(expected))
      << "C++ " << actual << " against " << expected << " for: " << joined(row);
}

TEST(ReferenceValues, TheScriptPrintsEveryKindOfCase) {
  // The other tests loop over whatever rows exist and would pass with none. These counts prevent
  // that and must change along with the script's cases.
  EXPECT_EQ(rows_of("fractions").size(), 21u);
  EXPECT_EQ(rows_of("buffer").size(), 42u);
  for (const RedoxModel& model : redox_models()) {
    EXPECT_EQ(rows_of(std::string(model.name)).size(), 175u) << model.name;
  }
}

TEST(ReferenceValues, CompositionBases) {
  for (const Fields& row : rows_of("fractions")) {
    // Row layout: kind, basis, ten oxides in fields 2 to 11, then ten expected fractions in fields
    // 12 to 21. The order in which x is filled must match those last columns.
    const AnhydrousMelt melt = melt_at(row, 2);
    std::array<double, 10> x{};
    if (row.at(1) == "cations") {
      const CationFractions c = cation_fractions(melt);
      x = {c.si, c.ti, c.al, c.fe, c.mn, c.mg, c.ca, c.na, c.k, c.p};
    } else {
      const OxideMoleFractions o = row.at(1) == "oxides" ? oxide_mole_fractions(melt)
                                                         : oxide_mole_fractions_without_mno(melt);
      x = {o.sio2, o.tio2, o.al2o3, o.feot, o.mno, o.mgo, o.cao, o.na2o, o.k2o, o.p2o5};
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
      expect_close(x[i], number(row.at(12 + i)), row);
    }
  }
}

TEST(ReferenceValues, EveryModelInBothDirections) {
  for (const RedoxModel& model : redox_models()) {
    for (const Fields& row : rows_of(std::string(model.name))) {
      // Row layout: model, direction, temperature, pressure, the known quantity, ten oxides in
      // fields 5 to 14 and the expected result in field 15. The known quantity is the last
      // argument in both directions.
      const double t = number(row.at(2));
      const double p = number(row.at(3));
      const double known = number(row.at(4));
      const AnhydrousMelt melt = melt_at(row, 5);
      const double expected = number(row.at(15));
      if (row.at(1) == "ferric_fraction") {
        expect_close(model.ferric_fraction(melt, t, p, known), expected, row);
      } else {
        // Stops on an unknown direction, which would otherwise be compared with log_fo2.
        ASSERT_EQ(row.at(1), "log_fo2");
        expect_close(model.log_fo2(melt, t, p, known), expected, row);
      }
    }
  }
}

TEST(ReferenceValues, FrostBuffers) {
  for (const Fields& row : rows_of("buffer")) {
    const double t = number(row.at(2));
    const double p = number(row.at(3));
    // Temperature is in K and pressure in kbar, as the buffer functions take them. A name other
    // than QFM_Frost91 is evaluated as NNO.
    const double value =
        row.at(1) == "QFM_Frost91" ? log_fo2_qfm_frost91(t, p) : log_fo2_nno_frost91(t, p);
    expect_close(value, number(row.at(4)), row);
  }
}

}  // namespace
}  // namespace meltredox::models
