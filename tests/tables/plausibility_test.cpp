// Rows that are computed but doubtful, the Python tools' conventions, and the fugacities an
// input may give, through the table engine every front end runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "model/buffers.hpp"
#include "models/frost_1991_buffers.hpp"
#include "models/h2o_solubility_liu_2005.hpp"
#include "table_run.hpp"
#include "tables/chunk.hpp"
#include "tables/column_run.hpp"
#include "tables/number_text.hpp"

namespace meltredox::tables {
namespace {

using testing::records_of;
using testing::run_table;

// One output table as rows of named cells.
struct Results {
  std::vector<std::map<std::string, std::string>> rows;
  testing::TableRun run;

  const std::string& at(std::size_t row, const std::string& column) const {
    const auto found = rows.at(row).find(column);
    if (found == rows.at(row).end()) {
      ADD_FAILURE() << "no column " << column;
      static const std::string none;
      return none;
    }
    return found->second;
  }
};

Results compute(const std::string& csv, CsvTableOptions options = {}) {
  Results results;
  results.run = run_table(csv, std::move(options));
  const auto records = records_of(results.run.output);
  for (std::size_t r = 1; r < records.size(); ++r) {
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < records[0].size(); ++c) {
      row[records[0][c]] = records[r][c];
    }
    results.rows.push_back(std::move(row));
  }
  return results;
}

double number(const std::string& text) {
  return std::stod(text);
}

const std::string basalt = "50,1.5,15,0.2,8,11,2.5,0.5,0.2";  // SiO2 TiO2 Al2O3 MnO ... P2O5
const std::string oxides = "SiO2,TiO2,Al2O3,MnO,MgO,CaO,Na2O,K2O,P2O5";

TEST(Plausibility, PressureAboveTheModelsRangeSaysWhichUnitWouldFit) {
  struct Case {
    std::string header;
    std::string value;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"P_kbar", "1", ""},
      {"P_kbar", "30", ""},
      {"P_kbar", "2000",
       "P = 2000 kbar is above the model's range (up to 30 kbar): typed in MPa or bar?"},
      {"P_MPa", "5000", "P = 5000 MPa is above the model's range (up to 30 kbar): typed in bar?"},
      {"P_bar", "50000", "P = 50000 bar is above the model's range (up to 30 kbar)"},
      {"P_GPa", "4",
       "P = 4 GPa is above the model's range (up to 30 kbar): typed in kbar, MPa or bar?"},
  };
  for (const Case& c : cases) {
    const Results out = compute(oxides + ",FeOT,H2O,T_C," + c.header + ",DFMQ\n" + basalt +
                                ",10,0,1200," + c.value + ",0\n");
    EXPECT_EQ(out.at(0, "solver"), "converged") << c.value;
    EXPECT_EQ(out.at(0, "warning"), c.warning) << c.header << " " << c.value;
  }
  // Where the arithmetic gives out, the refusal names the likely cause.
  const Results out =
      compute(oxides + ",FeOT,H2O,T_C,P_kbar,DFMQ\n" + basalt + ",10,0,1200,5000,0\n");
  EXPECT_EQ(out.at(0, "error"),
            "the model's result is not finite for this melt (P = 5000 kbar is above the model's "
            "range (up to 30 kbar): typed in bar?)");
}

TEST(Plausibility, TemperatureAboveTheHottestCalibrationAndAboveAnyMelt) {
  struct Case {
    std::string header;
    std::string value;
    std::string warning;
    std::string error;
  };
  const std::string hot = " is above 2200 K, the hottest calibration of the models";
  const std::string melt =
      " is above 5000 K, which no silicate melt reaches: a date, a time stamp "
      "or another column's number?";
  const std::vector<Case> cases = {
      {"T_C", "1200", "", ""},
      {"T_K", "2200", "", ""},
      {"T_K", "2500", "T = 2500 K" + hot, ""},
      // Kelvin typed under a Celsius header: the number would be a melt's temperature as K.
      {"T_C", "2000", "T = 2000 °C (2273.15 K)" + hot + ": typed in K under a °C header?", ""},
      {"T_C", "2500", "T = 2500 °C (2773.15 K)" + hot, ""},
      {"T_K", "5000", "T = 5000 K" + hot, ""},
      {"T_K", "5000.5", "", "column 12 (T_K): T = 5000.5 K" + melt},
      {"T_C", "1e5", "", "column 12 (T_C): T = 100000 °C (100273 K)" + melt},
      {"T (°C)", "1577836800", "", "column 12 (T (°C)): T = 1577836800 °C (1.57784e+09 K)" + melt},
  };
  for (const Case& c : cases) {
    const Results out = compute(oxides + ",FeOT,H2O," + c.header + ",P_kbar,DFMQ\n" + basalt +
                                ",10,0," + c.value + ",1,0\n");
    EXPECT_EQ(out.at(0, "warning"), c.warning) << c.header << " " << c.value;
    EXPECT_EQ(out.at(0, "error"), c.error) << c.header << " " << c.value;
    EXPECT_EQ(out.at(0, "solver"), c.error.empty() ? "converged" : "") << c.value;
    EXPECT_EQ(out.at(0, "Fe3_FeT_calc").empty(), !c.error.empty()) << c.value;
  }
}

