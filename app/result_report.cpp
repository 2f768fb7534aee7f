#include "app/result_report.hpp"

#include <string_view>

#include "app/line_layout.hpp"

namespace meltredox::console {

namespace {

constexpr std::string_view report_rule =
    "-----------------------------------------------------------------------";

// U+25B3 (white up-pointing triangle), the symbol of a difference, in UTF-8. The labels keep the
// place of the calibration's two-byte GBK triangle: five columns in an eight-column field.
constexpr std::string_view delta_nno_label = "\u25B3NNO";
constexpr std::string_view delta_fmq_label = "\u25B3FMQ";
constexpr int label_columns = 5;

// Three blank lines, the rule and the label line, the same in every cycle: laid out once, at
// compile time.
constexpr auto iron_split_opening = [] {
  FixedLines<384> lines;
  lay_out_blank_line(lines);
  lay_out_blank_line(lines);
  lay_out_blank_line(lines);
  lay_out_text_line(lines, report_rule);
  lay_out_formatted_line(lines, {blank_field(4), text_field(12, "Fe2O3 (wt%)"), blank_field(10),
                                 text_field(10, "FeO (wt%)")});
  return lines;
}();

constexpr auto fugacity_opening = [] {
  FixedLines<384> lines;
  lay_out_blank_line(lines);
  lay_out_blank_line(lines);
  lay_out_blank_line(lines);
  lay_out_text_line(lines, report_rule);
  lay_out_formatted_line(lines, {blank_field(24), text_field(8, delta_nno_label, label_columns),
                                 blank_field(4), text_field(8, delta_fmq_label, label_columns)});
  return lines;
}();

constexpr auto closing_rule = [] {
  FixedLines<80> lines;
  lay_out_text_line(lines, report_rule);
  return lines;
}();

}  // namespace

void write_iron_split_report(Console& console, double fe2o3_wt, double feo_wt) {
  console.write_lines(iron_split_opening);
  console.write_formatted_line({number_field(fe2o3_wt), blank_field(14), number_field(feo_wt)});
  console.write_lines(closing_rule);
}

void write_fugacity_report(Console& console, double delta_nno, double delta_fmq) {
  console.write_lines(fugacity_opening);
  console.write_formatted_line(
      {blank_field(22), number_field(delta_nno), blank_field(2), number_field(delta_fmq)});
  console.write_lines(closing_rule);
}

}  // namespace meltredox::console
