// The Monte Carlo columns of a chunk: where they go, what the uncertainty columns mean in each
// unit, and that a row's draws depend on its number in the table alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "models/model_error.hpp"
#include "models/model_selection.hpp"
#include "tables/chunk.hpp"
#include "uncertainty/sample_statistics.hpp"

namespace meltredox::tables {
namespace {

constexpr double none = std::numeric_limits<double>::quiet_NaN();

// A table built row by row from named cells (absent names are empty cells), handed to the
// table layer as a front end hands it: value and uncertainty columns by the layout.
struct Table {
  std::vector<std::string> headers;
  std::vector<std::vector<double>> columns;
  std::size_t rows = 0;
  TableLayout layout;

  explicit Table(std::vector<std::string> names)
      : headers(std::move(names)),
        columns(headers.size()),
        layout(read_layout(headers, {.monte_carlo = true})) {
    EXPECT_TRUE(layout.ok()) << (layout.ok() ? "" : layout.errors.front());
  }

  void row(const std::map<std::string, double>& cells) {
    for (const auto& [name, value] : cells) {
      EXPECT_NE(std::find(headers.begin(), headers.end(), name), headers.end()) << name;
    }
    for (std::size_t c = 0; c < headers.size(); ++c) {
      const auto found = cells.find(headers[c]);
      columns[c].push_back(found == cells.end() ? none : found->second);
    }
    ++rows;
  }

  // Rows [first, first + count) as a chunk.
  ChunkInput input(std::size_t first = 0, std::size_t count = npos) const {
    ChunkInput in;
    in.rows = std::min(count, rows - first);
    in.first_row = first;
    for (const Field field : all_fields) {
      if (layout.has(field)) {
        in.set(field, columns[layout.column_of[index(field)]].data() + first);
      }
      for (const SpreadKind kind : {SpreadKind::absolute, SpreadKind::relative}) {
        if (layout.has_spread(field, kind)) {
          const std::size_t c = layout.spread_of[index(field)][index(kind)].column;
          in.set_spread(field, kind, columns[c].data() + first);
        }
      }
    }
    return in;
  }

