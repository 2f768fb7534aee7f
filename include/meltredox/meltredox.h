#ifndef MELTREDOX_MELTREDOX_H
#define MELTREDOX_MELTREDOX_H

/* meltredox for C: the iron redox state and the oxygen fugacity of a hydrous silicate melt after
 * the ionic-polymerisation model of Moretti (2005). The same calculations, and the same bits, as
 * the C++ API of <meltredox/meltredox.hpp>. Every function is pure and thread-safe. */

#include <stddef.h>
#include <stdint.h>

#include "meltredox/export.hpp"
#include "meltredox/quantities.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The records below take their fields from the lists of <meltredox/quantities.h>, in their
 * order: meltredox_melt the melt's contents (sio2_wt ... h2o_wt), meltredox_input_columns every
 * input, meltredox_result and meltredox_result_columns every number of a result. */

/* wt% of the oxides and the total water, without the iron. */
typedef struct meltredox_melt {
  MELTREDOX_MELT_CONTENTS(MELTREDOX_DOUBLE_FIELD)
} meltredox_melt;

typedef struct meltredox_conditions {
  double temperature_k;
  double pressure_kbar;
} meltredox_conditions;

typedef enum meltredox_buffer { MELTREDOX_NNO = 0, MELTREDOX_FMQ = 1 } meltredox_buffer;

typedef enum meltredox_status {
  MELTREDOX_NOT_COMPUTED = 0,
  MELTREDOX_CONVERGED = 1,
  MELTREDOX_STEP_LIMIT = 2,
  MELTREDOX_VANISHING_DERIVATIVE = 3,
  MELTREDOX_NOT_FINITE = 4,
  MELTREDOX_INVALID_INPUT = 5
} meltredox_status;

/* Every quantity of one calculation; the numbers are NaN unless the status is CONVERGED,
 * STEP_LIMIT or VANISHING_DERIVATIVE. `problem_quantity` and `problem_kind` say why an input was
 * refused (meltredox_describe_problem puts it in words); their codes are those of
 * meltredox::Quantity and meltredox::ProblemKind in <meltredox/status.hpp>, which only ever gain
 * new codes at their ends. */
typedef struct meltredox_result {
  int status;
  int problem_quantity;
  int problem_kind;
  int newton_steps;
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_DOUBLE_FIELD)
} meltredox_result;

/* Fe2O3 and FeO of a melt with total iron `feot_wt` (all iron as FeO) at `offset` log10 units
 * above `buffer`. Returns the status, also stored in `result`. A `buffer` that is neither
 * MELTREDOX_NNO nor MELTREDOX_FMQ is refused: MELTREDOX_INVALID_INPUT, with the offset as
 * `problem_quantity` and the unknown buffer as `problem_kind` ("the offset's buffer is neither
 * NNO nor FMQ"). */
MELTREDOX_API meltredox_status meltredox_iron_split(const meltredox_melt* melt, double feot_wt,
                                                    const meltredox_conditions* conditions,
                                                    meltredox_buffer buffer, double offset,
                                                    meltredox_result* result);

/* The oxygen fugacity of a melt whose iron is given as Fe2O3 and FeO (wt%). */
MELTREDOX_API meltredox_status meltredox_oxygen_fugacity(const meltredox_melt* melt,
                                                         double fe2o3_wt, double feo_wt,
                                                         const meltredox_conditions* conditions,
                                                         meltredox_result* result);

/* The oxygen fugacity of a melt whose iron is given as FeOT with a measured molar Fe3+/ΣFe. */
MELTREDOX_API meltredox_status meltredox_oxygen_fugacity_from_ferric_fraction(
    const meltredox_melt* melt, double feot_wt, double fe3_fet,
    const meltredox_conditions* conditions, meltredox_result* result);

/* n melts as columns (see <meltredox/columns.hpp> for the rules): null pointers are absent
 * columns (0 wt% for an oxide); NaN in an iron or offset column means "not given in this row".
 * `buffers` may be null (then `buffer` holds for every row); its entries are meltredox_buffer
 * values. A row with an offset whose code (in `buffers`, or `buffer`) is neither MELTREDOX_NNO
 * nor MELTREDOX_FMQ is refused as MELTREDOX_INVALID_INPUT with the offset's unknown buffer, as
 * meltredox_iron_split refuses it; a row without an offset does not read its code. */
typedef struct meltredox_input_columns {
  size_t rows;
  MELTREDOX_INPUTS(MELTREDOX_COLUMN_FIELD)
  const uint8_t* buffers;
  int buffer;
} meltredox_input_columns;

/* Each non-null pointer receives `rows` values. */
typedef struct meltredox_result_columns {
  uint8_t *status, *problem_quantity, *problem_kind;
  int32_t* newton_steps;
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_RESULT_COLUMN_FIELD)
} meltredox_result_columns;

/* Every row on `threads` threads (0: every core); each row bit-identical to the one-melt calls.
 * Returns 0; -1 when a pointer argument is null, the temperature or pressure column is missing
 * while rows > 0, or an array of `rows` values would run past the end of memory; -3, before any
 * row is computed, when a result column shares memory with an input column or with another
 * result column (one shifted by a row, say: each result column needs an array of its own, and
 * input columns may share theirs), since its rows would then depend on the thread count; -2
 * when a thread could not be started (a process limit: fewer threads may do), and then the
 * result columns are incomplete. */
MELTREDOX_API int meltredox_calculate_columns(const meltredox_input_columns* input,
                                              const meltredox_result_columns* output,
                                              unsigned threads);

/* "converged", "step_limit", ...; "unknown" for a value that is no status. */
MELTREDOX_API const char* meltredox_status_name(int status);

/* The problem in words into `buffer` (always terminated when size > 0); returns the length of
 * the whole text, as snprintf does. */
MELTREDOX_API size_t meltredox_describe_problem(int quantity, int kind, char* buffer, size_t size);

/* "1.1.0" */
MELTREDOX_API const char* meltredox_version(void);

#ifdef __cplusplus
}
#endif

#endif
