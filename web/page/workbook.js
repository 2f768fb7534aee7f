// An Excel workbook as the CSV table the library reads: its first sheet, cell by cell. The
// reader is ExcelJS (from npm, copied beside the page by scripts/web), loaded only when a
// workbook is chosen.

import { assetUrl } from './assets.js';

const zip = [0x50, 0x4b, 0x03, 0x04];  // an .xlsx (or .ods) is a ZIP archive
const ole = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];  // an .xls of Excel 97-2003

let reader = null;

function loadReader() {
  reader ??= new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = assetUrl('exceljs.min.js');
    script.onload = () => resolve(window.ExcelJS);
    script.onerror = () => {
      reader = null;
      reject(new Error('the workbook reader (exceljs.min.js) could not be loaded'));
    };
    document.head.append(script);
  });
  return reader;
}

const startsWith = (bytes, signature) => signature.every((b, i) => bytes[i] === b);

// 'xlsx', 'ods', 'xls' or null (a text table), by the file's first bytes and its name.
export async function workbookKind(file) {
  const head = new Uint8Array(await file.slice(0, 8).arrayBuffer());
  if (startsWith(head, ole)) {
    return 'xls';
  }
  if (startsWith(head, zip)) {
    return /\.ods$/i.test(file.name) ? 'ods' : 'xlsx';
  }
  return null;
}

// A cell's value as the text of a CSV cell: numbers in the shortest text that reads back to the
// same double (JavaScript's), so that the table's numbers reach the library unrounded; a
// formula's result; rich text and links as their text; dates in ISO form.
function cellText(value) {
  if (value === null || value === undefined) {
    return '';
  }
  if (typeof value === 'number' || typeof value === 'boolean') {
    return String(value);
  }
  if (value instanceof Date) {
    return value.toISOString();
  }
  if (typeof value === 'object') {
    if (Array.isArray(value.richText)) {
      return value.richText.map((part) => part.text).join('');
    }
    if ('result' in value || 'formula' in value || 'sharedFormula' in value) {
      return cellText(value.result);
    }
    if ('text' in value) {
      return cellText(value.text);
    }
    if ('error' in value) {
      return String(value.error);
    }
  }
  return String(value);
}

// RFC 4180: a cell with a comma, a quote or a line end in quotes, its quotes doubled; a first
// cell that starts with '#' too, or it would read as a comment line.
function csvCell(text, first) {
  return /[",\r\n]/.test(text) || (first && text.startsWith('#')) ? `"${text.replace(/"/g, '""')}"` : text;
}

function sheetAsCsv(sheet) {
  const width = sheet.columnCount;
  const lines = [];
  for (let r = 1; r <= sheet.rowCount; ++r) {
    const row = sheet.getRow(r);
    const cells = [];
    for (let c = 1; c <= width; ++c) {
      cells.push(csvCell(cellText(row.getCell(c).value), c === 1));
    }
    lines.push(cells.join(','));
  }
  return `${lines.join('\n')}\n`;
}

// The first sheet of an .xlsx as a CSV File named after the workbook, and what to tell: which
// sheet was read, and the others, which were not.
export async function workbookAsCsv(file) {
  const ExcelJS = await loadReader();
  const workbook = new ExcelJS.Workbook();
  try {
    await workbook.xlsx.load(await file.arrayBuffer());
  } catch (error) {
    throw new Error(`${file.name} cannot be read as an .xlsx workbook: ${error.message ?? error}`);
  }
  const [first, ...others] = workbook.worksheets;
  if (!first) {
    throw new Error(`${file.name}: the workbook has no sheet`);
  }
  const quoted = (sheet) => `“${sheet.name}”`;
  const notice = others.length
    ? `${file.name}: its first sheet, ${quoted(first)}, is the table; not read: ${others.map(quoted).join(', ')}`
    : `${file.name}: its sheet ${quoted(first)} is the table`;
  const name = file.name.replace(/\.[^.]*$/, '') || file.name;
  return { file: new File([sheetAsCsv(first)], `${name}.csv`, { type: 'text/csv' }), notice };
}
