#pragma once

// The library's quantities as a C++ table, made from the lists of <meltredox/quantities.h>: what
// a binding, a table reader or a help text needs to know of each input and each number of a
// result, so that none of them keeps a list of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "meltredox/columns.hpp"
#include "meltredox/quantities.h"
#include "meltredox/result.hpp"
#include "meltredox/status.hpp"

namespace meltredox {
inline namespace v1 {

// What a group of inputs is to a melt.
enum class InputGroup : std::uint8_t { melt_content, iron, condition, offset };

struct InputQuantity {
  std::string_view member;  // its field in InputColumns: "sio2_wt", ..., "offset"
  Quantity quantity;        // as problems name it
  unsigned stream;          // the number of its random stream in the Monte Carlo draws
  std::string_view name;    // in the library's messages: "SiO2", "Fe3+/ΣFe", "temperature"
  std::string_view label;   // column-style, for the raw draws of a row: "SiO2", "Fe3_FeT", "T_K"
  std::string_view unit;    // of its values in the library: "wt%", "mol/mol", "K", "kbar"
  InputGroup group;
  const double* InputColumns::*column;
};

struct ResultQuantity {
  std::string_view member;   // its field in Result and ResultColumns: "fe2o3_wt", ...
  std::string_view column;   // the table's column of it: "Fe2O3_calc"; "" where there is none
  int position;              // that column's place among a table's first columns; -1: none
  std::string_view group;    // where a one-melt report shows it: "Iron", "Oxygen fugacity", ...
  std::string_view label;    // how a report names it: "Fe₂O₃"
  std::string_view unit;     // as a report writes it: "wt%", "log units"
  std::string_view meaning;  // a few words for the help
  double Result::*value;
  double* ResultColumns::*values;
};

// Every input, in the order of InputColumns' fields (their streams need not follow it).
inline constexpr std::array input_quantities = {
#define MELTREDOX_INPUT_ENTRY(group, member, quantity, code, stream, name, label, unit) \
  InputQuantity{#member,           Quantity::quantity,   stream, name, label, unit,     \
                InputGroup::group, &InputColumns::member},
#define MELTREDOX_CONTENT_ENTRY(...) MELTREDOX_INPUT_ENTRY(melt_content, __VA_ARGS__)
#define MELTREDOX_IRON_ENTRY(...) MELTREDOX_INPUT_ENTRY(iron, __VA_ARGS__)
#define MELTREDOX_CONDITION_ENTRY(...) MELTREDOX_INPUT_ENTRY(condition, __VA_ARGS__)
#define MELTREDOX_OFFSET_ENTRY(...) MELTREDOX_INPUT_ENTRY(offset, __VA_ARGS__)
    MELTREDOX_MELT_CONTENTS(MELTREDOX_CONTENT_ENTRY)       //
    MELTREDOX_IRON_INPUTS(MELTREDOX_IRON_ENTRY)            //
    MELTREDOX_CONDITION_INPUTS(MELTREDOX_CONDITION_ENTRY)  //
    MELTREDOX_OFFSET_INPUTS(MELTREDOX_OFFSET_ENTRY)
#undef MELTREDOX_CONTENT_ENTRY
#undef MELTREDOX_IRON_ENTRY
#undef MELTREDOX_CONDITION_ENTRY
#undef MELTREDOX_OFFSET_ENTRY
#undef MELTREDOX_INPUT_ENTRY
};

inline constexpr std::size_t input_count = input_quantities.size();
inline constexpr std::size_t melt_content_count = 0 MELTREDOX_MELT_CONTENTS(MELTREDOX_PLUS_ONE);

// Every number of a result, in the order of Result's fields.
inline constexpr std::array result_quantities = {
#define MELTREDOX_RESULT_ENTRY(member, column, position, group, label, unit, meaning) \
  ResultQuantity{#member, column,          position,                                  \
                 group,   label,           unit,                                      \
                 meaning, &Result::member, &ResultColumns::member},
    MELTREDOX_RESULT_NUMBERS(MELTREDOX_RESULT_ENTRY)
#undef MELTREDOX_RESULT_ENTRY
};

inline constexpr std::size_t result_count = result_quantities.size();

namespace detail {

// Each stream number once, below the number of inputs: the draws keep one array entry a stream.
constexpr bool streams_numbered_once() {
  for (std::size_t i = 0; i < input_quantities.size(); ++i) {
    if (input_quantities[i].stream >= input_quantities.size()) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (input_quantities[j].stream == input_quantities[i].stream) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool positions_unique() {
  for (std::size_t i = 0; i < result_quantities.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (result_quantities[i].position >= 0 &&
          result_quantities[i].position == result_quantities[j].position) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::streams_numbered_once(), "every input has a stream of its own");
static_assert(detail::positions_unique(), "two numbers of a result share a table column");

// The input whose random stream has that number; nullptr for none.
constexpr const InputQuantity* input_of_stream(unsigned stream) {
  for (const InputQuantity& input : input_quantities) {
    if (input.stream == stream) {
      return &input;
    }
  }
  return nullptr;
}

// The input a problem names; nullptr for Quantity::none and for a code that is no input.
constexpr const InputQuantity* input_quantity(Quantity quantity) {
  for (const InputQuantity& input : input_quantities) {
    if (input.quantity == quantity) {
      return &input;
    }
  }
  return nullptr;
}

// Every problem kind, in the order of their codes.
inline constexpr std::array problem_kinds = {
#define MELTREDOX_PROBLEM_KIND_ENTRY(kind, code) ProblemKind::kind,
    MELTREDOX_PROBLEM_KINDS(MELTREDOX_PROBLEM_KIND_ENTRY)
#undef MELTREDOX_PROBLEM_KIND_ENTRY
};

}  // namespace v1
}  // namespace meltredox
