/*
 * Streams a CSV table through the model, one record at a time. The constructor consumes the
 * records up to and including the header, and run carries on from there with the same reader and
 * the same record_. A row that is not blank ends either in results with an empty error cell, or in
 * fail_row with empty results and a reason. Both paths write input cells, results and error in the
 * order of the header row.
 */
#include "batch/batch_table.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "batch/decimal_cell.hpp"
#include "batch/melt_row.hpp"
#include "batch/printable.hpp"
#include "batch/result_columns.hpp"

namespace meltredox::batch {

namespace {

bool is_blank_row(const std::vector<std::string_view>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](std::string_view c) { return is_blank(c); });
}

std::string describe(const ColumnLayout& layout, const RowError& error) {
  // Column 0 marks an error that belongs to no single column. Other columns count from 1, so
  // column 3 is named by names[2].
  if (error.column == 0) {
    return error.reason;
  }
  return "column " + std::to_string(error.column) + " (" +
         printable(layout.names[error.column - 1]) + "): " + error.reason;
}

}  // namespace

BatchTable::BatchTable(CsvReader& reader, BatchReport report)
    : reader_(reader), report_(std::move(report)) {
  for (;;) {
    if (!reader_.next(record_)) {
      throw TableError("the input is empty: the first line must name the columns");
    }
    if (record_.fault != RecordFault::none) {
      throw TableError("line " + std::to_string(record_.line) + ": the header cannot be read: " +
                       std::string(batch::describe(record_.fault)));
    }
    // Blank rows above the header are passed over; the first row with something in it must be the
    // header.
    if (!is_blank_row(record_.cells())) {
      break;
    }
  }
  layout_ = read_header(record_.cells());
  if (!layout_.missing_oxides.empty() && report_.notice) {
    std::string text = "no column for";
    for (std::size_t i = 0; i < layout_.missing_oxides.size(); ++i) {
      // Gives, for two missing oxides, "no column for TiO2, MnO: taken as 0 wt% in every row".
      text += (i == 0 ? " " : ", ") + std::string(field_name(layout_.missing_oxides[i]));
    }
    report_.notice(text + ": taken as 0 wt% in every row");
  }
}

void BatchTable::write_input_cells(CsvWriter& writer, CsvRecord& record) const {
  const std::size_t count = layout_.names.size();
  if (record.unquoted && record.cells().size() == count) {
    writer.cells(record.text);  // the same bytes as cell by cell, in one copy
    return;
  }
  const std::vector<std::string_view>& cells = record.cells();
  for (std::size_t i = 0; i < count; ++i) {
    // Exactly `count` cells go out whatever the row holds, which keeps the results under their
    // headers: with 5 columns, a row of 3 cells gains 2 empty ones and a row of 7 loses its last
    // 2.
    if (i < cells.size()) {
      writer.text(cells[i]);
    } else {
      writer.empty();
    }
  }
}

void BatchTable::fail_row(CsvWriter& writer, CsvRecord& record, std::string_view reason) {
  ++summary_.failed_rows;
  if (report_.row_error) {
    report_.row_error(record.line, reason);
  }
  write_input_cells(writer, record);
  write_empty_results(writer);
  writer.text(reason);
  writer.end_row();
}

BatchSummary BatchTable::run(CsvWriter& writer) {
  for (const std::string& name : layout_.names) {
    writer.text(name);
  }
  for (const std::string_view name : result_columns) {
    writer.text(name);
  }
  writer.text(error_column);
  writer.end_row();

  RowValues values;
  RowRequest request;
  while (reader_.next(record_)) {
    if (record_.fault != RecordFault::none) {
      fail_row(writer, record_, batch::describe(record_.fault));
    } else {
      // Most rows are read straight from their text; the others are split into cells, which
      // also finds blank rows and says what is wrong with a row.
      const bool read = record_.unquoted && read_unquoted(layout_, record_.text, values);
      // Leaving here skips the count below as well, so a blank row is neither written nor part of
      // summary_.rows.
      if (!read && is_blank_row(record_.cells())) {
        continue;
      }
      std::optional<RowError> error;
      if (!read) {
        error = read_cells(layout_, record_.cells(), values);
      }
      if (!error) {
        // A row whose cells all read well can still be refused here, as a whole.
        error = make_request(layout_, values, request);
      }
      if (error) {
        fail_row(writer, record_, describe(layout_, *error));
      } else {
        if (read) {
          writer.cells(record_.text);
        } else {
          write_input_cells(writer, record_);
        }
        write_results(writer, compute(request));
        writer.empty();  // no error
        writer.end_row();
      }
    }
    // Failed rows count too. The increment stands first in the condition so that it happens even
    // without a progress callback; calls come at rows 16384, 32768 and so on.
    if (++summary_.rows % progress_interval == 0 && report_.progress) {
      report_.progress(reader_.bytes_consumed(), summary_.rows);
    }
  }
  return summary_;
}

}  // namespace meltredox::batch
