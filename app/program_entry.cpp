/*
 * Prints the introduction once, then asks for a mode number until it gets one it knows and hands
 * control to that mode's cycles for the rest of the run. The record and the budget are passed by
 * reference, so the chosen mode works on the very objects set up or received here. Control never
 * comes back to the menu: a mode is left only by an exception, which passes through run_console
 * uncaught.
 */
#include "app/program_entry.hpp"

#include <cstdint>
#include <string_view>

#include "app/line_layout.hpp"
#include "app/melt_record.hpp"

namespace meltredox::console {

namespace {

constexpr std::string_view banner_rule =
    "-------------------------------------------------------------------------------";
// Shared by the three mode descriptions below, as are the next two texts, so a change of wording
// shows in each of them. The lines for items b and c are written out per mode because their
// content differs.
constexpr std::string_view input_order = " Please input the variables as follows: ";
constexpr std::string_view temperature_and_pressure =
    "                 a. Temperature (K) and pressure (kbar)";
constexpr std::string_view melt_composition = "                 d. Silicate melt composition";

// Laid out at compile time, so asking again after an unknown number does not build the prompt
// anew.
constexpr auto menu_prompt = [] {
  FixedLines<32> lines;
  lay_out_text_line(lines, "Please input number:");
  return lines;
}();
constexpr Wanted menu_number = {"number of a calculation (1, 2 or 3)", ""};

}  // namespace

void write_banner(Console& console) {
  console.write_blank_line();
  // The first argument of text_field is a width kept by hand beside the text: this title has
  // exactly 109 characters. Count again when changing the wording.
  console.write_formatted_line(
      {text_field(109,
                  "This program can calculate Iron Oxidation State and Oxygen Fugacity according "
                  "to the method of Moretti (2005)")});
  console.write_text_line(banner_rule);
  console.write_text_line("Reference:");
  console.write_blank_line();
  console.write_text_line(
      "Moretti, R., 2005. Polymerisation, basicity, oxidation state and their role in ionic "
      "modelling of silicate melts. Annals of Geophysics. 48, 583-608");
  console.write_blank_line();
  console.write_blank_line();

  console.write_text_line(banner_rule);
  // The width is 102 for a text of 101 characters; in the other formatted lines of the banner the
  // two are equal.
  console.write_formatted_line(
      {text_field(102,
                  " Note: If number=1, then calculate Fe oxidation state at given oxygen fugacity "
                  "relative to NNO buffer")});
  console.write_blank_line();
  console.write_text_line(input_order);
  console.write_text_line(temperature_and_pressure);
  console.write_text_line("                 b. Oxygen fugacity relative to NNO");
  console.write_text_line("                 c. Total H2O (wt%) in the system");
  console.write_text_line(melt_composition);

  console.write_text_line(banner_rule);
  console.write_formatted_line(
      {text_field(96,
                  "  If number=2, then calculate Fe oxidation state at given oxygen fugacity "
                  "relative to FMQ buffer")});
  console.write_blank_line();
  console.write_text_line(input_order);
  console.write_text_line(temperature_and_pressure);
  console.write_text_line("                 b. Oxygen fugacity relative to FMQ");
  console.write_text_line("                 c. Total H2O (wt%) in the system");
  console.write_text_line(melt_composition);

  console.write_text_line(banner_rule);
  console.write_formatted_line({text_field(
      76, "  If number=3, then calculate oxygen fugacity relative to NNO and FMQ buffer")});
  console.write_blank_line();
  console.write_text_line(input_order);
  console.write_text_line(temperature_and_pressure);
  console.write_text_line("                 b. Total H2O (wt%) in the system");
  console.write_text_line("                 c. Fe oxidation state");
  console.write_text_line(melt_composition);
  console.write_text_line(banner_rule);
}

void run_console(Console& console, CycleBudget& budget) {
  write_banner(console);
  MeltInput melt;
  // Starts at a number that matches no case, so no mode can run until a reply has stored 1, 2 or
  // 3.
  std::int32_t mode = 0;  // RedoxMode
  for (;;) {
    // Leaving here loses nothing typed, as at the first prompt of a cycle.
    console.ask_reply(menu_prompt, mode, menu_number, PromptPlace::opens_cycle);
    // The cases need no break because the cycle functions are [[noreturn]]. If one of them were
    // changed to return, control would fall into the next case and start another mode on the same
    // record.
    switch (mode) {
      case 1:
        iron_split_at_nno_cycles(console, melt, budget);
      case 2:
        iron_split_at_fmq_cycles(console, melt, budget);
      case 3:
        oxygen_fugacity_cycles(console, melt, budget);
      default:
        break;  // any other number asks again, without a message
    }
  }
}

}  // namespace meltredox::console
