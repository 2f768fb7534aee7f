/* What C callers keep: the codes of statuses, quantities and problems, the words of each, and
 * the layout of every record. A change to any of them breaks programs and files made with an
 * earlier version, so each value is written out here, not taken from the header. */
#include <meltredox/meltredox.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

/* Holds the library's answers and record layouts against literals in four independent passes:
   status names and enumerator values, quantity words, problem words, and field offsets. Texts go
   through expect_text, numbers and enumerators through expect_size; both print a mismatch, add to
   the shared count and go on, so one run lists every difference. The passes also probe the code
   just after the last known one, so adding a status, quantity or problem kind fails here until its
   table is extended. */
static int failures = 0;

static void expect_text(const char* got, const char* want, const char* what, int code) {
  if (strcmp(got, want) != 0) {
    printf("FAILED: %s %d: \"%s\", not \"%s\"\n", what, code, got, want);
    ++failures;
  }
}

/* Enumerators are passed here too; a negative one would convert to a huge size_t and so still
   differ from the small value wanted. */
static void expect_size(size_t got, size_t want, const char* what) {
  if (got != want) {
    /* The casts make the arguments match %lu whatever integer type size_t is. */
    printf("FAILED: %s is %lu, not %lu\n", what, (unsigned long)got, (unsigned long)want);
    ++failures;
  }
}

/* Offsets are counted in these units, so the same expectations hold where pointers take 4 bytes
   and where they take 8. */
#define D sizeof(double)
#define P sizeof(void*)

static void statuses(void) {
  /* The position in the array is the status code, so the order of the names is part of what is
     checked. */
  static const char* const names[] = {"not_computed",         "converged",  "step_limit",
                                      "vanishing_derivative", "not_finite", "invalid_input"};
  int s;
  for (s = 0; s < 6; ++s) {
    expect_text(meltredox_status_name(s), names[s], "status", s);
  }
  /* One code past the last and one below the first: both must give a word, not a read outside the
     library's names. */
  expect_text(meltredox_status_name(6), "unknown", "status", 6);
  expect_text(meltredox_status_name(-1), "unknown", "status", -1);
  expect_size(MELTREDOX_NOT_COMPUTED, 0, "MELTREDOX_NOT_COMPUTED");
  expect_size(MELTREDOX_CONVERGED, 1, "MELTREDOX_CONVERGED");
  expect_size(MELTREDOX_STEP_LIMIT, 2, "MELTREDOX_STEP_LIMIT");
  expect_size(MELTREDOX_VANISHING_DERIVATIVE, 3, "MELTREDOX_VANISHING_DERIVATIVE");
  expect_size(MELTREDOX_NOT_FINITE, 4, "MELTREDOX_NOT_FINITE");
  expect_size(MELTREDOX_INVALID_INPUT, 5, "MELTREDOX_INVALID_INPUT");
  expect_size(MELTREDOX_NNO, 0, "MELTREDOX_NNO");
  expect_size(MELTREDOX_FMQ, 1, "MELTREDOX_FMQ");
}

/* Every quantity code named in a problem, by the words of "not a finite number". */
static void quantities(void) {
  /* Indexed by quantity code: 0 is the general "the input", 4 is FeOT. The comparison is by bytes,
     so the Σ in this file must have the same encoding as in the library. */
  static const char* const subjects[] = {"the input",   "SiO2",     "TiO2",  "Al2O3", "FeOT",
                                         "Fe2O3",       "FeO",      "MnO",   "MgO",   "CaO",
                                         "Na2O",        "K2O",      "P2O5",  "H2O",   "Fe3+/ΣFe",
                                         "temperature", "pressure", "offset"};
  char text[160];
  char want[160];
  int q;
  for (q = 0; q < 18; ++q) {
    /* Kind 1 is "not a finite number", whose sentence begins with the quantity, so it shows the
       words of each code in turn. */
    meltredox_describe_problem(q, 1, text, sizeof text);
    snprintf(want, sizeof want, "%s is not a finite number", subjects[q]);
    expect_text(text, want, "quantity", q);
  }
  /* No words for a code the library does not know: a caller sees that it is not one. */
  expect_size(meltredox_describe_problem(18, 1, text, sizeof text), 0, "quantity 18's words");
  /* 257 would become 1, which is SiO2, if the code were cut to a byte; the length 0 shows that it
     is looked up whole. */
  expect_size(meltredox_describe_problem(256 + 1, 1, text, sizeof text), 0, "quantity 257's words");
  expect_size(meltredox_describe_problem(-1, 1, text, sizeof text), 0, "quantity -1's words");
}