TEST(Plausibility, WaterAboveItsSolubilityByLiuEtAl2005) {
  // The law's values for rhyolite under pure water: near 6 wt% at 200 MPa and 850 °C, some 0.1
  // wt% at 1 bar.
  EXPECT_NEAR(models::h2o_solubility_liu_2005(1123.15, 200.0), 5.87, 0.01);
  EXPECT_NEAR(models::h2o_solubility_liu_2005(1123.15, 0.1), 0.101, 0.001);
  EXPECT_EQ(models::h2o_solubility_liu_2005(1123.15, 0.0), 0.0);

  const std::string head = oxides + ",FeOT,H2O,T_C,P_bar,DFMQ\n";
  const Results out = compute(head + basalt + ",10,3,1100,1,0\n" +  // far above at 1 bar
                              basalt + ",10,3,1100,1000,0\n" +      // below at 100 MPa
                              basalt + ",10,12,1100,6000,0\n" +     // beyond the law: no check
                              basalt + ",10,0,1100,0,0\n");         // dry at P = 0
  EXPECT_EQ(
      out.at(0, "warning"),
      "H2O = 3 wt% is above its solubility at 1 bar and 1100 °C (0.082 wt% by Liu et al. 2005 "
      "for rhyolite under pure water, an approximate bound for subalkaline melts): probably "
      "more water than the melt can dissolve there");
  EXPECT_EQ(out.at(1, "warning"), "");
  EXPECT_EQ(out.at(2, "warning").find("solubility"), std::string::npos);
  EXPECT_EQ(out.at(3, "warning"), "");
}

TEST(Plausibility, TwoIronAnalysesThatDisagreeSayWhichOneIsUsed) {
  const std::string head = oxides + ",H2O,FeOT,Fe2O3,FeO,Fe3_FeT,T_C,P_kbar,DFMQ\n";
  const Results out =
      compute(head + basalt + ",1,10.2,1.6,8.4,,1200,1,\n" +  // FeOT 10.2 against 9.84
              basalt + ",1,9.85,1.6,8.4,,1200,1,\n" +         // within 1 %
              basalt + ",1,10.2,1.6,8.4,0.3,1200,1,\n" +      // the fraction replaces the split
              basalt + ",1,9.84,1.6,8.4,0.146,1200,1,\n" +    // ... and agrees with it
              basalt + ",1,10.2,1.6,8.4,,1200,1,0.5\n");      // an offset splits FeOT
  EXPECT_EQ(out.at(0, "warning"),
            "FeOT = 10.2 wt% and Fe2O3 + FeO = 9.84 wt% as FeO differ by 3.5 %: the calculation "
            "uses Fe2O3 and FeO");
  EXPECT_EQ(out.at(0, "Fe2O3_calc"), "1.6");
  EXPECT_EQ(out.at(1, "warning"), "");
  EXPECT_EQ(out.at(2, "warning"),
            "FeOT = 10.2 wt% and Fe2O3 + FeO = 9.84 wt% as FeO differ by 3.5 %: the calculation "
            "uses FeOT and Fe3_FeT; Fe2O3 and FeO are not used: the row's Fe3_FeT = 0.3 (with "
            "FeOT) decides its oxygen fugacity; their Fe3+/ΣFe is 0.146");
  EXPECT_NEAR(number(out.at(2, "Fe3_FeT_calc")), 0.3, 1e-3);
  EXPECT_EQ(out.at(3, "warning"), "");
  EXPECT_EQ(out.at(4, "warning"),
            "FeOT = 10.2 wt% and Fe2O3 + FeO = 9.84 wt% as FeO differ by 3.5 %: the row's offset "
            "splits FeOT");
}

