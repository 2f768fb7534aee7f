/*
 * Runs the table calculation on small in-memory tables and holds its output to direct library
 * calls, exact messages or a second run. Each test names its columns, has read_layout give them a
 * meaning, fills a Chunk row by row, and passes the resulting ChunkInput to compute_chunk or a
 * ChunkCalculator. The output is read by column first and then by row, with rows in the order they
 * were added. Most numbers are compared for exact equality, so expected values must be formed by
 * the same arithmetic as the tested code.
 */
#include "tables/chunk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "models/frost_1991_buffers.hpp"
#include "models/model_selection.hpp"

namespace meltredox::tables {
namespace {

// NaN never equals itself, so a cell or result expected to be empty has to be checked with
// std::isnan, not EXPECT_EQ.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

// A chunk built row by row from named cells; absent names are NaN (empty cells).
struct Chunk {
  // Must stay declared before columns: members are initialised in declaration order, and columns
  // takes its size from headers once the names have been moved in.
  std::vector<std::string> headers;
  // One vector per header at the same index, each holding exactly rows values.
  std::vector<std::vector<double>> columns;
  std::size_t rows = 0;

  explicit Chunk(std::vector<std::string> names)
      : headers(std::move(names)), columns(headers.size()) {}

  // Walks the headers rather than the cells, so every column grows by one value and the lengths
  // stay equal. A cell whose name is not among the headers is dropped without a message.
  void row(const std::map<std::string, double>& cells) {
    for (std::size_t c = 0; c < headers.size(); ++c) {
      const auto found = cells.find(headers[c]);
      columns[c].push_back(found == cells.end() ? none : found->second);
    }
    ++rows;
  }

