// The table mode in a real browser: tables chosen on the page compute in the workers, and the
// download is what the native batch program writes for the same file and options: byte for byte,
// or, where the module's C library rounds a last bit the other way, within 1e-10.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { writeFile, readFile } from 'node:fs/promises';
import path from 'node:path';
import { openPage, useTestSite } from './browser.mjs';
import { root } from './wasm_module.mjs';
import { meltTable, withUncertainties } from './melt_table.mjs';
import { batch, batchOutput, computeOnPage, assertSameButLastDigits, countText } from './table_page.mjs';

let server;
let chromium;
let folder;
useTestSite('meltredox-table-', (site) => {
  ({ server, chromium, folder } = site);
});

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

// A generated table with uncertainties and what quotes do to its records: a header cell and
// sample names quoted over two lines (with doubled quotes and a separator), a stray quote that
// makes the reader read on to a later quote, text after a closing quote; comments and blank
// lines; CR LF line ends.
function quotedTable(rows) {
  const lines = withUncertainties(meltTable(rows)).trimEnd().split('\n');
  const quoteName = (i, quoted) => {
    lines[i] = lines[i].replace(/^([^,]*),/, (_, name) => `${quoted(name)},`);
  };
  quoteName(0, () => '"sample\r\nname"');
  for (let i = 50; i < lines.length; i += 173) {
    quoteName(i, (name) => `"${name}\r\n""rim"", glass"`);
  }
  quoteName(1200, (name) => `"${name} (reads on)`);
  quoteName(1230, (name) => `${name}" end`);
  quoteName(2000, (name) => `"${name}"x`);
  lines.splice(1, 0, '# generated melts with quotes');
  lines.splice(700, 0, '', '# second session', ',,,');
  return `${lines.join('\r\n')}\r\n`;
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
  ['a table with names quoted over lines and stray quotes, in eight parts', async () => quotedTable(3000), false, '?part-bytes=40000', 8],
];

