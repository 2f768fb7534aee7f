// The page in one file (meltredox.html) opened from the disk, as a student opens it from an
// e-mail: offline, from a file:// address, it computes the worked example and a 10,000-row table
// with draws whose download is the served page's, byte for byte; it says how to cite what it
// computed and holds the notices of what it contains.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { firefoxPath, launchFirefox, openFromDisk, openPage, useTestSite } from './browser.mjs';
import { meltTable, withUncertainties } from './melt_table.mjs';
import { batch, batchOutput, computeOnPage, assertSameButLastDigits, downloadedBytes } from './table_page.mjs';
import { root } from './wasm_module.mjs';


const exceljsPath = path.join(root, 'web/node_modules/exceljs');
let site;
useTestSite('meltredox-one-file-', (s) => { site = s; });

const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim());

test('opened from the disk, offline, it computes the worked example and cites its models', async () => {
  const { page, errors, foreign } = await openFromDisk(site.chromium.browser);
  assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  assert.equal(await text(page, '#headline-feo'), '8.38');
  assert.match(await text(page, '#version'), /^[0-9]+\.[0-9]+\.[0-9]+$/);
  assert.equal(await page.$eval('#load-status', (e) => e.hidden), true);
  // How to cite: the one-melt results show every published model; a table, those chosen.
  const cited = () => page.$$eval('#cite-list li', (items) => items.map((i) => i.dataset.key));
  const always = ['meltredox', 'Moretti2005', 'Frost1991', 'Liu2005'];
  assert.deepEqual(await cited(), [...always, 'KressCarmichael1991', 'Borisov2018', 'ONeill2018', 'Putirka2016']);
  await page.click('#tab-table');
  assert.deepEqual(await cited(), always);
  await page.$eval('input[name="table-model"][value="Putirka16"]', (box) => box.click());
  assert.deepEqual(await cited(), [...always, 'Putirka2016']);
  assert.match(await text(page, '#cite-bibtex'), /^@misc\{meltredox,[\s\S]*@article\{Putirka2016,/);
  const bib = await page.evaluate(async () => (await fetch(document.getElementById('cite-download').href)).text());
  assert.equal(bib, await text(page, '#cite-bibtex') + '\n');
  // The licence and the notices are inside the file.
  await page.click('#notices summary');
  await page.waitForFunction(() => document.getElementById('notices-text').textContent.length > 0);
  const notices = await text(page, '#notices-text');
  for (const words of ['MIT License', 'Third-party notices', 'ExcelJS', 'Emscripten', 'Dragonbox', 'fast_float']) {
    assert.ok(notices.includes(words), words);
  }
  // The example tables' links lead to the file's own copies.
  const example = await page.evaluate(async () => (await fetch(document.querySelector('a[download][href$="melts.csv"], a[download]').href)).text());
  assert.match(example, /^sample,SiO2,/);
  assert.deepEqual(errors, []);
  assert.deepEqual(foreign(), []);
  await page.close();
});

test('a 10,000-row table with draws from the disk downloads the served page\'s bytes', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const input = path.join(site.folder, 'inclusions.csv');
  await writeFile(input, withUncertainties(meltTable(10000, 20270103)));
  const options = { draws: 200, seed: '11', models: ['KC91'] };
  const served = await openPage(site.chromium.browser, site.server.url);
  const expected = await computeOnPage(served.page, input, { options });
  assert.equal(expected.state, 'done', expected.notices);
  assert.deepEqual(served.errors, []);
  await served.page.close();

  const { page, errors, foreign } = await openFromDisk(site.chromium.browser);
  const result = await computeOnPage(page, input, { options });
  assert.equal(result.state, 'done', result.notices);
  assert.ok(result.bytes.equals(expected.bytes), 'the one-file page\'s download is not the served page\'s');
  assert.equal(result.name, 'inclusions_results.csv');
  const untimed = (counts) => counts.replace(/ in [0-9.]+ s$/, '');
  assert.equal(untimed(result.counts), untimed(expected.counts));
  assert.match(result.bytes.toString().split('\n')[0], /Fe3_FeT_KC91.*Fe3_FeT_calc_p16/);
  assert.equal(result.bytes.toString().trimEnd().split('\n').length, 10001);
  // And both are the batch program's, but for the last bits of the few draws that meet a pow or
  // a log rounded otherwise by the module's C library (docs/web.md).
  assertSameButLastDigits(result.bytes, batchOutput(input, ['--draws', '200', '--seed', '11', '--models', 'KC91']).bytes, 1);
  console.log(`one-file page: 10,000 rows with 200 draws, results kept in ${result.store}`);
  // The example with its errors, and a workbook read by the ExcelJS inside the file.
  await page.$eval('body', (b) => { delete b.dataset.table; });
  await page.click('#example-errors');
  await page.waitForSelector('body[data-table="done"]', { timeout: 60000 });
  if (existsSync(exceljsPath)) {
    const ExcelJS = createRequire(import.meta.url)(exceljsPath);
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet('melts');
    sheet.addRow(['sample', 'SiO2', 'TiO2', 'Al2O3', 'FeOT', 'MnO', 'MgO', 'CaO', 'Na2O', 'K2O', 'P2O5', 'H2O', 'T_K', 'P_kbar', 'DNNO']);
    sheet.addRow(['MORB', 50, 1.5, 15, 10, 0.2, 8, 11, 2.5, 0.5, 0.2, 1, 1473.15, 1, 0]);
    const book = path.join(site.folder, 'melts.xlsx');
    await workbook.xlsx.writeFile(book);
    const read = await computeOnPage(page, book, { options: { draws: 0, models: [] } });
    assert.equal(read.state, 'done', read.notices);
    assert.match(read.notices, /melts\.xlsx: its sheet “melts” is the table/);
    assert.match(read.bytes.toString().split('\n')[1], /^MORB,.*,1\.6191609804787046,8\.380839019521297,/);
  }
  assert.deepEqual(errors, []);
  assert.deepEqual(foreign(), []);
  await page.close();
});

test('in Firefox too: the worked example and the example tables from the disk', { skip: (!existsSync(firefoxPath) || !existsSync(batch)) && `no ${firefoxPath} or no batch program` }, async () => {
  const firefox = await launchFirefox();
  try {
    const { page, errors, foreign } = await openFromDisk(firefox.browser);
    assert.equal(await text(page, '#headline-fe2o3'), '1.62');
    assert.equal(await text(page, '#headline-feo'), '8.38');
    await page.click('#tab-table');
    await page.click('#example-table');
    await page.waitForSelector('body[data-table="done"]', { timeout: 60000 });
    assert.ok((await downloadedBytes(page)).equals(await readFile(path.join(root, 'examples/melts_results.csv'))));
    await page.$eval('body', (b) => { delete b.dataset.table; });
    await page.click('#example-errors');
    await page.waitForSelector('body[data-table="done"]', { timeout: 60000 });
    assertSameButLastDigits(await downloadedBytes(page), batchOutput(path.join(root, 'examples/melt_inclusions_with_errors.csv'), ['--draws', '1000']).bytes, 1);
    assert.deepEqual(errors, []);
    assert.deepEqual(foreign(), []);
  } finally {
    await firefox.close();
  }
});