  // Needs a layout read from the same headers in the same order, because meaning is looked up by
  // column index. The row count is taken now and the columns go in as raw pointers, which a later
  // push_back may invalidate, so add all rows first.
  ChunkInput input(const TableLayout& layout) const {
    ChunkInput in;
    in.rows = rows;
    for (std::size_t c = 0; c < headers.size(); ++c) {
      if (layout.meaning[c]) {
        in.set(layout.meaning[c]->field, columns[c].data());
      }
    }
    return in;
  }
};

// The order matters beyond the layout: error messages count columns from 1 in this list, so H2O at
// index 12 is reported as "column 13 (H2O)". Inserting or moving a name changes the messages
// expected below.
const std::vector<std::string> headers = {"SiO2", "TiO2",    "Al2O3", "FeOT",   "Fe2O3", "FeO",
                                          "MnO",  "MgO",     "CaO",   "Na2O",   "K2O",   "P2O5",
                                          "H2O",  "Fe3_FeT", "T_K",   "P_kbar", "DNNO",  "DFMQ"};

// Leaves out iron and every redox cell, so that each test chooses the direction by adding them.
// The oxides and water add up to 89.9 wt%, and 10 wt% of iron brings them to 99.9, inside the
// 90-102 range that gives no warning.
std::map<std::string, double> basalt() {
  return {{"SiO2", 50.0}, {"TiO2", 1.5}, {"Al2O3", 15.0},  {"MnO", 0.2},
          {"MgO", 8.0},   {"CaO", 11.0}, {"Na2O", 2.5},    {"K2O", 0.5},
          {"P2O5", 0.2},  {"H2O", 1.0},  {"T_K", 1473.15}, {"P_kbar", 1.0}};
}

// Works on its own copy of cells, and a name present in both takes the value from more. Overriding
// with none therefore empties a cell that basalt() had filled.
std::map<std::string, double> with(std::map<std::string, double> cells,
                                   const std::map<std::string, double>& more) {
  for (const auto& [name, value] : more) {
    cells[name] = value;
  }
  return cells;
}

// The same composition as basalt(), given by position and without iron. The two must be changed
// together, or the exact comparisons with the library fail.
const Melt basalt_melt{50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};

// Counts all columns, text ones too, so the result fits ChunkOutput::numbers only when no text
// column precedes the one sought. A missing name records a failure but still returns 0, and the
// test goes on.
std::size_t column_index(const ChunkCalculator& calculator, const std::string& name) {
  for (std::size_t c = 0; c < calculator.columns().size(); ++c) {
    if (calculator.columns()[c].name == name) {
      return c;
    }
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// The place of a number column among ChunkOutput::numbers, which skips the text columns.
std::size_t number_index(const ChunkCalculator& calculator, const std::string& name) {
  std::size_t k = 0;
  for (const OutputColumn& column : calculator.columns()) {
    if (column.name == name) {
      EXPECT_TRUE(column.is_number()) << name;
      return k;
    }
    // Only number columns advance the place: with columns number, text, number, the third one is
    // found at 1.
    k += column.is_number() ? 1 : 0;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(Chunk, EveryDirectionGivesTheLibrarysBits) {
  const TableLayout layout = read_layout(headers);
  ASSERT_TRUE(layout.ok());
  // Two rows give a buffer offset and ask for the iron split; the other two give the iron state
  // and ask for the oxygen fugacity.
  Chunk chunk(headers);
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}}));
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DFMQ", -1.25}}));
  chunk.row(with(basalt(), {{"Fe2O3", 1.6}, {"FeO", 8.4}}));
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"Fe3_FeT", 0.15}}));
  ChunkCalculator calculator(layout, {});
  ChunkOutput out;
  calculator.compute(chunk.input(layout), out);

  const Conditions at{1473.15, 1.0};
  // In the order of the chunk's rows, since one index i reads both.
  const Result expected[] = {
      iron_split(basalt_melt, 10.0, at, {Buffer::NNO, 0.0}),
      iron_split(basalt_melt, 10.0, at, {Buffer::FMQ, -1.25}),
      oxygen_fugacity(basalt_melt, Iron::split(1.6, 8.4), at),
      oxygen_fugacity(basalt_melt, Iron::ferric_fraction(10.0, 0.15), at),
  };
  const std::size_t fe2o3 = column_index(calculator, "Fe2O3_calc");
  const std::size_t fe3 = column_index(calculator, "Fe3_FeT_calc");
  const std::size_t log_fo2 = column_index(calculator, "logfO2");
  const std::size_t dqfm = column_index(calculator, "DQFM_Frost91");
  const std::size_t k21 = column_index(calculator, "K21");
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out.solver(i), "converged");
    EXPECT_EQ(out.error[i], "");
    EXPECT_EQ(out.warning[i], "");
    EXPECT_EQ(out.numbers[fe2o3][i], expected[i].fe2o3_wt);
    EXPECT_EQ(out.numbers[fe3][i], expected[i].fe3_fet);
    EXPECT_EQ(out.numbers[log_fo2][i], expected[i].log_fo2);
    EXPECT_EQ(out.numbers[k21][i], expected[i].k21);
    // Formed by the same subtraction from the library's own value, so that even the rounding must
    // agree.
    EXPECT_EQ(out.numbers[dqfm][i],
              expected[i].log_fo2 - models::log_fo2_qfm_frost91(1473.15, 1.0));
  }
  // The loop above compares the table with the library, and both would move together if the solver
  // changed. This literal pins the value itself.
  EXPECT_EQ(out.numbers[fe2o3][0], 1.6191609804787046);  // the worked example
}

