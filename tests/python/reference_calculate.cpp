// The library's one-melt call on melts read from standard input, for the Python tests to hold the
// package's array calls against, bit for bit. One melt per line, numbers in any form strtod reads
// (the tests write hexadecimal floats, which are exact):
//   split NNO|FMQ offset feot  T_K P_kbar  sio2 tio2 al2o3 mno mgo cao na2o k2o p2o5 h2o
//   fugacity fe2o3 feo         T_K P_kbar  sio2 ... h2o
//   fraction feot fe3_fet      T_K P_kbar  sio2 ... h2o
// prints the status, then every number of the result as a hexadecimal float, in the order of
// the Result record, separated by blanks.
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "meltredox/meltredox.hpp"

namespace {

double number(std::istringstream& line) {
  std::string word;
  line >> word;
  return std::strtod(word.c_str(), nullptr);
}

}  // namespace

int main() {
  using namespace meltredox;
  std::string text;
  while (std::getline(std::cin, text)) {
    std::istringstream line(text);
    std::string kind;
    line >> kind;
    Iron iron;
    std::optional<Fugacity> fugacity;
    if (kind == "split") {
      std::string buffer;
      line >> buffer;
      const double offset = number(line);
      fugacity = Fugacity{buffer == "NNO" ? Buffer::NNO : Buffer::FMQ, offset};
      iron = Iron::total(number(line));
    } else if (kind == "fugacity") {
      const double fe2o3 = number(line);
      iron = Iron::split(fe2o3, number(line));
    } else {
      const double feot = number(line);
      iron = Iron::ferric_fraction(feot, number(line));
    }
    Conditions at;
    at.temperature_k = number(line);
    at.pressure_kbar = number(line);
    Melt melt;
    for (double* oxide : {&melt.sio2_wt, &melt.tio2_wt, &melt.al2o3_wt, &melt.mno_wt, &melt.mgo_wt,
                          &melt.cao_wt, &melt.na2o_wt, &melt.k2o_wt, &melt.p2o5_wt, &melt.h2o_wt}) {
      *oxide = number(line);
    }
    const Result r = calculate(melt, iron, at, fugacity);
    std::printf("%s", std::string(to_string(r.status)).c_str());
    for (double value :
         {r.fe2o3_wt, r.feo_wt, r.fe3_fet, r.ferrous_ferric_ratio, r.log_fo2, r.log_fo2_nno,
          r.log_fo2_fmq, r.delta_nno, r.delta_fmq, r.k_pol, r.o_bridging, r.o_non_bridging,
          r.o_free, r.hydroxyl, r.structural_term, r.k18, r.k19, r.k20, r.k21}) {
      std::printf(" %a", value);
    }
    std::printf("\n");
  }
  return 0;
}
