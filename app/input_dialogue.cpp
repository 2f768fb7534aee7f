#include "app/input_dialogue.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "app/line_layout.hpp"
#include "app/value_notes.hpp"

namespace meltredox::console {

namespace {

enum class Check {
  none,
  // Refuses a pressure above 0 and below 1 bar (0.001 kbar); 0 itself passes.
  pressure,
  // Mode 3's ferrous/ferric ratio divides by Fe2O3, and its fugacity by that ratio, so by FeO.
  nonzero,
};

// Room for the longest prompt line, " Oxygen fugacity relative to NNO buffer\n" (40 bytes).
constexpr std::size_t prompt_line_slot = 48;

struct Prompt {
  constexpr Prompt(std::string_view text, double MeltInput::*target, DialogueValue kind,
                   std::string_view name, Check test = Check::none)
      : field(target), quantity(kind), wanted{name, unit_of(kind)}, check(test) {
    lay_out_text_line(line, text);
  }

  // The prompt as a text line, laid out at compile time.
  FixedLines<prompt_line_slot> line;
  double MeltInput::*field;
  DialogueValue quantity;
  Wanted wanted;  // the value as a person at a terminal is told about it
  Check check;
};

using Prompts = std::array<Prompt, 14>;

constexpr DialogueValue pressure = DialogueValue::pressure;
constexpr DialogueValue temperature = DialogueValue::temperature;
constexpr DialogueValue content = DialogueValue::content;

// Modes 1 and 2 differ only in the buffer of the offset and in the prompt for the iron, which
// has no colon in mode 2.
constexpr Prompts iron_split_prompts(Prompt offset, std::string_view total_iron) {
  return {
      {offset,
       {"pressure(kbar):", &MeltInput::pressure_kbar, pressure, "pressure", Check::pressure},
       {"temperature(K):", &MeltInput::temperature_k, temperature, "temperature"},
       {"total H2O (wt%) in the system:", &MeltInput::h2o_total_wt, content, "total H2O content"},
       {"SiO2:", &MeltInput::sio2_wt, content, "SiO2 content"},
       {"TiO2:", &MeltInput::tio2_wt, content, "TiO2 content"},
       {"Al2O3:", &MeltInput::al2o3_wt, content, "Al2O3 content"},
       {total_iron, &MeltInput::feo_total_wt, content, "total FeO content"},
       {"MnO:", &MeltInput::mno_wt, content, "MnO content"},
       {"MgO:", &MeltInput::mgo_wt, content, "MgO content"},
       {"CaO:", &MeltInput::cao_wt, content, "CaO content"},
       {"Na2O:", &MeltInput::na2o_wt, content, "Na2O content"},
       {"K2O:", &MeltInput::k2o_wt, content, "K2O content"},
       {"P2O5:", &MeltInput::p2o5_wt, content, "P2O5 content"}}};
}

constexpr Prompts nno_prompts =
    iron_split_prompts({"Oxygen fugacity relative to NNO buffer", &MeltInput::delta_nno,
                        DialogueValue::offset, "oxygen fugacity relative to NNO"},
                       "Total FeO:");
constexpr Prompts fmq_prompts =
    iron_split_prompts({"Oxygen fugacity relative to FMQ buffer", &MeltInput::delta_fmq,
                        DialogueValue::offset, "oxygen fugacity relative to FMQ"},
                       "Total FeO");

constexpr Prompts iron_redox_state_prompts = {{
    {"pressure(kbar):", &MeltInput::pressure_kbar, pressure, "pressure", Check::pressure},
    {"temperature(K):", &MeltInput::temperature_k, temperature, "temperature"},
    {"total H2O (wt%) in the system:", &MeltInput::h2o_total_wt, content, "total H2O content"},
    {"SiO2:", &MeltInput::sio2_wt, content, "SiO2 content"},
    {"TiO2:", &MeltInput::tio2_wt, content, "TiO2 content"},
    {"Al2O3:", &MeltInput::al2o3_wt, content, "Al2O3 content"},
    {"Fe2O3:", &MeltInput::fe2o3_wt, content, "Fe2O3 content", Check::nonzero},
    {"FeO:", &MeltInput::feo_wt, content, "FeO content", Check::nonzero},
    {"MnO:", &MeltInput::mno_wt, content, "MnO content"},
    {"MgO:", &MeltInput::mgo_wt, content, "MgO content"},
    {"CaO:", &MeltInput::cao_wt, content, "CaO content"},
    {"Na2O:", &MeltInput::na2o_wt, content, "Na2O content"},
    {"K2O:", &MeltInput::k2o_wt, content, "K2O content"},
    {"P2O5:", &MeltInput::p2o5_wt, content, "P2O5 content"},
}};

constexpr std::string_view dialogue_rule = "---------------------------------------------------";
constexpr std::string_view input_note = "Note: The variables should be input as follows: ";
constexpr std::string_view one_by_one = "Input the variables one by one as follows:";

bool passes(Check check, double value) {
  switch (check) {
    case Check::pressure:
      return !(value > 0.0 && value < 0.001);
    case Check::nonzero:
      return value != 0.0;
    case Check::none:
      break;
  }
  return true;
}

// Why a refused value starts the dialogue again.
void tell_refusal(Console& console, const Prompt& prompt, double value) {
  if (prompt.check == Check::pressure) {
    tell_pressure_refused(console, value);
  } else {
    tell_zero_iron_refused(console, prompt.wanted.what);
  }
}

// A person at a terminal gets another try at a reply that cannot be read, and is told why a
// value is refused or unlikely; the prompts and checks are the same.
bool ask_at_terminal(Console& console, MeltInput& melt, std::span<const Prompt> prompts) {
  PromptPlace place = PromptPlace::opens_cycle;
  for (const Prompt& prompt : prompts) {
    double& field = melt.*prompt.field;
    const bool typed = console.ask_reply(prompt.line, field, prompt.wanted, place);
    place = PromptPlace::within_cycle;
    if (!passes(prompt.check, field)) {
      tell_refusal(console, prompt, field);
      return false;
    }
    if (typed) {
      warn_if_implausible(console, prompt.quantity, prompt.wanted.what, field);
    }
  }
  return true;
}

bool ask(Console& console, MeltInput& melt, std::span<const Prompt> prompts) {
  if (console.at_terminal()) {
    return ask_at_terminal(console, melt, prompts);
  }
  for (const Prompt& prompt : prompts) {
    console.write_lines(prompt.line);
    double& field = melt.*prompt.field;
    console.read_real_reply(field);
    if (!passes(prompt.check, field)) {
      return false;
    }
  }
  return true;
}

// The headers are the same in every cycle: laid out once, at compile time.
constexpr auto iron_split_header = [] {
  FixedLines<512> lines;
  lay_out_blank_line(lines);
  lay_out_text_line(lines, input_note);
  lay_out_formatted_line(
      lines,
      {blank_field(4),
       text_field(140,
                  "Pressure(kbar),Temperature(K),Total H2O (wt%) in the system,and "
                  "(SiO2,TiO2,Al2O3,FeOtotal,MnO,MgO,Cao,Na2O,K2O) content (wt%) in melt:")});
  lay_out_blank_line(lines);
  lay_out_blank_line(lines);
  lay_out_text_line(lines, one_by_one);
  lay_out_text_line(lines, dialogue_rule);
  return lines;
}();

constexpr auto iron_redox_state_header = [] {
  FixedLines<512> lines;
  lay_out_blank_line(lines);
  lay_out_text_line(lines, input_note);
  lay_out_formatted_line(
      lines,
      {blank_field(4),
       text_field(140,
                  "Pressure(kbar),Temperature(K),Total H2O (wt%) in the system,and "
                  "(SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,Cao,Na2O,K2O) content (wt%) in melt:")});
  lay_out_blank_line(lines);
  lay_out_text_line(lines, " Note: The content of Fe2O3 and FeO shouldn't be zero");
  lay_out_blank_line(lines);
  lay_out_text_line(lines, one_by_one);
  lay_out_text_line(lines, dialogue_rule);
  return lines;
}();

}  // namespace

bool ask_iron_split_at_nno(Console& console, MeltInput& melt) {
  console.write_lines(iron_split_header);
  return ask(console, melt, nno_prompts);
}

bool ask_iron_split_at_fmq(Console& console, MeltInput& melt) {
  console.write_lines(iron_split_header);
  return ask(console, melt, fmq_prompts);
}

bool ask_iron_redox_state(Console& console, MeltInput& melt) {
  console.write_lines(iron_redox_state_header);
  return ask(console, melt, iron_redox_state_prompts);
}

}  // namespace meltredox::console
