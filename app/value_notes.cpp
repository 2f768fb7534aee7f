#include "app/value_notes.hpp"

#include "app/message_line.hpp"

namespace meltredox::console {

namespace {

constexpr std::string_view asked_again = ": the melt is asked again from its first value";
constexpr std::string_view used_as_typed = "; the value is used as typed";

// 800 °C. Few of the melts this model is used for are cooler, and below it land temperatures in
// °C typed at the kelvin prompt, up to 1073 (an andesite's 1050 °C read as 1050 K). A cooler
// hydrous rhyolite only gets a reminder: the value is used as typed.
constexpr double lowest_likely_temperature_k = 1073.15;
constexpr double celsius_zero_k = 273.15;

}  // namespace

void tell_pressure_refused(Console& console, double pressure_kbar) {
  MessageLine line;
  line << "meltredox: pressure " << pressure_kbar << " kbar is below 0.001 kbar" << asked_again;
  console.tell(line);
}

void tell_zero_iron_refused(Console& console, std::string_view what) {
  MessageLine line;
  line << "meltredox: the " << what << " is zero, and mode 3 needs Fe2O3 and FeO other than zero"
       << asked_again;
  console.tell(line);
}

void warn_if_implausible(Console& console, DialogueValue quantity, std::string_view what,
                         double value) {
  MessageLine line;
  line << "meltredox: warning: " << what << ' ' << value << ' ' << unit_of(quantity);
  if (quantity == DialogueValue::temperature && value < lowest_likely_temperature_k) {
    line << " is below 1073.15 K (800 \u00B0C): did you type \u00B0C?";
    if (value > -celsius_zero_k) {
      line << ' ' << value << " \u00B0C is ";
      line.fixed(value + celsius_zero_k) << " K";
    }
  } else if (quantity == DialogueValue::content && value < 0.0) {
    line << " is negative";
  } else if (quantity == DialogueValue::content && value > 100.0) {
    line << " is above 100 wt%";
  } else {
    return;
  }
  line << used_as_typed;
  console.tell(line);
}

}  // namespace meltredox::console
