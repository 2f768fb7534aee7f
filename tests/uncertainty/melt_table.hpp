#pragma once

#include <array>
#include <cmath>
#include <meltredox/columns.hpp>
#include <vector>

#include "uncertainty/input_spreads.hpp"

namespace meltredox::test {

using meltredox::input_count;
using uncertainty::Input;

// A table that owns its input and uncertainty columns, one vector per quantity, for building
// InputColumns and SpreadColumns in tests.
struct MeltTable {
  std::array<std::vector<double>, input_count> values;
  std::array<std::vector<double>, input_count> sd;
  std::array<std::vector<double>, input_count> sd_pct;
  std::vector<Buffer> buffers;

  static constexpr double none = NAN;

  std::size_t rows() const { return buffers.size(); }

  // A row with every quantity not given and no uncertainty; returns its index.
  std::size_t add_row(Buffer buffer = Buffer::NNO) {
    for (std::size_t q = 0; q < input_count; ++q) {
      values[q].push_back(none);
      sd[q].push_back(none);
      sd_pct[q].push_back(none);
    }
    buffers.push_back(buffer);
    return rows() - 1;
  }

  double& value(std::size_t row, Input q) { return values[static_cast<std::size_t>(q)][row]; }
  double& sd_of(std::size_t row, Input q) { return sd[static_cast<std::size_t>(q)][row]; }
  double& pct_of(std::size_t row, Input q) { return sd_pct[static_cast<std::size_t>(q)][row]; }

  // The hydrous basalt of the worked examples at 1473.15 K and 1 kbar, without its iron.
  std::size_t add_basalt(Buffer buffer = Buffer::NNO) {
    const std::size_t row = add_row(buffer);
    value(row, Input::sio2) = 50.0;
    value(row, Input::tio2) = 1.5;
    value(row, Input::al2o3) = 15.0;
    value(row, Input::mno) = 0.2;
    value(row, Input::mgo) = 8.0;
    value(row, Input::cao) = 11.0;
    value(row, Input::na2o) = 2.5;
    value(row, Input::k2o) = 0.5;
    value(row, Input::p2o5) = 0.2;
    value(row, Input::h2o) = 1.0;
    value(row, Input::temperature) = 1473.15;
    value(row, Input::pressure) = 1.0;
    return row;
  }

  // The basalt with FeOT 10 wt% at NNO+0: the iron split.
  std::size_t add_basalt_at_nno() {
    const std::size_t row = add_basalt(Buffer::NNO);
    value(row, Input::feot) = 10.0;
    value(row, Input::offset) = 0.0;
    return row;
  }

  // The basalt with 1.6 wt% Fe2O3 and 8.4 wt% FeO: the fugacity.
  std::size_t add_basalt_split() {
    const std::size_t row = add_basalt();
    value(row, Input::fe2o3) = 1.6;
    value(row, Input::feo) = 8.4;
    return row;
  }

  // The basalt with FeOT 10 wt% and a measured Fe3+/ΣFe of 0.15: the fugacity.
  std::size_t add_basalt_fraction() {
    const std::size_t row = add_basalt();
    value(row, Input::feot) = 10.0;
    value(row, Input::fe3_fet) = 0.15;
    return row;
  }

  InputColumns columns() const {
    const auto column = [&](Input q) { return values[static_cast<std::size_t>(q)].data(); };
    InputColumns in;
    in.rows = rows();
    for (const Input q : uncertainty::all_inputs) {
      in.*uncertainty::input_column(q) = column(q);
    }
    in.buffers = buffers.data();
    return in;
  }

  uncertainty::SpreadColumns spreads() const {
    uncertainty::SpreadColumns s;
    for (std::size_t q = 0; q < input_count; ++q) {
      s.of[q] = {sd[q].data(), sd_pct[q].data()};
    }
    return s;
  }
};

}  // namespace meltredox::test
