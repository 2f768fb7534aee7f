// The bits of the C library functions the model calls (exp, log, log10, sqrt and pow as it uses
// pow: 10^y, x^0.25, x^-1.7165) on a fixed sequence of arguments in the ranges the model meets,
// one line each: built natively and for WebAssembly by bench/web_libm.sh, which compares them.
// Usage: libm_bits [COUNT]   (COUNT arguments per function, default 200000)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15ull;

// xorshift64: the same arguments on every platform, made without the functions measured.
double uniform(double low, double high) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
}

// A mantissa in [1, 2) and a power of two, by exact arithmetic.
double scaled(int low, int high) {
  const double mantissa = uniform(1, 2);
  const int exponent = static_cast<int>(uniform(low, high));
  return std::ldexp(mantissa, exponent);
}

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 200000;
  const char* names[] = {"exp",       "log",         "log10",         "sqrt",
                         "pow(10,y)", "pow(x,0.25)", "pow(x,-1.7165)"};
  const double exponent = static_cast<double>(-1.7165f);  // as model/structure.cpp rounds it
  for (int f = 0; f < 7; ++f) {
    for (long i = 0; i < count; ++i) {
      double x = 0;
      double r = 0;
      switch (f) {
        case 0:
          x = uniform(-60, 10);
          r = std::exp(x);
          break;
        case 1:
          x = scaled(-75, 15);
          r = std::log(x);
          break;
        case 2:
          x = scaled(-75, 15);
          r = std::log10(x);
          break;
        case 3:
          x = scaled(-75, 15);
          r = std::sqrt(x);
          break;
        case 4:
          x = uniform(-30, 30);
          r = std::pow(10.0, x);
          break;
        case 5:
          x = scaled(-75, 3);
          r = std::pow(x, 0.25);
          break;
        default:
          x = uniform(0.05, 20);
          r = std::pow(x, exponent);
          break;
      }
      std::printf("%s %016llx %016llx\n", names[f], static_cast<unsigned long long>(bits(x)),
                  static_cast<unsigned long long>(bits(r)));
    }
  }
}
