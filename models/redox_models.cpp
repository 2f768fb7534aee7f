/*
 * Holds the published models in one constant array and looks them up by name or position. The
 * spans, pointers and indices given out all refer to this array, so they stay valid for the whole
 * run and can be compared by address.
 */
#include "models/redox_models.hpp"

#include <algorithm>
#include <array>

#include "models/borisov_2018.hpp"
#include "models/ignoring_case.hpp"
#include "models/kress_carmichael_1991.hpp"
#include "models/oneill_2018.hpp"
#include "models/putirka_2016.hpp"

namespace meltredox::models {

namespace {

// The order matters: it is the order of "all" and gives each model its index, so a new entry
// placed before others renumbers them.
constexpr std::array registry{
    RedoxModel{"KC91", "Kress & Carmichael (1991), Contrib. Mineral. Petrol. 108:82-92, eq. 7",
               true, kc91::ferric_fraction, kc91::log_fo2},
    RedoxModel{"Borisov18",
               "Borisov, Behrens & Holtz (2018), Contrib. Mineral. Petrol. 173:98, eq. 4", false,
               borisov18::ferric_fraction, borisov18::log_fo2},
    RedoxModel{"ONeill18",
               "O'Neill, Berry & Mallmann (2018), Earth Planet. Sci. Lett. 504:152-162, eq. 9a",
               false, oneill18::ferric_fraction, oneill18::log_fo2},
    RedoxModel{"Putirka16", "Putirka (2016), Am. Mineral. 101:819-840, eq. 6b", false,
               putirka16::ferric_fraction, putirka16::log_fo2},
};

static_assert(registry.size() == published_model_count);

}  // namespace

std::size_t model_index(const RedoxModel& model) {
  // The model must be an element of the registry itself. A copy has another address, and the
  // subtraction would then be undefined.
  return static_cast<std::size_t>(&model - registry.data());
}

std::span<const RedoxModel> redox_models() {
  return registry;
}

const RedoxModel* find_redox_model(std::string_view name) {
  const auto found = std::find_if(
      registry.begin(), registry.end(),
      [name](const RedoxModel& model) { return equal_ignoring_case(model.name, name); });
  return found == registry.end() ? nullptr : &*found;
}

}  // namespace meltredox::models