/* Every problem kind has its words; the codes after the last have none. */
static void problem_kinds(void) {
  /* Indexed by problem kind. The loop passes quantity 1, SiO2, throughout, so sentences 1, 2 and
     13 start with it, while one such as "FeOT is zero" keeps its own subject whatever the
     quantity. The parentheses mark two adjacent literals that join into a single entry; a comma
     between them would shift every later kind by one. */
  static const char* const words[] = {
      "",
      "SiO2 is not a finite number",
      "SiO2 is negative",
      "the temperature must be above 0 K",
      "a pressure above 0 and below 0.001 kbar is refused",
      "the composition is empty: every oxide and the water are 0",
      "the offset is more than 15 log units from the buffer",
      "Fe3+/ΣFe must lie above 0 and below 1: a molar fraction, not a percentage (36 % is 0.36)",
      "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO",
      "FeO is zero: the oxygen fugacity needs Fe2O3 and FeO",
      ("the iron split at an imposed oxygen fugacity takes its iron from FeOT, not from Fe2O3 "
       "and FeO"),
      "nothing to compute: give an offset (with FeOT), or Fe2O3 and FeO, or FeOT and Fe3+/ΣFe",
      "FeOT is zero: the oxygen fugacity needs iron",
      "SiO2 is not given",
      "the model's result is not finite for this melt",
      "the offset's buffer is neither NNO nor FMQ",
  };
  /* Must hold the longest sentence with its terminator, since a cut one would not match. */
  char text[160];
  int k;
  for (k = 0; k < 16; ++k) {
    meltredox_describe_problem(1, k, text, sizeof text);
    expect_text(text, words[k], "problem kind", k);
  }
  expect_size(meltredox_describe_problem(1, 16, text, sizeof text), 0, "problem kind 16's words");
}

static void layouts(void) {
  /* Ten doubles without padding: with 8-byte doubles the record takes 80 bytes and h2o_wt starts
     at 72. */
  expect_size(sizeof(meltredox_melt), 10 * D, "sizeof(meltredox_melt)");
  expect_size(offsetof(meltredox_melt, sio2_wt), 0, "meltredox_melt.sio2_wt");
  expect_size(offsetof(meltredox_melt, al2o3_wt), 2 * D, "meltredox_melt.al2o3_wt");
  expect_size(offsetof(meltredox_melt, mno_wt), 3 * D, "meltredox_melt.mno_wt");
  expect_size(offsetof(meltredox_melt, h2o_wt), 9 * D, "meltredox_melt.h2o_wt");
  expect_size(sizeof(meltredox_conditions), 2 * D, "sizeof(meltredox_conditions)");

  /* With 4-byte ints and 8-byte doubles this is 16 + 152 = 168 bytes. The four ints fill 16 bytes,
     so the doubles follow without padding, and k21, the last of them, starts at 16 + 144 = 160. */
  expect_size(sizeof(meltredox_result), 4 * sizeof(int) + 19 * D, "sizeof(meltredox_result)");
  expect_size(offsetof(meltredox_result, newton_steps), 3 * sizeof(int),
              "meltredox_result.newton_steps");
  expect_size(offsetof(meltredox_result, fe2o3_wt), 4 * sizeof(int), "meltredox_result.fe2o3_wt");
  expect_size(offsetof(meltredox_result, log_fo2), 4 * sizeof(int) + 4 * D,
              "meltredox_result.log_fo2");
  expect_size(offsetof(meltredox_result, delta_fmq), 4 * sizeof(int) + 8 * D,
              "meltredox_result.delta_fmq");
  expect_size(offsetof(meltredox_result, structural_term), 4 * sizeof(int) + 14 * D,
              "meltredox_result.structural_term");
  expect_size(offsetof(meltredox_result, k21), 4 * sizeof(int) + 18 * D, "meltredox_result.k21");

  /* One size_t comes before the column pointers. With 8 bytes for each, sio2_wt is at 8, feot_wt
     at 88, temperature_k at 120, and the single buffer follows the last pointer at 152. */
  expect_size(offsetof(meltredox_input_columns, sio2_wt), sizeof(size_t),
              "meltredox_input_columns.sio2_wt");
  expect_size(offsetof(meltredox_input_columns, feot_wt), sizeof(size_t) + 10 * P,
              "meltredox_input_columns.feot_wt");
  expect_size(offsetof(meltredox_input_columns, temperature_k), sizeof(size_t) + 14 * P,
              "meltredox_input_columns.temperature_k");
  expect_size(offsetof(meltredox_input_columns, offset), sizeof(size_t) + 16 * P,
              "meltredox_input_columns.offset");
  expect_size(offsetof(meltredox_input_columns, buffers), sizeof(size_t) + 17 * P,
              "meltredox_input_columns.buffers");
  expect_size(offsetof(meltredox_input_columns, buffer), sizeof(size_t) + 18 * P,
              "meltredox_input_columns.buffer");

  /* This record is pointers alone, 23 of them: with 8-byte pointers k21 starts at 176 and the
     whole takes 184, so a column added at the end shows up in the size. */
  expect_size(offsetof(meltredox_result_columns, newton_steps), 3 * P,
              "meltredox_result_columns.newton_steps");
  expect_size(offsetof(meltredox_result_columns, fe2o3_wt), 4 * P,
              "meltredox_result_columns.fe2o3_wt");
  expect_size(offsetof(meltredox_result_columns, k21), 22 * P, "meltredox_result_columns.k21");
  expect_size(sizeof(meltredox_result_columns), 23 * P, "sizeof(meltredox_result_columns)");
}

int main(void) {
  statuses();
  quantities();
  problem_kinds();
  layouts();
  if (failures == 0) {
    printf("every code, its words and every record's layout as before\n");
  }
  return failures == 0 ? 0 : 1;
}
