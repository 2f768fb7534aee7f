#pragma once

#include <string_view>

#include "app/console.hpp"

namespace meltredox::console {

// What a dialogue value is: its unit, and which values a petrologist would hardly mean.
enum class DialogueValue { offset, pressure, temperature, content };

constexpr std::string_view unit_of(DialogueValue quantity) {
  switch (quantity) {
    case DialogueValue::offset:
      return "log10 units";
    case DialogueValue::pressure:
      return "kbar";
    case DialogueValue::temperature:
      return "K";
    case DialogueValue::content:
      break;
  }
  return "wt%";
}

// The lines below go to a person at a terminal (Console::tell); elsewhere they are not written.
// `what` names the value as its prompt does: "temperature", "SiO2 content".

// Why the dialogue starts again: a pressure above 0 and below 0.001 kbar.
void tell_pressure_refused(Console& console, double pressure_kbar);

// Why the dialogue starts again: an Fe2O3 or FeO content of zero in mode 3.
void tell_zero_iron_refused(Console& console, std::string_view what);

// A warning for a value that is used as typed but is unlikely to be meant: a temperature below
// 1073.15 K (800 °C: typed in °C?), a negative content, a content above 100 wt%.
void warn_if_implausible(Console& console, DialogueValue quantity, std::string_view what,
                         double value);

}  // namespace meltredox::console
