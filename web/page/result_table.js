// The first rows of a computed table as the figures read them: a column's numbers or texts by
// name, the table's own column of a quantity, its given uncertainties, the rows' names, which
// rows were not computed and which lie outside a model's calibration.

// The model's own name in the outside_calibration column, beside the published models' suffixes.
export const thisModel = 'Moretti2005';

// header: the result's column names; records: its rows as cells; inputColumns: what the library
// read each of the table's own columns as ({name, field, unit, spreadOf, spreadKind}, see
// computeTable); decimalComma: the table's own numbers may have a decimal comma (a table not
// separated by commas); resultComma: so may the results (an output not separated by commas, where
// a row's decimal mark is its cells' or the one asked for).
export function resultTable(header, records, inputColumns, decimalComma, resultComma = false) {
  const index = new Map();
  header.forEach((name, k) => {
    if (!index.has(name)) {
      index.set(name, k);
    }
  });
  const own = inputColumns.length;
  const cells = (k) => records.map((r) => r[k] ?? '');
  const number = (text, comma) => {
    const t = comma ? text.trim().replace(',', '.') : text.trim();
    return t === '' ? NaN : Number(t);
  };

  const table = {
    header,
    rows: records.length,
    has: (name) => index.has(name),
    texts: (name) => (index.has(name) ? cells(index.get(name)) : records.map(() => '')),
    numbers(name) {
      if (!index.has(name)) {
        return null;
      }
      const k = index.get(name);
      const comma = k < own ? decimalComma : resultComma;
      return Float64Array.from(records, (r) => number(r[k] ?? '', comma));
    },
    // The table's own column of a quantity ("Fe3_FeT", "DFMQ", "MgO"), or null.
    inputOf: (field) => inputColumns.find((c) => c.field === field)?.name ?? null,
    inputColumns,
    // The given 1σ of a quantity per row (X_sd, X_Err, or X_sd_pct of `values`), or null.
    givenSd(field, values) {
      const spread = inputColumns.find((c) => c.spreadOf === field);
      if (!spread) {
        return null;
      }
      const sd = table.numbers(spread.name);
      return spread.spreadKind === 'relative' ? sd.map((s, i) => (s * Math.abs(values[i])) / 100) : sd;
    },
    // Whether each row lies outside a model's calibration, as the outside_calibration column says.
    outside(model) {
      const key = model.toLowerCase();
      return table.texts('outside_calibration').map((t) => t.split(';').some((m) => m.trim().toLowerCase() === key));
    },
    // A row's error, '' when it was computed.
    errors: () => table.texts('error'),
  };

  // The rows' names: the first of the table's own columns that the library does not read and that
  // holds text (a sample column), else the row numbers.
  const nameColumn = inputColumns.find((c, k) => !c.field && !c.spreadOf
    && records.some((r) => (r[k] ?? '').trim() !== '' && Number.isNaN(number(r[k], decimalComma))));
  table.nameColumn = nameColumn?.name ?? null;
  table.names = nameColumn ? table.texts(nameColumn.name) : records.map((_, i) => `row ${i + 1}`);
  return table;
}