cases.forEach(([name, make, exact, query = '', parts], n) => {
  test(`${name}: the download is the batch program's output`, { skip: !existsSync(batch) && `no ${batch}` }, async () => {
    const input = path.join(folder, `table${n}.csv`);
    await writeFile(input, await make());
    const expected = batchOutput(input);
    const { page, errors } = await openPage(chromium.browser, server.url + query);
    const result = await computeOnPage(page, input, { parts });
    assert.equal(result.state, 'done', result.notices);
    if (exact) {
      assert.ok(result.bytes.equals(expected.bytes), `the download differs from meltredox-batch's output:\n${result.bytes}\n${expected.bytes}`);
    } else {
      assertSameButLastDigits(result.bytes, expected.bytes);
    }
    assert.equal(result.name, `table${n}_results.csv`);
    assert.ok(result.counts.startsWith(`${countText(expected.rows, 'row')}, ${countText(expected.errors, 'error')}`), result.counts);
    assert.equal(result.store, 'files');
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
  // No count of rows above the reasons: none was read.
  assert.equal(await page.$eval('#table-counts', (e) => e.textContent), 'Table refused: no row was computed, for the reasons below');
  await page.close();
});

// The Options' values for every row and decimal mark, as the batch program's --set and
// --decimal-mark: the same bytes, the same refusals.
test('values for every row and the decimal mark are the batch program\'s --set and --decimal-mark', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const fields = (page, values) => page.evaluate((values) => {
    for (const [id, value] of Object.entries(values)) {
      document.getElementById(id).value = value;
    }
  }, values);
  const lines = (await exampleText()).trimEnd().split('\n').map((l) => l.match(/("[^"]*"|[^,]*)(,|$)/g).slice(0, -1).map((c) => c.replace(/,$/, '')));
  const withoutConditions = `${lines.map((cells) => cells.filter((_, k) => k !== 14 && k !== 15).join(',')).join('\n')}\n`;
  const input = path.join(folder, 'no_conditions.csv');
  await writeFile(input, withoutConditions);
  const { page, errors } = await openPage(chromium.browser, server.url);

  await page.click('#tab-table');
  await fields(page, { 'table-set-t': '1200', 'table-set-t-unit': 'T_C', 'table-set-p': '100', 'table-set-p-unit': 'P_MPa' });
  const set = await computeOnPage(page, input);
  assert.equal(set.state, 'done', set.notices);
  assert.ok(set.bytes.equals(batchOutput(input, ['--set', 'T_C=1200', '--set', 'P_MPa=100']).bytes));

  // A semicolon table with decimal commas: its results with commas, or with points when asked.
  const semicolons = path.join(root, 'examples/melts_semicolon.csv');
  await fields(page, { 'table-set-t': '', 'table-set-p': '', 'table-decimal-mark': 'point' });
  const points = await computeOnPage(page, semicolons);
  assert.equal(points.state, 'done', points.notices);
  assert.ok(points.bytes.equals(batchOutput(semicolons, ['--decimal-mark', 'point']).bytes));
  await fields(page, { 'table-decimal-mark': '' });
  // Another file: choosing the same one again is no change of the file field.
  const again = path.join(folder, 'semicolons.csv');
  await writeFile(again, await readFile(semicolons));
  const commas = await computeOnPage(page, again);
  assert.ok(commas.bytes.equals(batchOutput(again).bytes));
  assert.match(commas.bytes.toString(), /;1,6094694520133623;/);

  // A value that is no number is marked in its field; one for a column the table has refuses it.
  await fields(page, { 'table-set-t': 'hot' });
  const hot = await computeOnPage(page, input);
  assert.equal(hot.state, 'failed');
  assert.match(await page.$eval('#table-set-t-error', (e) => e.textContent), /T_C=hot: 'hot' is not a number/);
  assert.equal(await page.$eval('#table-counts', (e) => e.textContent), 'Not computed: see below');
  await fields(page, { 'table-set-t': '1200' });
  const both = await computeOnPage(page, example);
  assert.equal(both.state, 'failed');
  assert.match(both.notices, /column 15 \(T_C\) and T_C \(for every row\) both give T: keep one of them/);
  assert.equal(await page.$eval('#table-set-t-error', (e) => e.textContent), '');
  assert.deepEqual(errors, []);
  await page.close();
});

// The quoted table's parts are cut where the engine's reader says: within its quoted names,
// beside its stray quotes, after its two-line header, and with draws, each part numbered as in
// the whole table.
test('a table in parts gives the bytes, counts and row errors of the table in one piece', async () => {
  for (const [name, text, options, firstError] of [
    ['parts.csv', damagedTable(3000, true), undefined, /^line 3: column 2 \(SiO2\): SiO2 is negative/],
    ['quoted_parts.csv', quotedTable(3000), { draws: 3, seed: '5' }, /^line 1213: text follows the closing quote/],
  ]) {
    const input = path.join(folder, name);
    await writeFile(input, text);
    const runs = [];
    for (const [query, parts] of [['', 1], [`?part-bytes=${Math.floor(text.length / 9)}`, 8]]) {
      const { page } = await openPage(chromium.browser, server.url + query);
      const result = await computeOnPage(page, input, { parts, options });
      assert.equal(result.state, 'done', result.notices);
      result.errors = await page.$eval('#table-errors', (e) => e.textContent);
      runs.push(result);
      await page.close();
    }
    assert.ok(runs[1].bytes.equals(runs[0].bytes), name);
    assert.equal(runs[1].counts.replace(/ in .* s$/, ''), runs[0].counts.replace(/ in .* s$/, ''));
    assert.equal(runs[1].errors, runs[0].errors);
    assert.match(runs[0].errors, firstError);
  }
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

// Monte Carlo: the page's draws and seed give the batch program's --draws and --seed columns.
// The generated table has comment and blank lines, so that a part's first row must be counted as
// the engine counts rows; in eight parts it is the bytes of the table in one piece.
test('draws and a seed give the batch program\'s table with --draws and --seed, in one piece and in parts', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const generated = withUncertainties(meltTable(3000)).trimEnd().split('\n');
  generated.splice(1, 0, '# generated melts with errors');
  generated.splice(700, 0, '', '# second session', ',,,');
  const cases = [
    ['errors.csv', await readFile(path.join(root, 'examples/melt_inclusions_with_errors.csv'), 'utf8'), 1000, '18446744073709551615', 1],
    ['drawn.csv', `${generated.join('\n')}\n`, 40, '7', 8],
  ];
  for (const [name, text, draws, seed, parts] of cases) {
    const input = path.join(folder, name);
    await writeFile(input, text);
    const expected = batchOutput(input, ['--draws', String(draws), '--seed', seed]);
    assert.match(expected.bytes.toString().split('\n')[0], /Fe3_FeT_calc_p16/);
    const runs = [];
    for (const query of parts > 1 ? ['?part-bytes=1e15', `?part-bytes=${Math.floor(text.length / parts) - 1}`] : ['']) {
      const { page, errors } = await openPage(chromium.browser, server.url + query);
      const result = await computeOnPage(page, input, { options: { draws, seed }, parts: query === '?part-bytes=1e15' ? 1 : parts });
      assert.equal(result.state, 'done', result.notices);
      assert.ok(result.counts.startsWith(`${countText(expected.rows, 'row')}, ${countText(expected.errors, 'error')}`), result.counts);
      assert.deepEqual(errors, []);
      runs.push(result.bytes);
      await page.close();
    }
    // Every draw of a row passes through exp, log and pow, so more rows than without draws carry a
    // last-bit difference: all of them may, but none by more than 1e-10.
    const { differing, lines, largest } = assertSameButLastDigits(runs[0], expected.bytes, 1);
    console.log(`${name}, ${draws} draws: ${differing} of ${lines} rows differ in some last bit, by at most ${largest.toExponential(1)} relative`);
    if (runs.length > 1) {
      assert.ok(runs[1].equals(runs[0]), `${name}: the table in ${parts} parts differs from the table in one piece`);
    }
  }
});

test('draws and seeds that are no whole number in decimal are refused at their field', async () => {
  const input = path.join(folder, 'refused_options.csv');
  await writeFile(input, await exampleText());
  for (const [options, field, reason] of [
    [{ draws: '1e3' }, '#table-draws', /Draws per row: '1e3' is not a whole number in decimal/],
    [{ draws: '1048577' }, '#table-draws', /Draws per row: 1048577 is not in range 0 to 1048576/],
    [{ seed: '0x10' }, '#table-seed', /Seed: '0x10' is not a whole number in decimal/],
    [{ seed: '18446744073709551616' }, '#table-seed', /Seed: 18446744073709551616 is not in range 0 to 18446744073709551615/],
  ]) {
    const { page } = await openPage(chromium.browser, server.url);
    const result = await computeOnPage(page, input, { options });
    assert.equal(result.state, 'failed', JSON.stringify(options));
    assert.match(result.notices, reason);
    assert.equal(await page.$eval(field, (e) => e.classList.contains('invalid')), true, field);
    await page.close();
  }
});

test('a table with uncertainty columns and no draws says how the page draws them', async () => {
  const input = path.join(folder, 'undrawn.csv');
  await writeFile(input, await readFile(path.join(root, 'examples/melt_inclusions_with_errors.csv')));
  const { page } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input, { options: { draws: 0 } });
  assert.equal(result.state, 'done');
  assert.match(result.notices, /the uncertainty columns are not drawn: the page's Monte Carlo draws \(under Options\) propagate them/);
  assert.doesNotMatch(result.notices, /--draws/);
  await page.close();
});

// Where the browser offers the page no file storage, the results are kept in Blobs: the same bytes.
test('results kept in Blobs are the same download', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const input = path.join(folder, 'blobs.csv');
  await writeFile(input, await exampleText());
  const { page } = await openPage(chromium.browser, `${server.url}?store=blobs`);
  const result = await computeOnPage(page, input);
  assert.equal(result.store, 'blobs');
  assert.ok(result.bytes.equals(batchOutput(input).bytes));
  await page.close();
});

// A NUL in a header ended the notice naming it (`column 2 (Ti`): the table code's message went
// through what(), a C string.
test('a header with a NUL is named whole', async () => {
  for (const [text, expected] of [
    [(await exampleText()).replace('TiO2', 'Ti\0O2'), /not read, passed through: column 1 \(sample\), column 3 \(Ti\?O2\)/],
    [(await exampleText()).replace('SiO2', 'Si\0O2'), /did you mean column 2 \(Si\?O2\)\?\s*columns read:/],
  ]) {
    const input = path.join(folder, 'nul.csv');
    await writeFile(input, text);
    const { page } = await openPage(chromium.browser, server.url);
    const result = await computeOnPage(page, input);
    assert.match(result.notices, expected);
    await page.close();
  }
});

// A full disk or a spent quota ends the table with what failed, not with a broken download.
test('results that the storage cannot take end the table, saying so', async () => {
  const input = path.join(folder, 'full.csv');
  await writeFile(input, damagedTable(3000, true));
  const { page } = await openPage(chromium.browser, `${server.url}?store-bytes=200000`);
  const result = await computeOnPage(page, input);
  assert.equal(result.state, 'failed');
  assert.match(result.notices, /^the results could not be kept in the browser's storage for this page after \d+ kB: QuotaExceededError: /m);
  assert.equal(await page.$eval('#table-download', (a) => a.hidden), true);
  await page.close();
});

// Each tab keeps its last table's result files only, and a tab removes those of closed tabs.
test('the result files of earlier tables and of closed tabs are removed, a living tab\'s kept', async () => {
  const input = path.join(folder, 'kept.csv');
  const again = path.join(folder, 'kept_again.csv');
  await writeFile(input, await exampleText());
  await writeFile(again, await exampleText());
  const folders = (page) => page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const results = await root.getDirectoryHandle('meltredox-results', { create: true });
    const names = [];
    for await (const name of results.keys()) {
      names.push(name);
    }
    return names.sort();
  });
  const settled = async (page, expected) => {
    for (let i = 0; i < 50 && (await folders(page)).length !== expected; ++i) {
      await new Promise((r) => setTimeout(r, 100));
    }
    return folders(page);
  };
  const a = (await openPage(chromium.browser, server.url)).page;
  await computeOnPage(a, input);
  const first = await settled(a, 1);
  assert.equal(first.length, 1, first.join(' '));
  await computeOnPage(a, again);
  const second = await folders(a);
  assert.equal(second.length, 1);
  assert.notEqual(second[0], first[0]);
  const b = (await openPage(chromium.browser, server.url)).page;
  await computeOnPage(b, input);
  assert.equal((await settled(b, 2)).length, 2);
  await a.close();
  const c = (await openPage(chromium.browser, server.url)).page;
  const left = await settled(c, 1);
  assert.equal(left.length, 1);
  assert.ok(!left.includes(second[0]));
  await b.close();
  await c.close();
});
