/* The worked example of the model through the C interface: the iron split of a hydrous basalt at
 * the NNO buffer, 1473.15 K and 1 kbar, then the oxygen fugacity with 1.6 wt% Fe2O3 and 8.4 wt%
 * FeO. */
#include <meltredox/meltredox.h>
#include <stdio.h>
#include <stdlib.h>

/* The shortest %.*g text that reads back as the same double. */
static void print_shortest(const char* label, double x) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, x);
    if (strtod(text, NULL) == x) {
      break;
    }
  }
  printf("%s = %s", label, text);
}

int main(void) {
  const meltredox_melt basalt = {50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};
  const meltredox_conditions at = {1473.15, 1.0};
  meltredox_result r;

  printf("meltredox %s\n", meltredox_version());
  meltredox_status status = meltredox_iron_split(&basalt, 10.0, &at, MELTREDOX_NNO, 0.0, &r);
  printf("at NNO: ");
  print_shortest("Fe2O3", r.fe2o3_wt);
  printf(" wt%%, ");
  print_shortest("FeO", r.feo_wt);
  printf(" wt%%, status %s\n", meltredox_status_name(status));

  status = meltredox_oxygen_fugacity(&basalt, 1.6, 8.4, &at, &r);
  printf("with Fe2O3 1.6 and FeO 8.4: ");
  print_shortest("DNNO", r.delta_nno);
  printf(", ");
  print_shortest("DFMQ", r.delta_fmq);
  printf(", status %s\n", meltredox_status_name(status));

  /* A refused input says why. */
  const meltredox_melt wet = {50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, -1.0};
  status = meltredox_iron_split(&wet, 10.0, &at, MELTREDOX_NNO, 0.0, &r);
  char why[128];
  meltredox_describe_problem(r.problem_quantity, r.problem_kind, why, sizeof why);
  printf("with H2O -1: status %s: %s\n", meltredox_status_name(status), why);
  return 0;
}