// Computes one melt twice, in °C with another pressure unit and in K with kbar, and asks for equal
// numbers in every column. As NaN would fail the comparison, it also requires that no number
// column is empty for this row.
TEST(Chunk, UnitsAreConvertedAsDocumented) {
  const std::vector<std::string> kelvin = {"SiO2", "Al2O3", "MgO",    "CaO", "Na2O",
                                           "FeOT", "T_K",   "P_kbar", "DNNO"};
  std::vector<std::string> celsius = kelvin;
  Chunk reference(kelvin);
  // The third value is the pressure in kbar, written as a division or multiplication to round as
  // the conversion should: 1500 bar gives 1.5, 250 MPa gives 2.5 and 0.5 GPa gives 5.
  for (const auto& [unit, value, kbar] :
       std::vector<std::tuple<std::string, double, double>>{{"P_bar", 1500.0, 1500.0 / 1000.0},
                                                            {"P_MPa", 250.0, 250.0 / 100.0},
                                                            {"P_GPa", 0.5, 0.5 * 10.0}}) {
    // Indices 6 and 7 are the places of T_K and P_kbar in the kelvin list; reordering that list
    // would overwrite other columns.
    celsius[6] = "T_C";
    celsius[7] = unit;
    const TableLayout layout = read_layout(celsius);
    ASSERT_TRUE(layout.ok());
    Chunk chunk(celsius);
    const std::map<std::string, double> oxides = {{"SiO2", 50.0}, {"Al2O3", 15.0}, {"MgO", 8.0},
                                                  {"CaO", 11.0},  {"Na2O", 2.5},   {"FeOT", 10.0},
                                                  {"DNNO", 0.5}};
    chunk.row(with(oxides, {{"T_C", 1150.0}, {unit, value}}));
    Chunk same(kelvin);
    same.row(with(oxides, {{"T_K", 1150.0 + 273.15}, {"P_kbar", kbar}}));
    const TableLayout kelvin_layout = read_layout(kelvin);
    const ChunkOutput a = compute_chunk(layout, chunk.input(layout), {});
    const ChunkOutput b = compute_chunk(kelvin_layout, same.input(kelvin_layout), {});
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    for (std::size_t c = 0; c < a.numbers.size(); ++c) {
      EXPECT_EQ(a.numbers[c][0], b.numbers[c][0]) << unit << " column " << c;
    }
    EXPECT_EQ(a.solver(0), "converged");
  }
}

// Each row breaks one rule, and the expected messages stand in the same order. A refused row keeps
// its place in the output, with an empty solver text and NaN in every number column.
TEST(Chunk, RowsAreValidOrSayWhy) {
  const TableLayout layout = read_layout(headers);
  Chunk chunk(headers);
  // A valid offset row with some cells overridden, so the override alone is what makes the row
  // fail.
  const auto split = [](std::map<std::string, double> more) {
    return with(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}}), more);
  };
  chunk.row(split({{"SiO2", -1.0}}));
  chunk.row(split({{"H2O", -0.5}}));
  chunk.row(split({{"P_kbar", -1.0}}));
  chunk.row(split({{"DNNO", 16.0}}));
  chunk.row(split({{"T_K", 0.0}}));
  chunk.row(split({{"T_K", none}}));
  // DNNO is already 0 here, and zero counts as filled: only NaN means an empty cell.
  chunk.row(split({{"DFMQ", 1.0}}));
  // Positive and finite, so it passes the checks on single cells and is caught only by its result,
  // which is why the message names no column number.
  chunk.row(split({{"SiO2", 1e300}}));
  // Without an offset the row is read as asking for the oxygen fugacity, which is why the missing
  // FeO is the error.
  chunk.row(with(basalt(), {{"Fe2O3", 1.6}}));
  chunk.row(with(basalt(), {{"Fe3_FeT", 150.0}, {"FeOT", 10.0}}));
  const std::vector<std::string> expected = {
      "column 1 (SiO2): SiO2 is negative",
      "column 13 (H2O): H2O is negative",
      "column 16 (P_kbar): pressure is negative",
      "column 17 (DNNO): the offset is more than 15 log units from the buffer",
      "column 15 (T_K): the temperature must be above 0 K",
      "column 15 (T_K): the temperature is empty",
      "both DNNO and DFMQ are filled: give one offset",
      "the model's result is not finite for this melt (SiO2 is 1e+300 wt%, above 100)",
      "column 6 (FeO): FeO is empty: the oxygen fugacity needs Fe2O3 and FeO",
      "column 14 (Fe3_FeT): Fe3+/ΣFe must lie above 0 and below 1: a molar fraction, not a "
      "percentage (36 % is 0.36)",
  };
  const ChunkOutput out = compute_chunk(layout, chunk.input(layout), {});
  // Fatal on a mismatch because the loop indexes expected by the output's row count.
  ASSERT_EQ(out.rows, expected.size());
  for (std::size_t i = 0; i < out.rows; ++i) {
    EXPECT_TRUE(out.failed(i)) << i;
    EXPECT_EQ(out.solver(i), "") << i;
    EXPECT_EQ(out.error[i], expected[i]) << i;
    for (const std::vector<double>& column : out.numbers) {
      EXPECT_TRUE(std::isnan(column[i])) << i;
    }
  }
}

