/*
 * Turns a typed list of model names into pointers to the registered models, or into one error
 * message. A single pass over the list gathers the known models, the unknown names and whether a
 * name was empty. The error is chosen only after that pass, so one message can name every unknown
 * model.
 */
#include "models/model_selection.hpp"

#include <algorithm>

#include "models/ignoring_case.hpp"

namespace meltredox::models {

namespace {

constexpr std::string_view all_models = "all";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Comparing addresses is enough, because the models of "all" and those found by name are elements
// of the same registry. "Putirka16,all" therefore gives Putirka16 first, then the other three in
// registry order.
void add_once(std::vector<const RedoxModel*>& models, const RedoxModel* model) {
  if (std::find(models.begin(), models.end(), model) == models.end()) {
    models.push_back(model);
  }
}

std::string quoted_list(const std::vector<std::string_view>& names) {
  std::string text;
  for (const std::string_view name : names) {
    text += text.empty() ? "'" : ", '";
    text += name;
    text += "'";
  }
  return text;
}

}  // namespace

std::string accepted_redox_model_names() {
  std::string names;
  for (const RedoxModel& model : redox_models()) {
    names += model.name;
    names += ", ";
  }
  names += all_models;
  return names;
}

RedoxModelSelection select_redox_models(std::string_view list) {
  RedoxModelSelection selection;
  std::vector<std::string_view> unknown;
  bool empty_name = false;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    // After the last comma, comma is npos and the length is huge; substr cuts it at the end of the
    // list, so the last name needs no case of its own.
    const std::string_view name = trimmed(list.substr(start, comma - start));
    if (name.empty()) {
      empty_name = true;
    } else if (equal_ignoring_case(name, all_models)) {
      for (const RedoxModel& model : redox_models()) {
        add_once(selection.models, &model);
      }
    } else if (const RedoxModel* model = find_redox_model(name)) {
      add_once(selection.models, model);
    } else {
      unknown.push_back(name);
    }
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }

  const std::string accepted = " (accepted: " + accepted_redox_model_names() + ")";
  // The blank list is tested first because it also sets empty_name. Unknown names come before
  // empty ones: "KC93," reports KC93.
  if (trimmed(list).empty()) {
    selection.error = "no redox model named" + accepted;
  } else if (!unknown.empty()) {
    selection.error = (unknown.size() == 1 ? "unknown redox model " : "unknown redox models ") +
                      quoted_list(unknown) + accepted;
  } else if (empty_name) {
    selection.error = "empty redox model name in '" + std::string(list) + "'" + accepted;
  }
  if (!selection.ok()) {
    selection.models.clear();
  }
  return selection;
}

}  // namespace meltredox::models
