#pragma once

#include <array>
#include <string_view>

#include "meltredox/columns.hpp"

namespace meltredox::redox {

// The library's columns by the names its bindings give them (those of the members): the one list
// that the Python and JavaScript column calls, and the Monte Carlo draws, read them through.
struct InputMember {
  std::string_view name;
  const double* InputColumns::*member;
};

// In the order of InputColumns, which is also the order of the draws' random streams.
inline constexpr std::array<InputMember, 17> input_members = {{
    {"sio2_wt", &InputColumns::sio2_wt},
    {"tio2_wt", &InputColumns::tio2_wt},
    {"al2o3_wt", &InputColumns::al2o3_wt},
    {"mno_wt", &InputColumns::mno_wt},
    {"mgo_wt", &InputColumns::mgo_wt},
    {"cao_wt", &InputColumns::cao_wt},
    {"na2o_wt", &InputColumns::na2o_wt},
    {"k2o_wt", &InputColumns::k2o_wt},
    {"p2o5_wt", &InputColumns::p2o5_wt},
    {"h2o_wt", &InputColumns::h2o_wt},
    {"feot_wt", &InputColumns::feot_wt},
    {"fe2o3_wt", &InputColumns::fe2o3_wt},
    {"feo_wt", &InputColumns::feo_wt},
    {"fe3_fet", &InputColumns::fe3_fet},
    {"temperature_k", &InputColumns::temperature_k},
    {"pressure_kbar", &InputColumns::pressure_kbar},
    {"offset", &InputColumns::offset},
}};

struct ResultMember {
  std::string_view name;
  double* ResultColumns::*member;
};

// The number columns of ResultColumns, in its order.
inline constexpr std::array<ResultMember, 19> result_members = {{
    {"fe2o3_wt", &ResultColumns::fe2o3_wt},
    {"feo_wt", &ResultColumns::feo_wt},
    {"fe3_fet", &ResultColumns::fe3_fet},
    {"ferrous_ferric_ratio", &ResultColumns::ferrous_ferric_ratio},
    {"log_fo2", &ResultColumns::log_fo2},
    {"log_fo2_nno", &ResultColumns::log_fo2_nno},
    {"log_fo2_fmq", &ResultColumns::log_fo2_fmq},
    {"delta_nno", &ResultColumns::delta_nno},
    {"delta_fmq", &ResultColumns::delta_fmq},
    {"k_pol", &ResultColumns::k_pol},
    {"o_bridging", &ResultColumns::o_bridging},
    {"o_non_bridging", &ResultColumns::o_non_bridging},
    {"o_free", &ResultColumns::o_free},
    {"hydroxyl", &ResultColumns::hydroxyl},
    {"structural_term", &ResultColumns::structural_term},
    {"k18", &ResultColumns::k18},
    {"k19", &ResultColumns::k19},
    {"k20", &ResultColumns::k20},
    {"k21", &ResultColumns::k21},
}};

}  // namespace meltredox::redox