// Unlike refused rows, these converge and have no error; only the warning text differs from that
// of an ordinary row.
TEST(Chunk, DoubtfulRowsAreComputedWithAWarning) {
  const TableLayout layout = read_layout(headers);
  Chunk chunk(headers);
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}, {"T_K", 800.0}}));
  // Lowering SiO2 from 50 to 30 takes the total from 99.9 to 79.9 wt%.
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}, {"SiO2", 30.0}}));
  // One cause, two warnings joined by a semicolon: the empty CaO counts as 0, which also lowers
  // the total from 99.9 to 88.9 wt%.
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}, {"CaO", none}}));
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}, {"Fe3_FeT", 0.2}}));
  const ChunkOutput out = compute_chunk(layout, chunk.input(layout), {});
  EXPECT_EQ(out.warning[0], "T = 800 K is below 873 K: typed in °C in a kelvin column?");
  EXPECT_EQ(out.warning[1], "the oxides and water add up to 79.9 wt%, outside 90-102");
  EXPECT_EQ(out.warning[2],
            "the oxides and water add up to 88.9 wt%, outside 90-102; CaO is empty: taken as 0");
  EXPECT_EQ(out.warning[3], "Fe3_FeT is not used: the row's offset decides its oxygen fugacity");
  for (std::size_t i = 0; i < out.rows; ++i) {
    EXPECT_EQ(out.solver(i), "converged");
    EXPECT_EQ(out.error[i], "");
  }
}

TEST(Chunk, PublishedModelsInBothDirections) {
  const TableLayout layout = read_layout(headers);
  Chunk chunk(headers);
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DFMQ", 0.5}}));
  chunk.row(with(basalt(), {{"Fe2O3", 1.6}, {"FeO", 8.4}}));
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"Fe3_FeT", 0.15}}));
  const models::RedoxModelSelection selection = models::select_redox_models("all");
  ChunkCalculator calculator(layout, {1, selection.models});
  ChunkOutput out;
  calculator.compute(chunk.input(layout), out);
  const double t = 1473.15;
  const double p = 1.0;
  // Read back from the output because the models take the absolute fugacity, while the row gives
  // only an offset from the buffer.
  const double log_fo2 = out.numbers[column_index(calculator, "logfO2")][0];
  for (const models::RedoxModel* model : selection.models) {
    const std::string name(model->name);
    const std::size_t fe3 = column_index(calculator, "Fe3_FeT_" + name);
    const std::size_t fo2 = column_index(calculator, "logfO2_" + name);
    const std::size_t dqfm = column_index(calculator, "DQFM_Frost91_" + name);
    // Filled by position, with total iron fourth, between Al2O3 and MnO. The row's 1 wt% of water
    // has no place in it.
    const models::AnhydrousMelt split{50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2};
    EXPECT_EQ(out.numbers[fe3][0], model->ferric_fraction(split, t, p, log_fo2)) << name;
    // Each direction leaves the other's columns empty: an offset row has no model fugacity, and an
    // iron-state row no model ferric fraction.
    EXPECT_TRUE(std::isnan(out.numbers[fo2][0]));
    EXPECT_TRUE(std::isnan(out.numbers[fe3][1]));

    models::AnhydrousMelt measured = split;
    measured.feot = models::total_iron_as_feo(1.6, 8.4);
    // The factor 2 counts the two iron atoms in Fe2O3. Here 0.02004 mol of ferric and 0.11692 mol
    // of ferrous iron give a fraction of about 0.146.
    const double ferric = 1.6 * 2.0 / 159.6882;
    const double ferrous = 8.4 / 71.8444;
    const double fraction = ferric / (ferric + ferrous);
    EXPECT_EQ(out.numbers[fo2][1], model->log_fo2(measured, t, p, fraction)) << name;
    EXPECT_EQ(out.numbers[dqfm][1], out.numbers[fo2][1] - models::log_fo2_qfm_frost91(t, p))
        << name;
    EXPECT_EQ(out.numbers[fo2][2], model->log_fo2(split, t, p, 0.15)) << name;
  }
}

