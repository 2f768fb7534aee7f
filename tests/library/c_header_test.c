/* The C header compiles as strict C99 and its worked example gives the library's figures. */
#include <math.h>
#include <meltredox/meltredox.h>
#include <stdio.h>

int main(void) {
  const meltredox_melt basalt = {50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};
  const meltredox_conditions at = {1473.15, 1.0};
  meltredox_result r;
  if (meltredox_iron_split(&basalt, 10.0, &at, MELTREDOX_NNO, 0.0, &r) != MELTREDOX_CONVERGED) {
    return 1;
  }
  /* The shortest round trip of the worked example's Fe2O3 is 1.6191609804787046. */
  if (r.fe2o3_wt != 1.6191609804787046 || fabs(r.fe2o3_wt + r.feo_wt - 10.0) > 1e-14) {
    printf("Fe2O3 %.17g\n", r.fe2o3_wt);
    return 1;
  }
  return 0;
}