TEST(Plausibility, AFractionOfZeroIsNotGivenAndAPercentageIsRefusedAsOne) {
  const std::string head = oxides + ",H2O,FeOT,Fe2O3,FeO,Fe3Fet_Liq,T_C,P_kbar,DFMQ\n";
  const std::string zero_with_offset = basalt + ",1,10,,,0,1200,1,0.5\n";
  const std::string zero_with_split = basalt + ",1,,1.6,8.4,0,1200,1,\n";
  const std::string zero_alone = basalt + ",1,10,,,0,1200,1,\n";
  const Results out = compute(head + zero_with_offset + zero_with_split + zero_alone + basalt +
                              ",1,10,,,22,1200,1,\n" + basalt + ",1,10,,,150,1200,1,\n");
  // As if the cell were empty: the offset splits FeOT, without a word about an unused Fe3_FeT.
  const Results empty = compute(head + basalt + ",1,10,,,,1200,1,0.5\n");
  EXPECT_EQ(out.at(0, "Fe2O3_calc"), empty.at(0, "Fe2O3_calc"));
  EXPECT_EQ(out.at(0, "warning"), "");
  EXPECT_EQ(out.at(1, "Fe2O3_calc"), "1.6");
  EXPECT_EQ(out.at(2, "error"),
            "column 14 (Fe3Fet_Liq): Fe3+/ΣFe is 0, which is read as not given (the Python tools "
            "write 0 where there is no value), and the row has nothing else to compute from: an "
            "offset, or Fe2O3 and FeO");
  EXPECT_EQ(out.at(3, "error"),
            "column 14 (Fe3Fet_Liq): Fe3+/ΣFe is 22: a percentage? Fe3+/ΣFe is a fraction (22 % "
            "is 0.22)");
  EXPECT_EQ(out.at(4, "error"),
            "column 14 (Fe3Fet_Liq): Fe3+/ΣFe must lie above 0 and below 1: a molar fraction, not "
            "a percentage (36 % is 0.36)");
  EXPECT_EQ(out.run.summary.zero_fraction_rows, 3U);
  EXPECT_EQ(out.run.notices.back(),
            "3 rows have a Fe3+/ΣFe of 0, read as not given (the Python tools write 0 where a "
            "table has no value)");

  // Counted over the whole stream, once, whatever the chunks.
  std::string many = head;
  for (int i = 0; i < 50; ++i) {
    many += i % 10 == 0 ? zero_with_offset : basalt + ",1,10,,,0.2,1200,1,\n";
  }
  CsvTableOptions small_chunks;
  small_chunks.chunk_rows = 7;
  small_chunks.jobs = 3;
  const testing::TableRun run = run_table(many, small_chunks);
  EXPECT_EQ(run.summary.zero_fraction_rows, 5U);
  EXPECT_EQ(std::count_if(run.notices.begin(), run.notices.end(),
                          [](const std::string& n) { return n.find("of 0, read as") != n.npos; }),
            1);
}

