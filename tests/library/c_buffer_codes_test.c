/* Buffer codes from C that are neither MELTREDOX_NNO nor MELTREDOX_FMQ: refused by name in the
 * one-melt call and in every row of the column call that reads them, never computed as FMQ. */
#include <math.h>
#include <meltredox/meltredox.h>
#include <stdio.h>
#include <string.h>

/* Every check goes through expect, which prints a miss and raises the shared failures count
   without stopping, so one run reports them all; main turns the count into the exit code. A
   refusal is recognised by its status, by the words of its problem and by NaN in the numbers. The
   one-melt test first shows that NNO and FMQ give different Fe2O3, so a row computed at the wrong
   buffer can be told apart; the column test then holds its two valid rows to one-melt results. */
static int failures = 0;

static void expect(int condition, const char* what, long code) {
  if (!condition) {
    printf("FAILED: %s (code %ld)\n", what, code);
    ++failures;
  }
}

static const meltredox_melt basalt = {50.0, 1.5, 15.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 1.0};
static const meltredox_conditions at = {1473.15, 1.0};

/* The quantity the library names for a problem with the offset, taken from a NaN offset. */
static int offset_quantity(void) {
  /* A NaN offset in otherwise valid input makes the offset the reported quantity, so its code is
     learned from the library and not written here as a number. */
  meltredox_result r;
  meltredox_iron_split(&basalt, 10.0, &at, MELTREDOX_NNO, NAN, &r);
  return r.problem_quantity;
}

static int says_unknown_buffer(int quantity, int kind) {
  /* The expected sentence has 42 characters; a buffer too short for it would cut the text and fail
     the comparison. */
  char why[128];
  meltredox_describe_problem(quantity, kind, why, sizeof why);
  return quantity == offset_quantity() &&
         strcmp(why, "the offset's buffer is neither NNO nor FMQ") == 0;
}

static void one_melt(void) {
  /* 256 has a low byte of 0 and would pass as NNO if the code were narrowed to a byte before the
     check; -1 would turn into 255. */
  const long codes[] = {2, 7, 255, 256, -1, 1000000};
  meltredox_result nno, fmq;
  size_t i;
  expect(meltredox_iron_split(&basalt, 10.0, &at, MELTREDOX_NNO, 0.0, &nno) == MELTREDOX_CONVERGED,
         "NNO is computed", 0);
  expect(meltredox_iron_split(&basalt, 10.0, &at, MELTREDOX_FMQ, 0.0, &fmq) == MELTREDOX_CONVERGED,
         "FMQ is computed", 1);
  expect(nno.fe2o3_wt != fmq.fe2o3_wt, "the two buffers differ", 1);
  for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
    meltredox_result r;
    const meltredox_status status =
        meltredox_iron_split(&basalt, 10.0, &at, (meltredox_buffer)codes[i], 0.0, &r);
    expect(status == MELTREDOX_INVALID_INPUT, "a code that is no buffer is invalid input",
           codes[i]);
    expect(r.status == MELTREDOX_INVALID_INPUT, "and the result says so", codes[i]);
    expect(says_unknown_buffer(r.problem_quantity, r.problem_kind), "the offset's buffer is named",
           codes[i]);
    expect(isnan(r.fe2o3_wt) && isnan(r.log_fo2) && isnan(r.delta_fmq), "and no number", codes[i]);
  }
}

/* An enum constant is a constant expression in C, which the initialised arrays below need for
   their size; a const int would not do. */
enum { rows = 6 };

static void column_call(void) {
  /* Rows 0-4 split FeOT at an offset; row 5 has no offset and does not read its buffer. */
  const double nan = NAN;
  double sio2[rows], mgo[rows], t[rows], p[rows];
  /* NaN marks a cell as not given, so row 5 offers only Fe2O3 and FeO. */
  const double feot[rows] = {10.0, 10.0, 10.0, 10.0, 10.0, nan};
  const double fe2o3[rows] = {nan, nan, nan, nan, nan, 1.6};
  const double feo[rows] = {nan, nan, nan, nan, nan, 8.4};
  const double offset[rows] = {0.0, 0.0, 0.0, 0.0, 0.0, nan};
  /* Row 5 also carries a code that is no buffer, 9, so its convergence shows that the code was not
     read. */
  const uint8_t codes[rows] = {MELTREDOX_NNO, MELTREDOX_FMQ, 2, 7, 255, 9};
  const int single_codes[] = {2, 255, 256, -1};
  meltredox_input_columns in;
  meltredox_result_columns out;
  uint8_t status[rows], quantity[rows], kind[rows];
  double fe2o3_out[rows];
  meltredox_result nno, fmq;
  size_t i, k;
  for (i = 0; i < rows; ++i) {
    sio2[i] = 50.0;
    mgo[i] = 8.0;
    t[i] = 1473.15;
    p[i] = 1.0;
  }
  /* Zeroing leaves the columns not set below null, which means not given. */
  memset(&in, 0, sizeof in);
  memset(&out, 0, sizeof out);
  in.rows = rows;
  in.sio2_wt = sio2;
  in.mgo_wt = mgo;
  in.feot_wt = feot;
  in.fe2o3_wt = fe2o3;
  in.feo_wt = feo;
  in.temperature_k = t;
  in.pressure_kbar = p;
  in.offset = offset;
  in.buffers = codes;
  out.status = status;
  out.problem_quantity = quantity;
  out.problem_kind = kind;
  out.fe2o3_wt = fe2o3_out;
  expect(meltredox_calculate_columns(&in, &out, 1) == 0, "the column call runs", 0);
  {
    /* Oxides without a column count as 0 in the column call, so the matching melt spells them as
       0.0 and the Fe2O3 values can be compared exactly. */
    const meltredox_melt melt = {50.0, 0.0, 0.0, 0.0, 8.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    meltredox_iron_split(&melt, 10.0, &at, MELTREDOX_NNO, 0.0, &nno);
    meltredox_iron_split(&melt, 10.0, &at, MELTREDOX_FMQ, 0.0, &fmq);
  }
  expect(status[0] == MELTREDOX_CONVERGED && fe2o3_out[0] == nno.fe2o3_wt, "a row at NNO", 0);
  expect(status[1] == MELTREDOX_CONVERGED && fe2o3_out[1] == fmq.fe2o3_wt, "a row at FMQ", 1);
  for (i = 2; i < 5; ++i) {
    expect(status[i] == MELTREDOX_INVALID_INPUT, "a row code that is no buffer is invalid input",
           codes[i]);
    expect(says_unknown_buffer(quantity[i], kind[i]), "the offset's buffer is named", codes[i]);
    expect(isnan(fe2o3_out[i]), "and no number", codes[i]);
  }
  expect(status[5] == MELTREDOX_CONVERGED, "a row without an offset ignores its code", 9);

  /* Without per-row codes the single in.buffer applies to all rows. Rows 0 and 1 converged in the
     call above, so their refusal comes from this code. */
  in.buffers = NULL;
  for (k = 0; k < sizeof single_codes / sizeof single_codes[0]; ++k) {
    in.buffer = single_codes[k];
    expect(meltredox_calculate_columns(&in, &out, 1) == 0, "the column call runs", in.buffer);
    for (i = 0; i < 5; ++i) {
      expect(status[i] == MELTREDOX_INVALID_INPUT && says_unknown_buffer(quantity[i], kind[i]),
             "the single code that is no buffer refuses every offset row", in.buffer);
    }
    expect(status[5] == MELTREDOX_CONVERGED, "a row without an offset ignores it", in.buffer);
  }
}

int main(void) {
  one_melt();
  column_call();
  return failures == 0 ? 0 : 1;
}
