// The results of one melt as the page shows them, in groups: every number of the library's
// result and those the batch program computes beside them, with their units, as the library
// lists them (names().resultRows). `column` is the batch program's column; a quantity without
// `key` is taken from the melt's table row (the batch program's output for it), the others from
// the library's result.
export function resultGroups(names) {
  const groups = new Map();
  for (const row of names.resultRows) {
    if (!groups.has(row.group)) {
      groups.set(row.group, { title: row.group, rows: [] });
    }
    groups.get(row.group).rows.push(row);
  }
  return [...groups.values()];
}

// The papers of the published models the batch program sets beside this one (--models), by its
// column suffix; which models there are, and in what order, the library says (names()).
export const modelCitations = {
  KC91: 'Kress & Carmichael 1991',
  Borisov18: 'Borisov et al. 2018',
  ONeill18: "O'Neill et al. 2018",
  Putirka16: 'Putirka 2016',
};