// A Fe3+/ΣFe column is judged whole: after a percentage, a value below 1 is a percentage too,
// whatever the chunks, the threads and the front end (a CSV run or a table of columns); the rows
// before the first percentage are named at the end.
TEST(Plausibility, AFractionInAColumnOfPercentagesIsAPercentageToo) {
  const std::string head = oxides + ",H2O,FeOT,Fe3Fet_Liq,T_C,P_kbar,DFMQ\n";
  const auto row = [&](const std::string& fraction, const std::string& offset = "") {
    return basalt + ",4,10," + fraction + ",1200,1," + offset + "\n";  // a warning each
  };
  const std::string percent_too =
      "column 12 (Fe3Fet_Liq): Fe3+/ΣFe is 0.8 in a column that holds percentages (36 above): a "
      "percentage too? Fe3+/ΣFe is a fraction (0.8 % is 0.008)";
  const Results out = compute(head + row("36") + row("41") + row("0.8") + row("0.8", "0.5"));
  EXPECT_EQ(out.at(0, "error"),
            "column 12 (Fe3Fet_Liq): Fe3+/ΣFe is 36: a percentage? Fe3+/ΣFe is a fraction (36 % "
            "is 0.36)");
  EXPECT_EQ(out.at(2, "error"), percent_too);
  EXPECT_EQ(out.at(2, "Fe2O3_calc"), "");
  // A row split at its offset does not use its Fe3+/ΣFe.
  EXPECT_EQ(out.at(3, "error"), "");

  // The 0.8 before the first percentage is computed, and named once the percentage is seen.
  const Results before = compute(head + row("0.3") + row("0.8") + row("36") + row("0.25"));
  EXPECT_EQ(before.at(0, "error"), "");
  EXPECT_NE(before.at(1, "Fe2O3_calc"), "");
  EXPECT_EQ(before.at(3, "error"),
            "column 12 (Fe3Fet_Liq): Fe3+/ΣFe is 0.25 in a column that holds percentages (36 "
            "above): a percentage too? Fe3+/ΣFe is a fraction (0.25 % is 0.0025)");
  EXPECT_EQ(before.run.notices.back(),
            "column 12 (Fe3Fet_Liq) holds percentages from line 4 on (36), but lines 2 and 3 "
            "before it were computed from a Fe3+/ΣFe below 1, taken as a fraction: if the column "
            "is in percent, give all of it as fractions");
  EXPECT_EQ(before.run.summary.failed_rows, 2U);

  // Any chunks and threads: the same bytes, refusals, notices and counts.
  std::string many = head;
  for (int i = 0; i < 60; ++i) {
    many += i == 23 ? row("36") : row(i % 7 == 0 ? "0.9" : "0.2", i % 11 == 0 ? "0" : "");
  }
  const testing::TableRun whole = run_table(many);
  EXPECT_EQ(whole.summary.failed_rows, 1U + 36U - 36U / 11U);
  EXPECT_EQ(whole.summary.warned_rows, 60U - whole.summary.failed_rows);
  for (const std::size_t chunk_rows : {1, 5, 7, 24}) {
    CsvTableOptions chunks;
    chunks.chunk_rows = chunk_rows;
    chunks.jobs = 3;
    const testing::TableRun run = run_table(many, chunks);
    EXPECT_EQ(run.output, whole.output) << chunk_rows;
    EXPECT_EQ(run.row_errors, whole.row_errors) << chunk_rows;
    EXPECT_EQ(run.notices, whole.notices) << chunk_rows;
    EXPECT_EQ(run.summary.failed_rows, whole.summary.failed_rows) << chunk_rows;
    EXPECT_EQ(run.summary.warned_rows, whole.summary.warned_rows) << chunk_rows;
  }

  // A table of columns (Python's) gives each row the same verdict.
  const auto records = records_of(many);
  const TableLayout layout = read_layout(records[0]);
  std::vector<std::vector<double>> columns(records[0].size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    for (std::size_t r = 1; r < records.size(); ++r) {
      columns[c].push_back(records[r][c].empty() ? NAN : number(records[r][c]));
    }
  }
  ChunkInput table;
  table.rows = records.size() - 1;
  for (const Field field : all_fields) {
    if (layout.has(field)) {
      table.set(field, columns[layout.column_of[index(field)]].data());
    }
  }
  std::vector<std::string> errors(table.rows);
  run_columns(layout, table, {}, 3, {}, {}, [&](std::size_t begin, const ChunkOutput& results) {
    for (std::size_t i = 0; i < results.rows; ++i) {
      errors[begin + i] = results.error[i];
    }
  });
  const auto batch = records_of(whole.output);
  const std::size_t error_column =
      std::find(batch[0].begin(), batch[0].end(), "error") - batch[0].begin();
  for (std::size_t r = 0; r < table.rows; ++r) {
    EXPECT_EQ(errors[r], batch[r + 1][error_column]) << r;
  }
}

TEST(Plausibility, OffsetsAgainstFrostsBuffersAndAnAbsoluteFugacity) {
  const double t = 1473.15;
  const double p = 1.0;
  const double qfm_shift = models::log_fo2_qfm_frost91(t, p) - model::log_fo2_fmq(t, p);
  const double nno_shift = models::log_fo2_nno_frost91(t, p) - model::log_fo2_nno(t, p);
  const std::string melt = basalt + ",1,10,1473.15,1,";
  const std::string head = oxides + ",H2O,FeOT,T_K,P_kbar,";
  // The same fugacity four ways: on the model's FMQ, on Frost's QFM and NNO, and absolute.
  const Results model = compute(head + "DFMQ\n" + melt + number_text(0.25 + qfm_shift) + "\n");
  const Results frost = compute(head + "DQFM_Frost91\n" + melt + "0.25\n");
  const Results nno = compute(head + "DeltaNNO_Frost1991\n" + melt +
                              number_text(0.25 + qfm_shift - nno_shift + model::log_fo2_fmq(t, p) -
                                          model::log_fo2_nno(t, p)) +
                              "\n");
  const Results absolute = compute(head + "logfO2_exp\n" + melt +
                                   number_text(models::log_fo2_qfm_frost91(t, p) + 0.25) + "\n");
  for (const Results* out : {&frost, &nno, &absolute}) {
    EXPECT_NEAR(number(out->at(0, "Fe3_FeT_calc")), number(model.at(0, "Fe3_FeT_calc")), 1e-13);
  }
  // The row says its fugacity back against each buffer; an input of an output's name keeps it,
  // and the recomputed value is named _calc.
  EXPECT_NEAR(number(frost.at(0, "DQFM_Frost91_calc")), 0.25, 1e-12);
  EXPECT_EQ(frost.at(0, "DQFM_Frost91"), "0.25");
  EXPECT_NEAR(number(absolute.at(0, "DQFM_Frost91")), 0.25, 1e-12);
  EXPECT_NEAR(number(model.at(0, "DQFM_Frost91")), 0.25, 1e-12);

  const Results both = compute(head + "DFMQ,logfO2\n" + melt + "0,-8\n");
  EXPECT_EQ(both.at(0, "error"), "both DFMQ and logfO2 are filled: give one offset");
  EXPECT_EQ(both.at(0, "logfO2_calc"), "");
  const Results far = compute(head + "logfO2\n" + melt + "-30\n");
  EXPECT_EQ(far.at(0, "error"),
            "column 14 (logfO2): log fO2 is more than 15 log units from the model's FMQ buffer at "
            "the row's T and P");
}

