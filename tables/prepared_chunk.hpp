#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "meltredox/meltredox.hpp"
#include "models/anhydrous_melt.hpp"
#include "tables/quantities.hpp"
#include "tables/table_layout.hpp"

namespace meltredox::tables {

struct ChunkInput;

// The calculation a row asks for, as the library's column call chooses it: an offset splits its
// FeOT; without one, a Fe3+/ΣFe gives the fugacity of FeOT and that fraction, and otherwise its
// Fe2O3 and FeO do.
enum class RowKind : std::uint8_t { iron_split, fugacity_of_fraction, fugacity_of_split };

// A chunk of a table as every stage of its calculation reads it, worked out once: the library's
// input columns (units converted, empty contents as 0, the offsets above the model's own
// buffers, a Fe3+/ΣFe of 0 as not given), each row's kind, its total iron as FeO and its
// anhydrous melt for the published models and the calibrations, and what the library said of
// each row. Its buffers are kept from chunk to chunk.
class PreparedChunk {
 public:
  // Reads `input` (whose columns it points into: they must outlive its use).
  void prepare(const TableLayout& layout, const ChunkInput& input);

  std::size_t rows() const { return rows_; }
  const InputColumns& input() const { return input_; }
  InputColumns& input() { return input_; }

  RowKind kind(std::size_t row) const { return kind_[row]; }
  bool offset_row(std::size_t row) const { return kind_[row] == RowKind::iron_split; }
  // A content (wt%) as the library takes it, 0 where the table has no column of it.
  double content(Field field, std::size_t row) const {
    return content_[index(field)] == nullptr ? 0.0 : content_[index(field)][row];
  }
  // The contents that have a column, as the library takes them: null for the others.
  const double* content_column(Field field) const { return content_[index(field)]; }
  // FeOT for a row with an offset or a Fe3+/ΣFe, Fe2O3 + FeO as FeO otherwise.
  double total_iron(std::size_t row) const { return total_iron_[row]; }
  // The melt without its water, its iron as total_iron(row).
  const models::AnhydrousMelt& melt(std::size_t row) const { return melts_[row]; }
  // The molar Fe3+/ΣFe of a row that gives its iron, as the published models take it: measured,
  // or of its Fe2O3 and FeO with the models' molar masses; NaN for a row with an offset.
  double model_fraction(std::size_t row) const { return model_fraction_[row]; }

  // The offset column a row's offset comes from (DNNO, DFMQ, DQFM_Frost91, ...); for a row
  // without one, the first of the chunk's offset columns.
  Field offset_field(std::size_t row) const;
  // Whether an offset column is not the library's own (DNNO, DFMQ) and was converted.
  bool converts_offsets() const { return !row_offset_.empty(); }
  // The chunk's offset columns, in registry order.
  const std::vector<Field>& offset_fields() const { return offset_fields_; }
  // With converts_offsets(): the index in offset_fields() of the row's offset, or no_offset.
  static constexpr std::uint8_t no_offset = 0xFF;
  std::uint8_t offset_index(std::size_t row) const { return row_offset_[row]; }
  // Why a row that fills more than one offset column is refused; "" when it fills at most one.
  std::string offset_clash(const ChunkInput& input, std::size_t row) const;

  // Rows whose Fe3+/ΣFe cell holds exactly 0, read as not given, and how many there are.
  bool zero_fraction(std::size_t row) const {
    return !zero_fraction_.empty() && zero_fraction_[row] != 0;
  }
  std::size_t zero_fraction_rows() const { return zero_fraction_rows_; }

  // What the library's column call says of each row, set by its stage.
  std::vector<Quantity> problem_quantity;
  std::vector<ProblemKind> problem_kind;
  std::vector<std::int32_t> newton_steps;

 private:
  void prepare_contents(const TableLayout& layout, const ChunkInput& input);
  void prepare_offsets(const ChunkInput& input);
  void prepare_fraction(const ChunkInput& input);
  void prepare_rows();

  std::size_t rows_ = 0;
  InputColumns input_;
  std::array<const double*, field_count> content_{};
  std::array<std::vector<double>, field_count> converted_;
  std::vector<double> offset_;
  std::vector<Buffer> buffers_;
  std::vector<Field> offset_fields_;
  // Per row the index in offset_fields_ of its offset, or no_offset; empty when every offset
  // column is DNNO or DFMQ and goes to the library as it is.
  std::vector<std::uint8_t> row_offset_;
  std::vector<double> fraction_;
  std::vector<std::uint8_t> zero_fraction_;
  std::size_t zero_fraction_rows_ = 0;
  std::vector<RowKind> kind_;
  std::vector<double> total_iron_;
  std::vector<models::AnhydrousMelt> melts_;
  std::vector<double> model_fraction_;
};

}  // namespace meltredox::tables
