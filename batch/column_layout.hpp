#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace meltredox::batch {

// The columns the batch program reads; every other column passes through untouched.
enum class Field : std::uint8_t {
  sio2,
  tio2,
  al2o3,
  feot,
  fe2o3,
  feo,
  mno,
  mgo,
  cao,
  na2o,
  k2o,
  p2o5,
  h2o,
  t_k,
  t_c,
  p_kbar,
  p_bar,
  dnno,
  dfmq,
};

inline constexpr std::size_t field_count = 19;

// The header name of a field, as the documentation writes it (matching ignores case).
std::string_view field_name(Field field);

// Wt% columns: absent ones count as 0.
constexpr bool is_oxide(Field field) {
  return field <= Field::h2o;
}

struct ReadColumn {
  std::size_t column;  // from 0
  Field field;
};

struct ColumnLayout {
  static constexpr std::size_t absent = static_cast<std::size_t>(-1);
  static constexpr std::uint8_t passes_through = 0xFF;

  std::vector<std::string> names;      // the header cells as written
  std::vector<ReadColumn> read;        // the columns the program reads, in table order
  std::vector<std::uint8_t> field_at;  // for each column its Field, or `passes_through`
  std::array<std::size_t, field_count> column_of{};  // from 0, or `absent`
  std::vector<Field> missing_oxides;  // absent oxide columns that rows would read, taken as 0

  bool has(Field field) const { return column_of[static_cast<std::size_t>(field)] != absent; }
};

// A table that cannot be computed at all; nothing has been written when it is thrown.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the header row. Throws TableError when the temperature or the pressure column is
// missing or given twice (T_K and T_C, P_kbar and P_bar), when a column the program reads
// appears twice, or when no row could be computed (no offset column and not both Fe2O3 and FeO).
ColumnLayout read_header(const std::vector<std::string_view>& cells);

}  // namespace meltredox::batch