// Rows chosen so that each limit decides: the iron-state rows' fO2 is the one this model
// computes, and their FeO* is formed from Fe2O3 and FeO.
TEST(Chunk, OutsideCalibrationNamesTheModelsWhoseLimitsTheRowExceeds) {
  const TableLayout layout = read_layout(headers);
  // No water and 1 bar, so that neither sets off a limit and the cells added per row decide. The
  // row built from plain basalt() shows the contrast: all five models are named.
  const std::map<std::string, double> dry = with(basalt(), {{"H2O", 0.0}, {"P_kbar", 0.001}});
  Chunk chunk(headers);
  chunk.row(with(dry, {{"FeOT", 10.0}, {"DNNO", 0.0}}));
  chunk.row(with(dry, {{"FeOT", 10.0}, {"DNNO", 3.0}}));
  chunk.row(with(dry, {{"FeOT", 10.0}, {"DFMQ", 0.5}}));
  chunk.row(with(dry, {{"Fe2O3", 1.0}, {"FeO", 9.0}}));
  chunk.row(with(dry, {{"Fe2O3", 6.0}, {"FeO", 4.0}}));        // oxidised: above NNO+2
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DNNO", 0.0}}));  // 1 wt% H2O at 1 kbar
  chunk.row(with(dry, {{"SiO2", 10.0}, {"Al2O3", 0.0}, {"Fe2O3", 10.0}, {"FeO", 60.0}}));
  chunk.row(with(dry, {{"FeOT", 10.0}, {"DNNO", 0.0}, {"T_K", none}}));
  // Names are joined by semicolons, with Moretti2005 first and the selected models after it in
  // their order.
  const std::vector<std::string> with_all = {"",
                                             "Moretti2005",
                                             "",
                                             "",
                                             "Moretti2005",
                                             "Moretti2005;KC91;Borisov18;ONeill18;Putirka16",
                                             "Moretti2005;KC91;Borisov18;ONeill18;Putirka16",
                                             ""};
  // The same rows when no other models are selected: a model that was not computed is not named,
  // even where the row exceeds its limits.
  const std::vector<std::string> alone = {
      "", "Moretti2005", "", "", "Moretti2005", "Moretti2005", "Moretti2005", ""};
  for (const auto& [list, expected] : {std::pair{"all", with_all}, std::pair{"", alone}}) {
    ChunkOptions options;
    options.models = models::select_redox_models(list).models;
    ChunkCalculator calculator(layout, options);
    ChunkOutput out;
    calculator.compute(chunk.input(layout), out);
    EXPECT_EQ(out.outside_calibration, expected) << list;
    // Confirms the premise of row 4, that its iron state really lies more than two log units above
    // NNO.
    EXPECT_GT(out.numbers[number_index(calculator, "DNNO_calc")][4], 2.0);
    // Shows that the last row's empty text comes from failure, not from lying within every limit.
    EXPECT_TRUE(out.failed(7));
  }
}

