/* The column call refuses result columns that share memory with an input or with each other
 * (their rows would depend on the thread count) by its own status, -3, before it computes any
 * row; input columns may share theirs, and columns that only touch are apart. */
#include <meltredox/meltredox.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void expect(int condition, const char* what) {
  if (!condition) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

enum { rows = 4096 };

/* One block of memory for every column, so that a test may place them where it likes. */
static double memory[9 * rows];
static uint8_t status[2 * rows];

static double* sio2 = memory + rows;
static double* mgo = memory + 2 * rows;
static double* feot = memory + 3 * rows;
static double* t = memory + 4 * rows;
static double* p = memory + 5 * rows;
static double* offset = memory + 6 * rows;
static double* first_free = memory + 7 * rows; /* just after the offset's last byte */

static void fill(void) {
  size_t i;
  for (i = 0; i < rows; ++i) {
    sio2[i] = 50.0 + (double)(i % 7);
    mgo[i] = 8.0;
    feot[i] = 10.0;
    t[i] = 1473.15;
    p[i] = 1.0;
    offset[i] = 0.0;
  }
}

static meltredox_input_columns input(void) {
  meltredox_input_columns in;
  memset(&in, 0, sizeof in);
  in.rows = rows;
  in.sio2_wt = sio2;
  in.mgo_wt = mgo;
  in.feot_wt = feot;
  in.temperature_k = t;
  in.pressure_kbar = p;
  in.offset = offset;
  in.buffer = MELTREDOX_FMQ;
  return in;
}

/* The call with results into `fe2o3` (and `feo`, and the status), leaving the inputs as they
 * were: refused with -3, nothing is written. */
static void refused(double* fe2o3, double* feo, uint8_t* status_column, const char* what) {
  const meltredox_input_columns in = input();
  meltredox_result_columns out;
  memset(&out, 0, sizeof out);
  out.fe2o3_wt = fe2o3;
  out.feo_wt = feo;
  out.status = status_column;
  fill();
  memset(status, 0xAB, sizeof status);
  {
    const double before = sio2[1];
    expect(meltredox_calculate_columns(&in, &out, 0) == -3, what);
    expect(sio2[1] == before && status[0] == 0xAB && status[rows] == 0xAB,
           "and nothing is written");
  }
}

int main(void) {
  const meltredox_input_columns in = input();
  meltredox_result_columns out;

  refused(sio2 + 1, NULL, NULL, "a result column on an input shifted by a row is refused");
  refused(sio2, NULL, NULL, "a result column on an input itself is refused");
  refused(sio2 - 1, NULL, NULL, "a result column that ends inside an input is refused");
  refused(first_free, first_free + rows / 2, NULL, "two result columns that overlap are refused");
  refused(first_free, NULL, (uint8_t*)(first_free + rows - 1),
          "a status column inside a number column is refused");
  refused(first_free, NULL, (uint8_t*)(p + rows) - 1, "a status column over an input's last byte");

  /* Inputs that share an array (SiO2 as MgO too), results just after an input and just after
   * each other: computed, and the same values for one thread and for many. */
  {
    meltredox_input_columns shared = in;
    double* one = first_free;
    double* many = first_free + rows;
    shared.mgo_wt = shared.sio2_wt;
    fill();
    memset(&out, 0, sizeof out);
    out.fe2o3_wt = one;
    expect(meltredox_calculate_columns(&shared, &out, 1) == 0, "inputs may share an array");
    out.fe2o3_wt = many;
    out.status = status;
    expect(meltredox_calculate_columns(&shared, &out, 0) == 0, "columns that touch are apart");
    expect(memcmp(one, many, rows * sizeof(double)) == 0, "the same rows on any threads");
    expect(out.status[0] == MELTREDOX_CONVERGED, "and computed");
  }

  /* No row: nothing to overlap. An array that would run past the end of memory: -1. */
  {
    meltredox_input_columns none = in;
    none.rows = 0;
    memset(&out, 0, sizeof out);
    out.fe2o3_wt = sio2;
    expect(meltredox_calculate_columns(&none, &out, 0) == 0, "no row: no overlap");
    none.rows = SIZE_MAX / 4;
    out.fe2o3_wt = first_free;
    expect(meltredox_calculate_columns(&none, &out, 0) == -1, "columns beyond memory: -1");
  }
  return failures == 0 ? 0 : 1;
}
