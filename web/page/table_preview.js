// The first rows of a computed table on the page: the rows' names and the results first, the
// table's own columns after them only when asked for (a table of analyses has 15 or more).

// header, records: the result's first line and rows as cells; inputCount: how many of its
// columns are the table's own; nameColumn: the one of those that names the rows, or null.
export function showPreview(tableElement, { header, records, inputCount, nameColumn }, showInputs) {
  const named = nameColumn === null ? -1 : header.indexOf(nameColumn);
  const order = [];
  if (named >= 0) {
    order.push(named);
  }
  for (let k = inputCount; k < header.length; ++k) {
    order.push(k);
  }
  if (showInputs) {
    for (let k = 0; k < inputCount; ++k) {
      if (k !== named) {
        order.push(k);
      }
    }
  }
  tableElement.replaceChildren();
  const head = tableElement.createTHead().insertRow();
  for (const k of order) {
    const cell = document.createElement('th');
    cell.textContent = header[k];
    cell.className = k < inputCount ? 'input' : 'result';
    cell.scope = 'col';
    head.append(cell);
  }
  const body = tableElement.createTBody();
  for (const record of records) {
    const row = body.insertRow();
    for (const k of order) {
      const cell = row.insertCell();
      cell.textContent = record[k] ?? '';
      cell.className = k < inputCount ? 'input' : 'result';
    }
  }
}
