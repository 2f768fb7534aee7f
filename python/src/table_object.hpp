#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tables/chunk.hpp"
#include "tables/table_layout.hpp"
#include "tables/table_options.hpp"

namespace meltredox::python {

// One table as the engine computes it, for one call of meltredox.calculate or draws: its
// settings, its layout (its headers read once), its columns read cell by cell as a CSV's are
// read, and the run. Python keeps the DataFrame and its index; this keeps everything about the
// table. Made and used with the GIL held; the run releases it.
class TableObject {
 public:
  // `headers` are the table's column names (any object: a name that is not text is read as
  // str() gives it), `extra_headers` those of the values given for every row or per row by
  // keyword, each named in messages by its `extra_labels` entry ("keyword T_C").
  TableObject(const pybind11::list& headers, std::size_t rows,
              const std::vector<std::string>& extra_headers,
              const std::vector<std::string>& extra_labels, bool missing_as_zero,
              tables::TableSettings settings);

  const tables::TableLayout& layout() const { return layout_; }
  const tables::TableSettings& settings() const { return settings_; }
  std::size_t rows() const { return rows_; }

  // The table's own columns that the engine reads, in order: its quantities, their
  // uncertainties when they are drawn, its rows' refusals (`read_error`).
  std::vector<std::size_t> columns_to_read() const;
  // Column `column` of the table (its numpy array), read by the cells' rules.
  void read_column(std::size_t column, const pybind11::handle& values);
  // The `extra`th value given by keyword, read by the keywords' rules (`data`: by a column's
  // instead, for the columns of sd=), named `keyword` in errors.
  void read_extra(std::size_t extra, const pybind11::handle& value, const std::string& keyword,
                  bool data);

  // Every row through the engine's run. Returns {"names": the output columns' names, in order,
  // "columns": their values (float64 arrays, object arrays of texts), "notices": what the table
  // says once about its rows, "copies": a copy of each array of `copy` (the table's own float64
  // columns, made chunk by chunk on the computing threads, beside the model)}.
  pybind11::dict compute(const pybind11::list& copy);

  // The Monte Carlo draws of row `row`: {"inputs": each input the row gives, as drawn, by the
  // library's names and in its units, the offset as "DNNO" or "DFMQ"; "outputs": each draw's
  // results by their column names; "status": each draw's status code}. ValueError with the row's
  // reason when the row, or one of its uncertainties, is refused.
  pybind11::dict draw_row(std::size_t row);

  // The intervals each model's own error alone gives every row's result, no draws: {model:
  // {"p2.5", "p16", "p50", "p84", "p97.5": float64 arrays of the rows}}, this model's first
  // ("Moretti2005"), of its Fe3+/ΣFe for a row with an offset, of its log fO2 for the others;
  // NaN where a row has no result.
  pybind11::dict model_error_intervals();

 private:
  void take(std::size_t column, pybind11::array_t<double> numbers,
            std::vector<std::pair<std::size_t, std::string>> refusals);
  // The columns as the engine takes them, the refused rows marked; each refused row's reason in
  // `reasons_`, by row.
  tables::ChunkInput input();
  const std::string* reason_of(std::size_t row) const;

  tables::TableSettings settings_;
  tables::TableLayout layout_;
  std::size_t rows_;
  std::vector<pybind11::array_t<double>> kept_;
  std::vector<const double*> values_;  // per layout column, its numbers once read
  // (row, rank, reason) of the cells that refuse their rows; of a row's, the one of lowest rank
  // is its reason, as a run reads a row's cells in that order.
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> refusals_;
  std::vector<std::uint8_t> refused_;
  std::vector<std::pair<std::size_t, std::string>> reasons_;
};

}  // namespace meltredox::python
