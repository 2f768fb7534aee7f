/*
 * Gives access by name to a set of published redox models, and to two buffer curves at given
 * conditions. Both calculations look the model up, reduce the melt to its water-free oxides with
 * total iron, and call the model's own function. One goes from oxygen fugacity to ferric fraction,
 * the other goes back.
 */
#include "meltredox/published_models.hpp"

#include <limits>

#include "models/frost_1991_buffers.hpp"
#include "models/redox_models.hpp"

namespace meltredox {
inline namespace v1 {

namespace {

// The initialiser is positional, so its order must match the members of AnhydrousMelt. The melt's
// water is not passed on.
models::AnhydrousMelt anhydrous(const Melt& m, double feot_wt) {
  return {m.sio2_wt, m.tio2_wt, m.al2o3_wt, feot_wt,  m.mno_wt,
          m.mgo_wt,  m.cao_wt,  m.na2o_wt,  m.k2o_wt, m.p2o5_wt};
}

}  // namespace

std::vector<std::string_view> published_model_names() {
  std::vector<std::string_view> names;
  // Names come in the order of the model list; the views do not own their characters.
  for (const models::RedoxModel& model : models::redox_models()) {
    names.push_back(model.name);
  }
  return names;
}

double published_ferric_fraction(std::string_view name, const Melt& melt, double feot_wt,
                                 const Conditions& at, double log_fo2) {
  const models::RedoxModel* model = models::find_redox_model(name);
  // An unknown name gives NaN, not an exception, here and in published_log_fo2.
  return model == nullptr ? std::numeric_limits<double>::quiet_NaN()
                          : model->ferric_fraction(anhydrous(melt, feot_wt), at.temperature_k,
                                                   at.pressure_kbar, log_fo2);
}

double published_log_fo2(std::string_view name, const Melt& melt, double feot_wt,
                         const Conditions& at, double fe3_fet) {
  const models::RedoxModel* model = models::find_redox_model(name);
  return model == nullptr ? std::numeric_limits<double>::quiet_NaN()
                          : model->log_fo2(anhydrous(melt, feot_wt), at.temperature_k,
                                           at.pressure_kbar, fe3_fet);
}

double log_fo2_qfm_frost91(const Conditions& at) {
  return models::log_fo2_qfm_frost91(at.temperature_k, at.pressure_kbar);
}

double log_fo2_nno_frost91(const Conditions& at) {
  return models::log_fo2_nno_frost91(at.temperature_k, at.pressure_kbar);
}

}  // namespace v1
}  // namespace meltredox
