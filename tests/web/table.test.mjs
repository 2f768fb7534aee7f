// The table mode in a real browser: tables chosen on the page compute in the worker, and the
// download is byte for byte what the native batch program writes for the same file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { mkdtemp, rm, writeFile, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serveSite, launchBrowser, openPage } from './browser.mjs';
import { root } from './wasm_module.mjs';
import { meltTable } from './melt_table.mjs';

const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');

let server;
let chromium;
let folder;
before(async () => {
  server = await serveSite();
  chromium = await launchBrowser();
  folder = await mkdtemp(path.join(tmpdir(), 'meltredox-table-'));
});
after(async () => {
  await chromium?.close();
  await server?.close();
  await rm(folder, { recursive: true, force: true });
});

// What meltredox-batch writes for the file, and its counts of rows and failed rows from its
// summary on standard error (status 1, some rows failed, is a result too).
function batchOutput(file) {
  const run = spawnSync(batch, [file], { maxBuffer: 1 << 30 });
  assert.ok(run.status === 0 || run.status === 1, run.stderr.toString());
  const stderr = run.stderr.toString();
  return {
    bytes: run.stdout,
    rows: Number(stderr.match(/(\d+) in (\d+) rows?/)?.[2] ?? run.stdout.toString().trimEnd().split('\n').length - 1),
    errors: Number(stderr.match(/(\d+) of \d+ rows could not/)?.[1] ?? 0),
  };
}

// Chooses the file on the page, waits for the worker, and returns the download's bytes.
async function computeOnPage(page, file, parts) {
  await page.click('#tab-table');
  const chooser = await page.$('#table-file');
  await chooser.uploadFile(file);
  await page.waitForSelector('body[data-table="done"], body[data-table="failed"]', { timeout: 60000 });
  const state = await page.$eval('body', (b) => b.dataset.table);
  if (state !== 'done') {
    return { state, notices: await page.$eval('#table-notices', (e) => e.textContent) };
  }
  const base64 = await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch(document.getElementById('table-download').href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  if (parts !== undefined) {
    assert.equal(await page.$eval('body', (b) => b.dataset.tableParts), String(parts), 'parts');
  }
  return {
    state,
    bytes: Buffer.from(base64, 'base64'),
    name: await page.$eval('#table-download', (a) => a.download),
    counts: await page.$eval('#table-counts', (e) => e.textContent),
  };
}

// A generated table with what real tables have: comments, blank lines, rows the model refuses,
// a cell that is not a number, and (unless `quoteFree`) a stray quote; lines end with CR LF.
function damagedTable(rows, quoteFree) {
  const lines = meltTable(rows).trimEnd().split('\n');
  for (let i = 1; i < lines.length; i += 97) {
    lines[i] = lines[i].replace(/^([^,]*),[^,]*/, '$1,-50');
  }
  lines[40] = lines[40].replace(/^([^,]*),[^,]*/, '$1,abc');
  if (!quoteFree) {
    lines[30] = lines[30].replace(/^([^,]*),/, '$1,"');
  }
  lines.splice(1, 0, '# generated melts, 2026');
  lines.splice(10, 0, '');
  lines.splice(1000, 0, '# a second comment', ',,,');
  return `${lines.join('\r\n')}\r\n`;
}

// Two outputs the same but in the last digits of some numbers: the module's C library rounds
// pow and log in the last bit differently from glibc's for a few arguments (docs/web.md).
function assertSameButLastDigits(actual, expected) {
  const a = actual.toString().split('\n');
  const b = expected.toString().split('\n');
  assert.equal(a.length, b.length, 'line count');
  let differing = 0;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] === b[i]) {
      continue;
    }
    ++differing;
    const x = a[i].split(',');
    const y = b[i].split(',');
    assert.equal(x.length, y.length, `cells of line ${i + 1}`);
    x.forEach((cell, k) => {
      if (cell !== y[k]) {
        const [p, q] = [Number(cell), Number(y[k])];
        const relative = Math.abs(p - q) / Math.max(Math.abs(p), Math.abs(q), 1e-300);
        assert.ok(relative <= 1e-10, `line ${i + 1}, cell ${k + 1}: ${cell} and ${y[k]}`);
      }
    });
  }
  assert.ok(differing <= a.length / 50, `${differing} of ${a.length} lines differ`);
}

const example = path.join(root, 'examples/melts.csv');
const exampleText = () => readFile(example, 'utf8');
const liqNames = { SiO2: 'SiO2_Liq', TiO2: 'TiO2_Liq', Al2O3: 'Al2O3_Liq', FeOT: 'FeOt_Liq', MnO: 'MnO_Liq', MgO: 'MgO_Liq', CaO: 'CaO_Liq', Na2O: 'Na2O_Liq', K2O: 'K2O_Liq', P2O5: 'P2O5_Liq', H2O: 'H2O_Liq' };

// Each table: its name, how to make it, and whether the download must be the batch program's
// bytes exactly (small tables whose rows meet none of the last-bit differences) or up to them.
const cases = [
  ['the example table', async () => exampleText(), true],
  ['the example with measured Fe3+/ΣFe and _Liq headers', async () => readFile(path.join(root, 'examples/melts_liq.csv'), 'utf8'), true],
  ['the example with semicolons', async () => readFile(path.join(root, 'examples/melts_semicolon.csv'), 'utf8'), true],
  ['the example with semicolons and decimal commas', async () => (await exampleText()).replaceAll(',', ';').replaceAll('.', ','), true],
  ['the example with the Python tools\' _Liq names and T in °C as "T (°C)"', async () => {
    const [head, ...rows] = (await exampleText()).split('\n');
    const names = head.split(',').map((n) => liqNames[n] ?? (n === 'T_C' ? 'T (°C)' : n));
    return [names.join(','), ...rows].join('\n');
  }, true],
  ['a generated table of 3000 melts with comments, blank lines, refused rows, a cell that is no number and a stray quote', async () => damagedTable(3000), false, '', 1],
  // Split into parts that workers compute side by side: the same bytes as in one piece.
  ['the same without the quote, in eight parts', async () => damagedTable(3000, true), false, '?part-bytes=30000', 8],
];

