#pragma once

// Python values read as the engine reads a table's cells: the same number from the same text,
// the same reason for a cell that refuses its row, whatever holds it (a float64 column, an
// object column of texts and numbers, a keyword's number or list).

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tables/table_layout.hpp"

namespace meltredox::python {

struct ReadValues {
  // One value per row, NaN where the cell is empty or refused: the column's own float64 array
  // where it is one, else a new one.
  pybind11::array_t<double> numbers;
  // The rows whose cell is not a number, each with the reason, in row order.
  std::vector<std::pair<std::size_t, std::string>> refusals;
};

// A DataFrame column, as its numpy array, of the table column `column` of `layout`: numbers as
// they are (float64 not copied), texts as a CSV cell is read, None and NaN empty; a boolean, a
// date or time, a complex number or any other object refuses its row, named as repr() shows it.
ReadValues read_column(const pybind11::handle& values, std::size_t rows,
                       const tables::TableLayout& layout, std::size_t column);

// A keyword's value for `rows` rows: one value for every row or one per row (a list, an array,
// a Series already in the table's order), a numpy masked array's masked values empty. Read as a
// column is, but what no column of numbers holds is an error naming `keyword`: a boolean, a date
// or any other object that is not a number (TypeError), a number beyond a double and a text for
// every row that is not a number (ValueError, in the words of the batch program's --set).
ReadValues read_keyword(const pybind11::handle& value, std::size_t rows,
                        const tables::TableLayout& layout, std::size_t column,
                        const std::string& keyword);

}  // namespace meltredox::python
