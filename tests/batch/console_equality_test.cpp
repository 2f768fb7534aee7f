// The batch program and the console must agree. Both call the same library functions, so the
// batch cells are held to the library's bits for the same melt; and the console program itself
// is run on the same melts, typed as a user types them, and its two-decimal report is held to
// the batch values rounded the same way.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/record_calculations.hpp"
#include "meltredox/meltredox.hpp"
#include "tests/redox/model_state.hpp"
#include "tests/tables/table_run.hpp"

namespace meltredox::batch {
namespace {

struct TypedMelt {
  // As typed: SiO2 TiO2 Al2O3 iron MnO MgO CaO Na2O K2O P2O5, with the iron as FeOT for the
  // split and as Fe2O3 and FeO for the fugacity.
  std::vector<std::string> oxides_before_iron;
  std::string feot, fe2o3, feo;
  std::vector<std::string> oxides_after_iron;
  std::string h2o, temperature_k, pressure_kbar;
};

const std::vector<TypedMelt> melts = {
    {{"50.0", "1.5", "15.0"},
     "10.0",
     "1.6",
     "8.4",
     {"0.2", "8.0", "11.0", "2.5", "0.5", "0.2"},
     "1.0",
     "1473.15",
     "1.0"},
    {{"58.5", "0.9", "17.0"},
     "6.5",
     "1.2",
     "5.2",
     {"0.15", "3.5", "7.0", "3.5", "1.5", "0.2"},
     "2.0",
     "1373.15",
     "2.0"},
    {{"75.0", "0.15", "12.8"},
     "1.4",
     "0.45",
     "0.95",
     {"0.05", "0.2", "0.9", "3.8", "4.5", "0.03"},
     "4.0",
     "1073.15",
     "1.5"},
    {{"48.5", "1.0", "16.5"},
     "9.0",
     "2.1",
     "6.9",
     {"0.2", "7.0", "11.5", "2.6", "0.4", "0.2"},
     "5.5",
     "1323.15",
     "3.0"},
};
const std::vector<std::string> offsets = {"-2", "0", "0.75", "3.5"};

enum class Mode { nno = 1, fmq = 2, fugacity = 3 };

// The replies of one console session: the menu choice, then one cycle per melt and offset.
std::string console_session(Mode mode) {
  std::string replies = std::to_string(static_cast<int>(mode)) + "\n";
  const auto reply = [&replies](const std::string& value) { replies += value + "\n"; };
  for (const TypedMelt& m : melts) {
    for (const std::string& offset : offsets) {
      if (mode != Mode::fugacity) {
        reply(offset);
      }
      reply(m.pressure_kbar);
      reply(m.temperature_k);
      reply(m.h2o);
      for (const std::string& oxide : m.oxides_before_iron) {
        reply(oxide);
      }
      if (mode == Mode::fugacity) {
        reply(m.fe2o3);
        reply(m.feo);
      } else {
        reply(m.feot);
      }
      for (const std::string& oxide : m.oxides_after_iron) {
        reply(oxide);
      }
      if (mode == Mode::fugacity) {
        break;  // no offset to vary
      }
    }
  }
  return replies;
}

// The same melts as a batch table.
std::string batch_table(Mode mode) {
  std::string table =
      "SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO,DFMQ\n";
  for (const TypedMelt& m : melts) {
    for (const std::string& offset : offsets) {
      for (const std::string& oxide : m.oxides_before_iron) {
        table += oxide + ",";
      }
      table += mode == Mode::fugacity ? "," + m.fe2o3 + "," + m.feo + "," : m.feot + ",,,";
      for (const std::string& oxide : m.oxides_after_iron) {
        table += oxide + ",";
      }
      table += m.h2o + "," + m.temperature_k + "," + m.pressure_kbar + ",";
      table += mode == Mode::nno ? offset + "," : mode == Mode::fmq ? "," + offset : ",";
      table += "\n";
      if (mode == Mode::fugacity) {
        break;
      }
    }
  }
  return table;
}

// The two values of every report the console printed: the line after the labels, between two
// lines of 71 hyphens.
std::vector<std::pair<std::string, std::string>> console_reports(Mode mode) {
  // One file per mode: the tests may run at the same time.
  const std::string session_file =
      ::testing::TempDir() + "console_session_" + std::to_string(static_cast<int>(mode)) + ".txt";
  const std::string replies = console_session(mode);
  std::ofstream(session_file) << replies;
  const std::string command = std::string("'") + MELTREDOX_CONSOLE + "' < '" + session_file + "'";
  FILE* console = ::popen(command.c_str(), "r");
  EXPECT_NE(console, nullptr);
  std::string transcript;
  char buffer[4096];
  for (std::size_t got; console && (got = std::fread(buffer, 1, sizeof buffer, console)) > 0;) {
    transcript.append(buffer, got);
  }
  if (console) {
    ::pclose(console);  // the console stops with an error at the end of its input
  }
  std::vector<std::string> lines;
  std::istringstream stream(transcript);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  const std::string rule = " " + std::string(71, '-');
  std::vector<std::pair<std::string, std::string>> reports;
  for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
    if (lines[i] == rule && lines[i + 3] == rule) {
      std::istringstream values(lines[i + 2]);
      std::string first, second;
      values >> first >> second;
      reports.emplace_back(first, second);
      i += 3;
    }
  }
  return reports;
}

double parse(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string shortest(double value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// Two decimals, rounded from the exact binary value; the console rounds alike except at exact
// halves, which no value here is.
std::string two_decimals(double value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr};
}

console::MeltInput melt_as_parsed(const std::vector<std::string>& cells) {
  console::MeltInput m;
  double* const fields[] = {
      &m.sio2_wt,      &m.tio2_wt,       &m.al2o3_wt,      &m.feo_total_wt, &m.fe2o3_wt, &m.feo_wt,
      &m.mno_wt,       &m.mgo_wt,        &m.cao_wt,        &m.na2o_wt,      &m.k2o_wt,   &m.p2o5_wt,
      &m.h2o_total_wt, &m.temperature_k, &m.pressure_kbar, &m.delta_nno,    &m.delta_fmq};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    *fields[i] = parse(cells[i]);
  }
  return m;
}

void expect_batch_equals_console(Mode mode) {
  const auto output =
      tables::testing::records_of(tables::testing::run_table(batch_table(mode)).output);
  const auto reports = console_reports(mode);
  ASSERT_EQ(reports.size() + 1, output.size()) << "one console report per batch row";
  for (std::size_t row = 1; row < output.size(); ++row) {
    const std::vector<std::string>& cells = output[row];
    const console::MeltInput melt = melt_as_parsed(cells);
    const redox::RedoxState library = mode == Mode::nno ? test::iron_redox_state(melt, Buffer::NNO)
                                      : mode == Mode::fmq
                                          ? test::iron_redox_state(melt, Buffer::FMQ)
                                          : test::oxygen_fugacity_state(melt);
    // Columns 17 to 21 are Fe2O3_calc, FeO_calc, Fe3_FeT, DNNO_calc and DFMQ_calc.
    const std::size_t first = mode == Mode::fugacity ? 20 : 17;
    const double library_first = mode == Mode::fugacity ? library.delta_nno : library.fe2o3_wt;
    const double library_second = mode == Mode::fugacity ? library.delta_fmq : library.feo_wt;
    EXPECT_EQ(cells[first], shortest(library_first)) << "row " << row;
    EXPECT_EQ(cells[first + 1], shortest(library_second)) << "row " << row;
    EXPECT_EQ(two_decimals(parse(cells[first])), reports[row - 1].first) << "row " << row;
    EXPECT_EQ(two_decimals(parse(cells[first + 1])), reports[row - 1].second) << "row " << row;
  }
}

TEST(ConsoleEquality, IronSplitAtNno) {
  expect_batch_equals_console(Mode::nno);
}

TEST(ConsoleEquality, IronSplitAtFmq) {
  expect_batch_equals_console(Mode::fmq);
}

TEST(ConsoleEquality, OxygenFugacity) {
  expect_batch_equals_console(Mode::fugacity);
}

}  // namespace
}  // namespace meltredox::batch