  ChunkOutput compute(ChunkOptions options, std::size_t first = 0, std::size_t count = npos) const {
    return compute_chunk(layout, input(first, count), options);
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

ChunkOptions drawn(std::uint32_t draws, std::uint64_t seed = 1) {
  ChunkOptions options;
  options.draws = draws;
  options.seed = seed;
  return options;
}

std::map<std::string, double> basalt(std::map<std::string, double> more = {}) {
  std::map<std::string, double> cells = {
      {"SiO2", 50.0}, {"TiO2", 1.5}, {"Al2O3", 15.0}, {"FeOT", 10.0},   {"MnO", 0.2},
      {"MgO", 8.0},   {"CaO", 11.0}, {"Na2O", 2.5},   {"K2O", 0.5},     {"P2O5", 0.2},
      {"H2O", 1.0},   {"T_C", 1200}, {"P_bar", 1000}, {"Fe3_FeT", 0.15}};
  for (const auto& [name, value] : more) {
    cells[name] = value;
  }
  return cells;
}

const std::vector<std::string> inclusion_headers = {
    "SiO2",    "SiO2_sd", "TiO2",  "TiO2_sd_pct", "Al2O3",      "Al2O3_sd", "FeOT",
    "FeOT_sd", "MnO",     "MgO",   "MgO_sd",      "CaO",        "CaO_sd",   "Na2O",
    "Na2O_sd", "K2O",     "P2O5",  "H2O",         "H2O_sd_pct", "Fe3_FeT",  "Fe3_FeT_sd",
    "T_C",     "T_C_sd",  "P_bar", "P_bar_sd",    "DFMQ",       "DFMQ_sd"};

std::map<std::string, double> errors(std::map<std::string, double> cells) {
  const std::map<std::string, double> sds = {
      {"SiO2_sd", 0.4}, {"TiO2_sd_pct", 5.0}, {"Al2O3_sd", 0.25},   {"FeOT_sd", 0.2},
      {"MgO_sd", 0.15}, {"CaO_sd", 0.2},      {"Na2O_sd", 0.1},     {"H2O_sd_pct", 10.0},
      {"T_C_sd", 20.0}, {"P_bar_sd", 500.0},  {"Fe3_FeT_sd", 0.02}, {"DFMQ_sd", 0.3}};
  cells.insert(sds.begin(), sds.end());
  return cells;
}

std::size_t column_named(const ChunkCalculator& calculator, const std::string& name) {
  const auto& columns = calculator.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].name == name) {
      return c;
    }
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(ChunkMonteCarlo, ColumnsComeAfterTheNumbersAndModelsBeforeTheTexts) {
  const Table table(inclusion_headers);
  ChunkOptions options = drawn(10);
  options.models = models::select_redox_models("KC91").models;
  const ChunkCalculator with(table.layout, options);
  const std::vector<OutputColumn>& columns = with.columns();
  options.draws = 0;
  const ChunkCalculator without(table.layout, options);
  // This model's 43, then, after every earlier column, KC91's seven of each of its two results.
  ASSERT_EQ(columns.size(), without.columns().size() + 43 + 14);
  const std::size_t first = numbers_before_texts(without.columns());
  for (std::size_t c = 0; c < first; ++c) {
    EXPECT_EQ(columns[c].name, without.columns()[c].name);
  }
  EXPECT_EQ(columns[first - 1].name, "DQFM_Frost91_KC91");
  EXPECT_EQ(columns[first].name, "Fe3_FeT_calc_mean");
  EXPECT_EQ(columns[first + 1].name, "Fe3_FeT_calc_sd");
  EXPECT_EQ(columns[first + 6].name, "Fe3_FeT_calc_p97.5");
  EXPECT_EQ(columns[first + 7].name, "Fe2O3_calc_mean");
  EXPECT_EQ(columns[first + 41].name, "logfO2_p97.5");
  EXPECT_EQ(columns[first + 42].name, "mc_failed");
  EXPECT_EQ(columns[first + 43].name, "solver");
  for (std::size_t c = first; c < without.columns().size(); ++c) {
    EXPECT_EQ(columns[c + 43].name, without.columns()[c].name);
  }
  const std::size_t models = without.columns().size() + 43;
  EXPECT_EQ(columns[models].name, "Fe3_FeT_KC91_mean");
  EXPECT_EQ(columns[models + 6].name, "Fe3_FeT_KC91_p97.5");
  EXPECT_EQ(columns[models + 7].name, "logfO2_KC91_mean");
  EXPECT_EQ(columns.back().name, "logfO2_KC91_p97.5");
  EXPECT_EQ(with.number_columns(), without.number_columns() + 43 + 14);
}

TEST(ChunkMonteCarlo, WithoutDrawsNothingChangesAndWithThemTheCentralValuesStay) {
  Table table(inclusion_headers);
  table.row(errors(basalt({{"DFMQ", 0.5}})));
  table.row(errors(basalt()));
  table.row(errors(basalt({{"SiO2", -1.0}})));  // refused as without draws
  const ChunkOutput plain = table.compute({});
  const ChunkOutput mc = table.compute(drawn(200));
  ASSERT_EQ(mc.numbers.size(), plain.numbers.size() + 43);
  for (std::size_t c = 0; c < plain.numbers.size(); ++c) {
    for (std::size_t i = 0; i < table.rows; ++i) {
      EXPECT_TRUE(same_bits(plain.numbers[c][i], mc.numbers[c][i])) << c << " " << i;
    }
  }
  for (std::size_t i = 0; i < table.rows; ++i) {
    EXPECT_EQ(plain.error[i], mc.error[i]);
    EXPECT_EQ(plain.warning[i], mc.warning[i]);
  }
  const std::size_t first = plain.numbers.size();
  EXPECT_EQ(mc.numbers[first + 42][0], 0.0);  // mc_failed
  EXPECT_GT(mc.numbers[first + 1][0], 0.01);  // Fe3_FeT_calc_sd of a split row
  for (std::size_t k = 0; k < 43; ++k) {
    EXPECT_TRUE(std::isnan(mc.numbers[first + k][2])) << k;
  }
}

TEST(ChunkMonteCarlo, WithoutUncertaintyTheStatisticsAreTheValuesBitForBit) {
  Table table(inclusion_headers);
  // Zero and empty uncertainties, and one of an input the row's calculation does not use: every
  // draw of the first row is computed, and each gives the central result.
  std::map<std::string, double> zero =
      basalt({{"SiO2_sd", 0.0}, {"T_C_sd", 0.0}, {"DFMQ", 1.0}, {"Fe3_FeT_sd", 0.02}});
  table.row(zero);
  table.row(basalt());
  table.row(basalt({{"MgO", none}, {"MgO_sd", 0.3}, {"DFMQ", -0.5}}));  // empty MgO: not drawn
  const ChunkOutput out = table.compute(drawn(50));
  const ChunkCalculator calculator(table.layout, drawn(50));
  for (std::size_t i = 0; i < table.rows; ++i) {
    ASSERT_EQ(out.solver(i), "converged") << i;
    for (const std::string_view name : monte_carlo_bases) {
      const std::string base(name);
      const double value = out.numbers[column_named(calculator, base)][i];
      for (const std::string statistic : {"_mean", "_p2.5", "_p16", "_p50", "_p84", "_p97.5"}) {
        EXPECT_TRUE(same_bits(out.numbers[column_named(calculator, base + statistic)][i], value))
            << base + statistic << " row " << i;
      }
      EXPECT_TRUE(same_bits(out.numbers[column_named(calculator, base + "_sd")][i], 0.0)) << base;
    }
    EXPECT_EQ(out.numbers[column_named(calculator, "mc_failed")][i], 0.0);
  }
}

// Every unit of a temperature, pressure or offset uncertainty against the same uncertainty in
// the library's units: the same draws, so the same bits.
TEST(ChunkMonteCarlo, UncertaintiesInTheTablesUnitsAreTheLibrarysAfterConversion) {
  const std::map<std::string, double> melt = {{"SiO2", 50.0}, {"Al2O3", 15.0}, {"MgO", 8.0},
                                              {"CaO", 11.0},  {"Na2O", 2.5},   {"FeOT", 10.0}};
  const auto with = [&](std::map<std::string, double> more) {
    std::map<std::string, double> cells = melt;
    cells.insert(more.begin(), more.end());
    return cells;
  };
  struct Case {
    std::vector<std::string> headers;
    std::map<std::string, double> cells;
    std::vector<std::string> reference_headers;
    std::map<std::string, double> reference;
  };
  const std::vector<std::string> oxides = {"SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT"};
  const auto plus = [&](std::vector<std::string> more) {
    std::vector<std::string> all = oxides;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<Case> cases = {
      // An sd in °C is one in K; a percentage of °C is taken of the Celsius value.
      {plus({"T_C", "T_C_sd", "P_kbar", "DFMQ"}),
       with({{"T_C", 1200}, {"T_C_sd", 15}, {"P_kbar", 1}, {"DFMQ", 0}}),
       plus({"T_K", "T_K_sd", "P_kbar", "DFMQ"}),
       with({{"T_K", 1473.15}, {"T_K_sd", 15}, {"P_kbar", 1}, {"DFMQ", 0}})},
      {plus({"T_C", "T_C_sd_pct", "P_kbar", "DFMQ"}),
       with({{"T_C", 1200}, {"T_C_sd_pct", 1}, {"P_kbar", 1}, {"DFMQ", 0}}),
       plus({"T_K", "T_K_sd", "P_kbar", "DFMQ"}),
       with({{"T_K", 1473.15}, {"T_K_sd", 12}, {"P_kbar", 1}, {"DFMQ", 0}})},
      {plus({"T_K", "T_C_sd_pct", "P_kbar", "DFMQ"}),  // % of °C beside a kelvin column
       with({{"T_K", 1473.15}, {"T_C_sd_pct", 1}, {"P_kbar", 1}, {"DFMQ", 0}}),
       plus({"T_K", "T_K_sd", "P_kbar", "DFMQ"}),
       with({{"T_K", 1473.15},
             {"T_K_sd", std::abs(1473.15 - 273.15) * 1 / 100.0},
             {"P_kbar", 1},
             {"DFMQ", 0}})},
      {plus({"T_C", "T_K_sd_pct", "P_kbar", "DFMQ"}),  // % of K beside a Celsius column
       with({{"T_C", 1200}, {"T_K_sd_pct", 2}, {"P_kbar", 1}, {"DFMQ", 0}}),
       plus({"T_K", "T_K_sd_pct", "P_kbar", "DFMQ"}),
       with({{"T_K", 1473.15}, {"T_K_sd_pct", 2}, {"P_kbar", 1}, {"DFMQ", 0}})},
      // Pressures: an sd in bar, MPa or GPa is divided as the value is; a percentage is one.
      {plus({"T_K", "P_bar", "P_bar_sd", "DFMQ"}),
       with({{"T_K", 1473.15}, {"P_bar", 2000}, {"P_bar_sd", 300}, {"DFMQ", 0}}),
       plus({"T_K", "P_kbar", "P_kbar_sd", "DFMQ"}),
       with({{"T_K", 1473.15}, {"P_kbar", 2}, {"P_kbar_sd", 0.3}, {"DFMQ", 0}})},
      {plus({"T_K", "P_MPa", "P_sd", "DFMQ"}),  // a bare P_sd is in the column's unit
       with({{"T_K", 1473.15}, {"P_MPa", 200}, {"P_sd", 30}, {"DFMQ", 0}}),
       plus({"T_K", "P_kbar", "P_kbar_sd", "DFMQ"}),
       with({{"T_K", 1473.15}, {"P_kbar", 2}, {"P_kbar_sd", 0.3}, {"DFMQ", 0}})},
      {plus({"T_K", "P_GPa", "P_GPa_sd_pct", "DFMQ"}),
       with({{"T_K", 1473.15}, {"P_GPa", 0.2}, {"P_GPa_sd_pct", 15}, {"DFMQ", 0}}),
       plus({"T_K", "P_kbar", "P_kbar_sd_pct", "DFMQ"}),
       with({{"T_K", 1473.15}, {"P_kbar", 2}, {"P_kbar_sd_pct", 15}, {"DFMQ", 0}})},
      // Beside both buffers' columns, a row's offset sd is that of its own buffer's column.
      {plus({"T_K", "P_kbar", "DNNO", "DNNO_sd", "DFMQ", "DFMQ_sd"}),
       with({{"T_K", 1473.15}, {"P_kbar", 1}, {"DFMQ", 0.5}, {"DFMQ_sd", 0.2}, {"DNNO_sd", 9}}),
       plus({"T_K", "P_kbar", "DFMQ", "DFMQ_sd"}),
       with({{"T_K", 1473.15}, {"P_kbar", 1}, {"DFMQ", 0.5}, {"DFMQ_sd", 0.2}})},
  };
  for (const Case& c : cases) {
    Table table(c.headers);
    Table reference(c.reference_headers);
    table.row(c.cells);
    reference.row(c.reference);
    const ChunkOutput a = table.compute(drawn(300, 7));
    const ChunkOutput b = reference.compute(drawn(300, 7));
    ASSERT_EQ(a.error[0], "") << c.headers[7];
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    const std::size_t first = a.numbers.size() - 43;
    EXPECT_GT(a.numbers[first + 1][0], 0.0) << c.headers[7];  // the draws vary
    for (std::size_t k = first; k < a.numbers.size(); ++k) {
      EXPECT_TRUE(same_bits(a.numbers[k][0], b.numbers[k][0]))
          << c.headers[6] << " " << c.headers[7] << " column " << k;
    }
  }
}

TEST(ChunkMonteCarlo, ARefusedUncertaintyIsARowErrorNamingItsColumns) {
  Table table({"SiO2", "SiO2_sd", "SiO2_sd_pct", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_C",
               "T_C_sd", "T_C_sd_pct", "P_kbar", "DNNO", "DNNO_sd", "DFMQ", "DFMQ_sd_pct"});
  const std::map<std::string, double> melt = {{"SiO2", 50.0}, {"Al2O3", 15.0}, {"MgO", 8.0},
                                              {"CaO", 11.0},  {"Na2O", 2.5},   {"FeOT", 10.0},
                                              {"T_C", 1200},  {"P_kbar", 1}};
  const auto row = [&](std::map<std::string, double> more) {
    std::map<std::string, double> cells = melt;
    cells.insert(more.begin(), more.end());
    table.row(cells);
  };
  row({{"SiO2_sd", 0.5}, {"SiO2_sd_pct", 1}, {"DNNO", 0}});
  row({{"SiO2_sd", -0.5}, {"SiO2_sd_pct", 0}, {"DNNO", 0}});
  row({{"T_C_sd", 10}, {"T_C_sd_pct", 1}, {"DNNO", 0}});  // both, after the °C conversion
  row({{"T_C_sd_pct", -1}, {"DNNO", 0}});
  row({{"T_C_sd_pct", 1e308}, {"DNNO", 0}});
  row({{"DFMQ", 0.5}, {"DFMQ_sd_pct", std::numeric_limits<double>::infinity()}});
  row({{"DNNO", 0.5}, {"DNNO_sd", 0.1}, {"DFMQ_sd_pct", -5}});  // not this row's buffer
  const std::vector<std::string> expected = {
      "column 2 (SiO2_sd) and column 3 (SiO2_sd_pct): the uncertainty of SiO2 is given both as "
      "an absolute and as a relative one: keep one",
      "column 2 (SiO2_sd): the uncertainty of SiO2 is negative",
      "column 10 (T_C_sd) and column 11 (T_C_sd_pct): the uncertainty of T is given both as an "
      "absolute and as a relative one: keep one",
      "column 11 (T_C_sd_pct): the uncertainty of T is negative",
      "column 11 (T_C_sd_pct): the uncertainty of T is not finite",
      "column 16 (DFMQ_sd_pct): the uncertainty of DFMQ is not finite",
      "",
  };
  const ChunkOutput out = table.compute(drawn(20));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(out.error[i], expected[i]) << i;
    EXPECT_EQ(out.failed(i), !expected[i].empty()) << i;
    // Dry at 1 kbar: outside this model's measured domain, unless refused.
    EXPECT_EQ(out.outside_calibration[i], out.failed(i) ? "" : "Moretti2005") << i;
    if (out.failed(i)) {
      for (const std::vector<double>& column : out.numbers) {
        EXPECT_TRUE(std::isnan(column[i])) << i;
      }
    }
  }
}

TEST(ChunkMonteCarlo, ARowsDrawsDependOnItsNumberInTheTableAloneNotOnTheChunking) {
  Table table(inclusion_headers);
  for (int i = 0; i < 11; ++i) {
    table.row(errors(basalt({{"SiO2", 48.0 + i}, {"DFMQ", i % 3 == 0 ? 0.25 * i : none}})));
  }
  const ChunkOutput whole = table.compute(drawn(64, 3));
  for (const std::size_t size : {1, 4, 7}) {
    for (std::size_t first = 0; first < table.rows; first += size) {
      ChunkOptions options = drawn(64, 3);
      options.threads = 3;
      const ChunkOutput part = table.compute(options, first, size);
      for (std::size_t c = 0; c < whole.numbers.size(); ++c) {
        for (std::size_t i = 0; i < part.rows; ++i) {
          ASSERT_TRUE(same_bits(part.numbers[c][i], whole.numbers[c][first + i]))
              << "chunks of " << size << ", row " << first + i << ", column " << c;
        }
      }
    }
  }
  // The same row elsewhere in the table is drawn otherwise; another seed too.
  ChunkInput moved = table.input(1, 3);
  moved.first_row = 0;
  const std::size_t sd = whole.numbers.size() - 43 + 1;
  EXPECT_NE(compute_chunk(table.layout, moved, drawn(64, 3)).numbers[sd][0], whole.numbers[sd][1]);
  EXPECT_NE(table.compute(drawn(64, 4)).numbers[sd][1], whole.numbers[sd][1]);
}

TEST(ChunkMonteCarlo, TheDrawsOfOneRowAreThoseItsStatisticsSummarise) {
  Table table(inclusion_headers);
  table.row(errors(basalt({{"DFMQ", 1.0}})));
  table.row(errors(basalt()));
  table.row(errors(basalt({{"SiO2_sd", -1.0}})));
  ChunkCalculator calculator(table.layout, drawn(500, 11));
  ChunkOutput out;
  calculator.compute(table.input(), out);
  for (const std::size_t row : {0, 1}) {
    ChunkOutput drawn_out;
    const uncertainty::RowDraws draws = calculator.draw_row(table.input(), row, drawn_out);
    ASSERT_EQ(draws.status.size(), 500U);
    EXPECT_EQ(drawn_out.error[row], "");
    for (std::size_t o = 0; o < uncertainty::output_count; ++o) {
      std::vector<double> values;
      for (const double x : draws.outputs[o]) {
        if (!std::isnan(x)) {
          values.push_back(x);
        }
      }
      std::array<double, 5> p{};
      uncertainty::percentiles(values, uncertainty::percentile_levels, p);
      const std::string base(monte_carlo_bases[o]);
      EXPECT_EQ(p[2], out.numbers[column_named(calculator, base + "_p50")][row]) << base;
      EXPECT_EQ(p[4], out.numbers[column_named(calculator, base + "_p97.5")][row]) << base;
    }
    // The inputs in the library's units: the temperature in K around 1473.15.
    const auto& t = draws.inputs[static_cast<std::size_t>(uncertainty::Input::temperature)];
    EXPECT_NEAR(std::accumulate(t.begin(), t.end(), 0.0) / 500, 1473.15, 5);
  }
  ChunkOutput refused;
  EXPECT_TRUE(calculator.draw_row(table.input(), 2, refused).status.empty());
  EXPECT_EQ(refused.error[2], "column 2 (SiO2_sd): the uncertainty of SiO2 is negative");
}

// Each model's own error in the draws.

// The number column (ChunkOutput::numbers' index) of a column's name.
std::size_t number_named(const ChunkCalculator& calculator, const std::string& name) {
  std::size_t number = 0;
  for (const OutputColumn& column : calculator.columns()) {
    if (column.name == name) {
      return number;
    }
    number += column.is_number() ? 1 : 0;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

ChunkOptions with_model_error(std::uint32_t draws, std::string_view models = {}) {
  ChunkOptions options = drawn(draws);
  options.model_error = true;
  if (!models.empty()) {
    options.models = models::select_redox_models(models).models;
  }
  return options;
}

// Without any uncertainty column the draws are the model's own error alone: a fugacity row's
// log fO2 moves by 4 r (the fourth root of fO2 in the redox relation), its iron not at all; a
// split row's Fe3+/ΣFe moves, its fO2 not at all. With the error off, every draw is the row.
TEST(ModelErrorDraws, WithoutUncertaintiesTheDrawsAreTheModelsOwnError) {
  Table table({"SiO2", "TiO2", "Al2O3", "FeOT", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O",
               "Fe3_FeT", "T_C", "P_bar", "DFMQ"});
  table.row(basalt({{"H2O", 0.0}, {"P_bar", 1.0}}));                 // the fugacity of its iron
  table.row(basalt({{"H2O", 0.0}, {"P_bar", 1.0}, {"DFMQ", 0.5}}));  // its iron at an offset
  const ChunkCalculator calculator(table.layout, with_model_error(20000));
  const ChunkOutput on = table.compute(with_model_error(20000));
  const ChunkOutput off = table.compute(drawn(20000));
  const auto at = [&](const ChunkOutput& out, const std::string& name, std::size_t row) {
    return out.numbers[number_named(calculator, name)][row];
  };
  // Off: the row itself.
  EXPECT_EQ(at(off, "DFMQ_calc_sd", 0), 0.0);
  EXPECT_EQ(at(off, "Fe3_FeT_calc_sd", 1), 0.0);
  // On: the fugacity row's log fO2 spreads by four times the model's error, its iron stays.
  EXPECT_EQ(at(on, "Fe3_FeT_calc_sd", 0), 0.0);
  EXPECT_EQ(at(on, "Fe2O3_calc_sd", 0), 0.0);
  EXPECT_GT(at(on, "DFMQ_calc_sd", 0), 0.8);
  EXPECT_NEAR(at(on, "DFMQ_calc_sd", 0), at(on, "logfO2_sd", 0), 1e-12);
  // The split row's iron spreads, its fO2 stays; FeO and Fe2O3 keep their sum, so one's low
  // percentile goes with the other's high one.
  EXPECT_GT(at(on, "Fe3_FeT_calc_sd", 1), 0.02);
  EXPECT_EQ(at(on, "DFMQ_calc_sd", 1), 0.0);
  EXPECT_NEAR(at(on, "Fe2O3_calc_p16", 1) + at(on, "FeO_calc_p84", 1), 10.0, 1e-9);
  EXPECT_NEAR(at(on, "Fe2O3_calc_p50", 1) + at(on, "FeO_calc_p50", 1), 10.0, 1e-9);
  // The draws' percentiles are the stored quantiles of the row's domain, shifted: 16 % of the
  // truths lie below the model's value minus its error's 84th percentile, and so on.
  const bool inside = on.outside_calibration[0].find("Moretti2005") == std::string::npos;
  const models::ModelErrorDomain& domain =
      *models::model_error_domain(*models::find_model_error("Moretti2005"), inside,
                                  at(on, "DNNO_calc", 0))
           .domain;
  const models::ModelErrorQuantiles q = models::model_error_quantiles(domain);
  EXPECT_NEAR(at(on, "logfO2_p16", 0), at(on, "logfO2", 0) + 4 * q.p16, 0.05);
  EXPECT_NEAR(at(on, "logfO2_p84", 0), at(on, "logfO2", 0) + 4 * q.p84, 0.05);
  EXPECT_EQ(on.warning[0], off.warning[0]);
}

// The analytical draws of every input are the same with the error on: its streams are its own.
TEST(ModelErrorDraws, TheInputsDrawsAreTheSameWithTheErrorOn) {
  Table table(inclusion_headers);
  table.row(errors(basalt({{"DFMQ", 0.5}})));
  table.row(errors(basalt()));
  ChunkCalculator off(table.layout, drawn(300));
  ChunkCalculator on(table.layout, with_model_error(300, "all"));
  for (std::size_t row = 0; row < table.rows; ++row) {
    ChunkOutput a;
    ChunkOutput b;
    const uncertainty::RowDraws plain = off.draw_row(table.input(), row, a);
    const uncertainty::RowDraws with = on.draw_row(table.input(), row, b);
    ASSERT_EQ(plain.status.size(), 300u);
    for (std::size_t q = 0; q < plain.inputs.size(); ++q) {
      ASSERT_EQ(plain.inputs[q].size(), with.inputs[q].size());
      for (std::size_t d = 0; d < plain.inputs[q].size(); ++d) {
        EXPECT_TRUE(same_bits(plain.inputs[q][d], with.inputs[q][d])) << q << " " << d;
      }
    }
    EXPECT_TRUE(plain.own_error.empty());
    EXPECT_EQ(with.own_error.size(), 300u);
    EXPECT_EQ(with.model_outputs[3].size(), 300u);  // Putirka16, the fourth
  }
}

// A published model's draws are its own: the same whichever other models are set beside it,
// and without errors and uncertainties its statistics are its central value.
TEST(ModelErrorDraws, EachPublishedModelHasItsOwnStatistics) {
  Table table(inclusion_headers);
  table.row(errors(basalt({{"DFMQ", 0.5}})));
  table.row(errors(basalt()));
  const ChunkCalculator one(table.layout, with_model_error(500, "KC91"));
  const ChunkCalculator all(table.layout, with_model_error(500, "ONeill18,KC91"));
  const ChunkOutput a = table.compute(with_model_error(500, "KC91"));
  const ChunkOutput b = table.compute(with_model_error(500, "ONeill18,KC91"));
  for (const std::string name : {"Fe3_FeT_KC91_mean", "Fe3_FeT_KC91_p16", "logfO2_KC91_sd"}) {
    for (std::size_t row = 0; row < table.rows; ++row) {
      EXPECT_TRUE(same_bits(a.numbers[number_named(one, name)][row],
                            b.numbers[number_named(all, name)][row]))
          << name << " " << row;
    }
  }
  // The split row has Fe3+/ΣFe statistics only, the fugacity row log fO2 ones only.
  EXPECT_FALSE(std::isnan(a.numbers[number_named(one, "Fe3_FeT_KC91_p50")][0]));
  EXPECT_TRUE(std::isnan(a.numbers[number_named(one, "logfO2_KC91_p50")][0]));
  EXPECT_TRUE(std::isnan(a.numbers[number_named(one, "Fe3_FeT_KC91_p50")][1]));
  EXPECT_FALSE(std::isnan(a.numbers[number_named(one, "logfO2_KC91_p50")][1]));

  Table plain({"SiO2", "TiO2", "Al2O3", "FeOT", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O",
               "Fe3_FeT", "T_C", "P_bar", "DFMQ"});
  plain.row(basalt({{"DFMQ", 0.5}}));
  ChunkOptions fixed = drawn(50);
  fixed.models = models::select_redox_models("KC91").models;
  const ChunkCalculator calculator(plain.layout, fixed);
  const ChunkOutput out = plain.compute(fixed);
  const double central = out.numbers[number_named(calculator, "Fe3_FeT_KC91")][0];
  EXPECT_EQ(out.numbers[number_named(calculator, "Fe3_FeT_KC91_mean")][0], central);
  EXPECT_EQ(out.numbers[number_named(calculator, "Fe3_FeT_KC91_p97.5")][0], central);
  EXPECT_EQ(out.numbers[number_named(calculator, "Fe3_FeT_KC91_sd")][0], 0.0);
}

// A row whose own domain has too few experiments takes a wider one, and its warning says so.
TEST(ModelErrorDraws, AWiderDomainIsNamedInTheWarning) {
  Table table(inclusion_headers);
  table.row(errors(basalt()));
  const ChunkOutput out = table.compute(with_model_error(10, "all"));
  EXPECT_NE(out.warning[0].find("model error drawn from a wider domain, too few experiments in "
                                "the row's own: Borisov18 (outside its calibration, every DNNO)"),
            std::string::npos)
      << out.warning[0];
  const ChunkOutput off = table.compute(drawn(10));
  EXPECT_EQ(off.warning[0].find("model error"), std::string::npos) << off.warning[0];
}

}  // namespace
}  // namespace meltredox::tables