TEST(Chunk, SpreadIsTheRangeOverTheModelsThisOneIncluded) {
  const TableLayout layout = read_layout(headers);
  Chunk chunk(headers);
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"DFMQ", 0.5}}));
  chunk.row(with(basalt(), {{"Fe2O3", 1.6}, {"FeO", 8.4}}));
  chunk.row(with(basalt(), {{"FeOT", 10.0}, {"Fe3_FeT", 0.15}}));
  // No SiO2 nor Al2O3: Putirka16's Al/(Al + Si) is 0/0, and a spread without it would be narrower.
  chunk.row(with(basalt(), {{"SiO2", 0.0}, {"Al2O3", 0.0}, {"FeOT", 10.0}, {"DNNO", 0.0}}));
  const ChunkOptions options{1, models::select_redox_models("all").models};
  ChunkCalculator calculator(layout, options);
  ChunkOutput out;
  calculator.compute(chunk.input(layout), out);
  // Starts from this model's own value and widens over the selected ones. std::min and std::max
  // keep their first argument when the second is NaN, so a model without a value would be passed
  // over here; row 3 is therefore checked with std::isnan instead.
  const auto range = [&](const std::string& ours, const std::string& prefix, std::size_t row) {
    double low = out.numbers[number_index(calculator, ours)][row];
    double high = low;
    for (const models::RedoxModel* model : options.models) {
      const double value =
          out.numbers[number_index(calculator, prefix + std::string(model->name))][row];
      low = std::min(low, value);
      high = std::max(high, value);
    }
    return high - low;
  };
  const std::vector<double>& fraction = out.numbers[number_index(calculator, "Fe3_FeT_spread")];
  const std::vector<double>& log_fo2 = out.numbers[number_index(calculator, "DFMQ_spread")];
  EXPECT_EQ(fraction[0], range("Fe3_FeT_calc", "Fe3_FeT_", 0));
  EXPECT_GT(fraction[0], 0.01);
  EXPECT_TRUE(std::isnan(log_fo2[0]));  // the row gives the fO2: every model shares it
  for (const std::size_t row : {1, 2}) {
    EXPECT_TRUE(std::isnan(fraction[row]));
    // Compared with the range of logfO2 because the buffer's value depends only on the row's
    // temperature and pressure, so subtracting it shifts all models alike and leaves the range
    // unchanged.
    EXPECT_EQ(log_fo2[row], range("logfO2", "logfO2_", row)) << row;
    EXPECT_GT(log_fo2[row], 0.1) << row;
  }
  EXPECT_TRUE(std::isnan(out.numbers[number_index(calculator, "Fe3_FeT_Putirka16")][3]));
  EXPECT_FALSE(std::isnan(out.numbers[number_index(calculator, "Fe3_FeT_KC91")][3]));
  // One model without a value empties the whole spread, although KC91 has one for this row.
  EXPECT_TRUE(std::isnan(fraction[3]));
}

TEST(Chunk, TheThreadCountChangesNoBit) {
  const TableLayout layout = read_layout(headers);
  Chunk chunk(headers);
  // Mixes the three kinds of row and changes the values from row to row, so results written to the
  // wrong place would show. Some rows also warn: at i = 5000 the water is 5 wt% and the total
  // 102.9, so the comparison of warnings is not just between empty texts.
  for (int i = 0; i < 9000; ++i) {
    const double d = 0.001 * i;
    if (i % 3 == 0) {
      chunk.row(with(basalt(), {{"FeOT", 10.0 + d}, {"DNNO", -2.0 + d / 3}}));
    } else if (i % 3 == 1) {
      chunk.row(with(basalt(), {{"Fe2O3", 1.0 + d}, {"FeO", 8.4}, {"T_K", 1400.0 + d}}));
    } else {
      chunk.row(with(basalt(), {{"FeOT", 9.0}, {"Fe3_FeT", 0.1 + d / 100}, {"H2O", d}}));
    }
  }
  const ChunkOutput one = compute_chunk(layout, chunk.input(layout), {1, {}});
  const ChunkOutput many = compute_chunk(layout, chunk.input(layout), {7, {}});
  for (std::size_t c = 0; c < one.numbers.size(); ++c) {
    for (std::size_t i = 0; i < one.rows; ++i) {
      // Compares bytes because the rows leave some columns NaN, which EXPECT_EQ would call
      // unequal, and because it also tells 0 from -0.
      ASSERT_EQ(std::memcmp(&one.numbers[c][i], &many.numbers[c][i], sizeof(double)), 0);
    }
  }
  EXPECT_EQ(one.warning, many.warning);
  EXPECT_EQ(one.error, many.error);
}

}  // namespace
}  // namespace meltredox::tables