TEST(Plausibility, AFrostOffsetsUncertaintyIsItsOwnColumns) {
  const double shift = models::log_fo2_qfm_frost91(1473.15, 1.0) - model::log_fo2_fmq(1473.15, 1.0);
  const std::string head = oxides + ",H2O,FeOT,T_K,P_kbar,";
  const std::string melt = basalt + ",1,10,1473.15,1,";
  CsvTableOptions draws;
  draws.draws = 500;
  // Offset 0.25 against Frost's QFM with ±0.2 draws as the same offset on the model's FMQ.
  const Results frost =
      compute(head + "DQFM_Frost91,DQFM_Frost91_sd\n" + melt + "0.25,0.2\n", draws);
  const Results model =
      compute(head + "DFMQ,DFMQ_sd\n" + melt + number_text(0.25 + shift) + ",0.2\n", draws);
  EXPECT_NEAR(number(frost.at(0, "Fe3_FeT_calc_sd")), number(model.at(0, "Fe3_FeT_calc_sd")),
              1e-12);
  EXPECT_GT(number(frost.at(0, "Fe3_FeT_calc_sd")), 0.005);
  // A relative one is a percentage of the value as typed: 5 % of log fO2 -8 is ±0.4.
  const Results relative =
      compute(head + "logfO2_exp,logfO2_exp_sd_pct\n" + melt + "-8,5\n", draws);
  EXPECT_NEAR(number(relative.at(0, "logfO2_sd")), 0.4, 0.03);

  // An input logfO2 with its uncertainty logfO2_sd, both kept as they are: the draws' statistics
  // of the recomputed logfO2_calc are logfO2_calc_mean, logfO2_calc_sd, ...
  const Results named = compute(head + "logfO2,logfO2_sd\n" + melt + "-8,0.4\n", draws);
  ASSERT_EQ(named.at(0, "error"), "") << named.run.notices.back();
  EXPECT_EQ(named.at(0, "logfO2_sd"), "0.4");
  EXPECT_NEAR(number(named.at(0, "logfO2_calc_sd")), 0.4, 0.03);
  EXPECT_EQ(named.at(0, "logfO2_calc_p50"), relative.at(0, "logfO2_p50"));
  const std::vector<std::string> header = records_of(named.run.output).at(0);
  EXPECT_EQ(std::count(header.begin(), header.end(), "logfO2_sd"), 1);
}

TEST(Plausibility, ValuesForEveryRowAreColumnsTheTableLacks) {
  const std::string csv = "sample," + oxides + ",H2O,FeOT,DNNO\nMORB," + basalt + ",1,10,0\n";
  CsvTableOptions options;
  options.constants = {{"T_C", 1200.0}, {"P_MPa", 100.0}};
  const Results set = compute(csv, options);
  const Results typed = compute("sample," + oxides + ",H2O,FeOT,DNNO,T_K,P_kbar\nMORB," + basalt +
                                ",1,10,0,1473.15,1\n");
  EXPECT_EQ(set.at(0, "Fe2O3_calc"), typed.at(0, "Fe2O3_calc"));
  EXPECT_EQ(set.at(0, "Fe2O3_calc"), "1.6191609804787046");
  // Not written back: the output has the table's own columns.
  EXPECT_EQ(records_of(set.run.output)[0][0], "sample");
  EXPECT_EQ(set.rows[0].count("T_C"), 0U);

  options.constants = {{"T_C", 1200.0}, {"P_MPa", 100.0}, {"DNNO", 1.0}};
  try {
    run_table(csv, options);
    ADD_FAILURE() << "a value for a column the table has is refused";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("column 13 (DNNO) and DNNO (for every row) both give DNNO: keep one of "
                        "them"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace meltredox::tables
