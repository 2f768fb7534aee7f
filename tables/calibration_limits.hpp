#pragma once

// Each model's calibration limits, as the outside_calibration column applies them, for the front
// ends that show them (the Python package's validation report): the engine's word on them, so
// that no front end reaches past the engine for the models' data.

#include "models/calibration.hpp"

namespace meltredox::tables {

using models::Calibration;
using models::calibrations;
using models::CompositionEnvelope;
using models::OxideRange;

}  // namespace meltredox::tables
