#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/redox_models.hpp"

namespace meltredox::models {

struct RedoxModelSelection {
  std::vector<const RedoxModel*> models;  // in the order named, each once
  std::string error;                      // empty when every name was known

  bool ok() const { return error.empty(); }
};

// Reads a comma-separated list of model names ("KC91,Borisov18", spaces around names allowed,
// case ignored) or "all" for every model, so that the batch program and the Python module accept
// the same lists and reject a wrong one with the same message, which names the accepted ones:
//   unknown redox model 'KC93' (accepted: KC91, Borisov18, ONeill18, Putirka16, all)
// On an error the selection holds no models.
RedoxModelSelection select_redox_models(std::string_view list);

// "KC91, Borisov18, ONeill18, Putirka16, all": the accepted names, for help texts.
std::string accepted_redox_model_names();

}  // namespace meltredox::models
