#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tables/quantities.hpp"

namespace meltredox::tables {

// The slips of a header that "did you mean" points out. Keys are headers as read_header_cell
// reduces them: lower case, without a unit or `_Liq`.

// Levenshtein distance: insertions, deletions and substitutions of one byte.
std::size_t edit_distance(std::string_view a, std::string_view b);

// Whether `key` is `spelling` with a digit typed for the letter it looks like: '0' for 'o',
// '1' for 'l' (`k20`, `ti02`, `al203`, `a1203`). No other header has such a name.
bool looks_like(std::string_view key, std::string_view spelling);

// The quantity whose spelling `key` looks like, if any.
std::optional<Field> look_alike_field(std::string_view key);

// "the letter O, not the digit 0" (or "l" and "1", or both): what `key` mistook in a spelling of
// `field`.
std::string look_alike_letters(std::string_view key, Field field);

// Whether `key` is near enough to a spelling of `field` to be a slip of it: one edit for a name
// of up to five characters, two for a longer one, or a look-alike; never the name of another
// analysed oxide or element (Cr2O3, NiO, ZnO, ...), whose column is simply not read.
bool is_slip_of(std::string_view key, Field field);

}  // namespace meltredox::tables