cases.forEach(([name, make, exact, query = '', parts], n) => {
  test(`${name}: the download is the batch program's output`, { skip: !existsSync(batch) && `no ${batch}` }, async () => {
    const input = path.join(folder, `table${n}.csv`);
    await writeFile(input, await make());
    const expected = batchOutput(input);
    const { page, errors } = await openPage(chromium.browser, server.url + query);
    const result = await computeOnPage(page, input, parts);
    assert.equal(result.state, 'done', result.notices);
    if (exact) {
      assert.ok(result.bytes.equals(expected.bytes), `the download differs from meltredox-batch's output:\n${result.bytes}\n${expected.bytes}`);
    } else {
      assertSameButLastDigits(result.bytes, expected.bytes);
    }
    assert.equal(result.name, `table${n}_results.csv`);
    const count = (x, word) => `${x.toLocaleString('en')} ${word}${x === 1 ? '' : 's'}`;
    assert.ok(result.counts.startsWith(`${count(expected.rows, 'row')}, ${count(expected.errors, 'error')}`), result.counts);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

test('a table without a SiO2 column is refused with the batch program\'s reason', async () => {
  const csv = (await readFile(path.join(root, 'examples/melts.csv'), 'utf8')).replace('SiO2', 'Silica');
  const input = path.join(folder, 'no_silica.csv');
  await writeFile(input, csv);
  const { page } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input);
  assert.equal(result.state, 'failed');
  assert.match(result.notices, /SiO2/);
  await page.close();
});

test('a table in parts gives the bytes, counts and row errors of the table in one piece', async () => {
  const input = path.join(folder, 'parts.csv');
  await writeFile(input, damagedTable(3000, true));
  const runs = [];
  for (const [query, parts] of [['', 1], ['?part-bytes=30000', 8]]) {
    const { page } = await openPage(chromium.browser, server.url + query);
    const result = await computeOnPage(page, input, parts);
    result.errors = await page.$eval('#table-errors', (e) => e.textContent);
    runs.push(result);
    await page.close();
  }
  assert.ok(runs[1].bytes.equals(runs[0].bytes));
  assert.equal(runs[1].counts.replace(/ in .* s$/, ''), runs[0].counts.replace(/ in .* s$/, ''));
  assert.equal(runs[1].errors, runs[0].errors);
  assert.match(runs[0].errors, /^line 3: column 2 \(SiO2\): SiO2 is negative/);
});

// The page's own workbook reader, as scripts/web installed it for the page.
const exceljsPath = path.join(root, 'web/node_modules/exceljs');

test('an .xlsx workbook is read on the page: its first sheet is the table, the others are named', { skip: (!existsSync(batch) || !existsSync(exceljsPath)) && 'no batch program or no web/node_modules' }, async () => {
  const ExcelJS = createRequire(import.meta.url)(exceljsPath);
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet('melts');
  for (const line of (await exampleText()).trimEnd().split('\n')) {
    // The example's cells as a spreadsheet holds them: numbers as numbers, a name with a comma
    // as one text cell.
    const cells = line.match(/("[^"]*"|[^,]*)(,|$)/g).slice(0, -1).map((c) => c.replace(/,$/, '').replace(/^"|"$/g, ''));
    sheet.addRow(cells.map((c) => (c !== '' && Number.isFinite(Number(c)) ? Number(c) : c === '' ? null : c)));
  }
  workbook.addWorksheet('notes').addRow(['analysed in 2026']);
  const input = path.join(folder, 'melts.xlsx');
  await workbook.xlsx.writeFile(input);
  const { page, errors } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input);
  const notices = await page.$eval('#table-notices', (e) => e.textContent);
  assert.equal(result.state, 'done', notices);
  assert.match(notices, /melts\.xlsx: its first sheet, “melts”, is the table; not read: “notes”/);
  // The numbers reach the library as the CSV gives them: the example's results, whose inputs
  // are written back as the sheet's numbers (1200, not 1200.0).
  const expected = batchOutput(example).bytes.toString().split('\n').map((l) => l.split(',').slice(-22).join(','));
  const got = result.bytes.toString().split('\n').map((l) => l.split(',').slice(-22).join(','));
  assert.deepEqual(got, expected);
  assert.equal(result.name, 'melts_results.csv');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a Windows export computes as its UTF-8 twin; an .xls is refused by name', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const utf8 = (await exampleText()).replace('T_C', 'T (°C)');
  const twin = path.join(folder, 'twin.csv');
  await writeFile(twin, utf8);
  const windows = path.join(folder, 'windows.csv');
  await writeFile(windows, Buffer.from(utf8.replace('°', '\xb0'), 'latin1'));
  const { page } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, windows);
  assert.equal(result.state, 'done');
  assert.ok(result.bytes.equals(batchOutput(twin).bytes));
  assert.match(await page.$eval('#table-notices', (e) => e.textContent), /read as Windows-1252/);
  const old = path.join(folder, 'old.xls');
  await writeFile(old, Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0]));
  const refused = await computeOnPage(page, old);
  assert.equal(refused.state, 'failed');
  assert.match(refused.notices, /old\.xls is an \.xls workbook: save it as \.xlsx or as CSV/);
  await page.close();
});
