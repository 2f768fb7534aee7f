#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "meltredox/calculate.hpp"
#include "meltredox/quantity_table.hpp"
#include "meltredox/status.hpp"
#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

// The codes run from 0 to the last without gaps, so a code indexes these lists; the quantities'
// and the problems' come from the library's one list of them.
constexpr int status_count = static_cast<int>(Status::invalid_input) + 1;
constexpr int quantity_count = [] {
  int last = 0;
  for (const InputQuantity& input : input_quantities) {
    last = std::max(last, static_cast<int>(input.quantity));
  }
  return last + 1;
}();
constexpr int kind_count = static_cast<int>(problem_kinds.size());
static_assert(static_cast<int>(problem_kinds.back()) == kind_count - 1,
              "the problem kinds' codes have no gaps");

}  // namespace

void bind_status(py::module_& m) {
  std::vector<std::string> statuses;
  std::vector<bool> carries_results;
  for (int code = 0; code < status_count; ++code) {
    const auto status = static_cast<Status>(code);
    statuses.emplace_back(to_string(status));
    carries_results.push_back(has_results(status));
  }
  m.attr("status_names") = py::tuple(py::cast(statuses));
  m.attr("status_has_results") = py::tuple(py::cast(carries_results));

  // Every problem's words, indexed [kind][quantity], so a column of codes becomes a column of
  // messages by one numpy lookup.
  std::vector<std::vector<std::string>> messages;
  for (int kind = 0; kind < kind_count; ++kind) {
    auto& row = messages.emplace_back();
    for (int quantity = 0; quantity < quantity_count; ++quantity) {
      row.push_back(describe({static_cast<Quantity>(quantity), static_cast<ProblemKind>(kind)}));
    }
  }
  m.attr("problem_messages") = py::cast(messages);

  // The codes of the quantities by their names ("SiO2", ..., "offset"; "" for none), and of the
  // problems the package puts in other words (a masked content is "not given", not "not finite").
  py::dict quantities;
  for (int code = 0; code < quantity_count; ++code) {
    quantities[py::str(std::string(to_string(static_cast<Quantity>(code))))] = code;
  }
  m.attr("quantity_codes") = quantities;
  m.attr("problem_kind_codes") =
      py::dict(py::arg("not_finite") = static_cast<int>(ProblemKind::not_finite),
               py::arg("missing") = static_cast<int>(ProblemKind::missing));

  m.attr("buffer_codes") = py::dict(py::arg("NNO") = static_cast<int>(Buffer::NNO),
                                    py::arg("FMQ") = static_cast<int>(Buffer::FMQ));
  m.attr("max_buffer_offset") = max_buffer_offset;
}

}  // namespace meltredox::python
