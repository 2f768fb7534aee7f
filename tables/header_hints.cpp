/*
 * Decides whether a header key that was not recognised is probably a slip for a known quantity.
 * Two measures are used: a digit typed for a similar letter, compared byte by byte, and a limited
 * edit distance. A list of other analytes overrules both in is_slip_of, and the spellings compared
 * against come from the quantity table.
 */
#include "tables/header_hints.hpp"

#include <algorithm>
#include <vector>

namespace meltredox::tables {

namespace {

// Oxides and elements that analyses give beside the ones read, lower case: one edit from a
// name read (CoO from CaO, ZnO from manganese's oxide) but no slip of it.
constexpr std::string_view other_analytes[] = {
    "cr2o3", "nio",   "zno",   "coo",   "cuo",   "bao",  "sro",  "pbo",   "li2o",  "rb2o",
    "cs2o",  "beo",   "b2o3",  "v2o3",  "v2o5",  "zro2", "hfo2", "tho2",  "uo2",   "y2o3",
    "la2o3", "ce2o3", "nd2o3", "sc2o3", "ga2o3", "geo2", "sno2", "nb2o5", "ta2o5", "moo3",
    "wo3",   "so2",   "so3",   "co2",   "cl",    "f",    "s",    "mn2o3", "feo2",  "mgo2"};

bool is_other_analyte(std::string_view key) {
  return std::find(std::begin(other_analytes), std::end(other_analytes), key) !=
         std::end(other_analytes);
}

// This works one way only: a digit typed for a letter counts, a letter typed for a digit does not.
bool look_alike_letter(char typed, char meant) {
  return (typed == '0' && meant == 'o') || (typed == '1' && meant == 'l');
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough. Before pass i, row[j] is the distance from the first
  // i - 1 bytes of a to the first j bytes of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value one column to the left, which the loop has already
    // overwritten by the time a substitution needs it.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool looks_like(std::string_view key, std::string_view spelling) {
  // An exact spelling is no slip, and the byte by byte comparison needs equal lengths.
  if (key.size() != spelling.size() || key == spelling) {
    return false;
  }
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != spelling[i] && !look_alike_letter(key[i], spelling[i])) {
      return false;
    }
  }
  return true;
}

std::optional<Field> look_alike_field(std::string_view key) {
  for (const QuantityInfo& q : quantities()) {
    for (const std::string_view spelling : q.spellings) {
      if (looks_like(key, spelling)) {
        return q.field;
      }
    }
  }
  return std::nullopt;
}

std::string look_alike_letters(std::string_view key, Field field) {
  bool zero = false;
  bool one = false;
  // Expects a key that looks like a spelling of this field. For al2o3, "al203" sets only zero,
  // while "a1203" sets both flags.
  for (const std::string_view spelling : info(field).spellings) {
    if (looks_like(key, spelling)) {
      for (std::size_t i = 0; i < key.size(); ++i) {
        zero = zero || (key[i] == '0' && spelling[i] == 'o');
        one = one || (key[i] == '1' && spelling[i] == 'l');
      }
      break;
    }
  }
  if (zero && one) {
    return "the letters O and l, not the digits 0 and 1";
  }
  return one ? "the letter l, not the digit 1" : "the letter O, not the digit 0";
}

bool is_slip_of(std::string_view key, Field field) {
  // The length limit spares long headers the distance table. The analyte test must come before the
  // distances, as "coo" is one edit from "cao".
  if (key.size() > 24 || is_other_analyte(key)) {
    return false;
  }
  const QuantityInfo& q = info(field);
  for (const auto& keys : {q.spellings, q.suggestions}) {
    for (const std::string_view spelling : keys) {
      const std::size_t allowed = spelling.size() <= 5 ? 1 : 2;
      // The look-alike test admits slips beyond the limit: "a1203" is two edits from "al2o3",
      // whose five characters allow only one.
      if (looks_like(key, spelling) || edit_distance(key, spelling) <= allowed) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace meltredox::tables
