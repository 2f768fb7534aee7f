// What the table mode shows of a computed table: the figure (one mark per row, the draws' error
// bars, measured values, open points outside the calibration, the models side by side, the SVG
// download) and the first rows, results first and with the CSV's quotes undone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile, readFile } from 'node:fs/promises';
import path from 'node:path';
import { openPage, useTestSite } from './browser.mjs';
import { root } from './wasm_module.mjs';
import { meltTable } from './melt_table.mjs';
import { computeOnPage, downloadedBytes } from './table_page.mjs';

let server;
let chromium;
let folder;
useTestSite('meltredox-view-', (site) => {
  ({ server, chromium, folder } = site);
});

const example = (name) => readFile(path.join(root, 'examples', name), 'utf8');

async function figure(page) {
  return page.$eval('#plot-results', (svg) => ({
    marks: svg.querySelectorAll('g.mark').length,
    notComputed: svg.querySelectorAll('g.mark.not-computed').length,
    bars: [...svg.querySelectorAll('g.mark:not(.not-computed)')].filter((g) => g.querySelector('line')).length,
    open: [...svg.querySelectorAll('g.mark')].filter((g) => g.querySelector('circle, path')?.getAttribute('fill') === '#ffffff').length,
    measured: svg.querySelectorAll('g.measured').length,
    text: [...svg.querySelectorAll('text')].map((t) => t.textContent).join('\n'),
    colours: [...new Set([...svg.querySelectorAll('g.mark circle, g.mark path')].map((m) => m.getAttribute('stroke')))],
  }));
}

async function choose(page, id, value) {
  await page.select(`#${id}`, value);
}

test('melt inclusions with draws: a point per row with its p16-p84 bar, measured Fe3+/ΣFe beside, open outside the calibration', async () => {
  const input = path.join(folder, 'inclusions.csv');
  await writeFile(input, await example('melt_inclusions_with_errors.csv'));
  const { page, errors } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input, { options: { draws: 300 } });
  assert.equal(result.state, 'done', result.notices);
  let shown = await figure(page);
  assert.equal(shown.marks, 4);
  assert.equal(shown.bars, 4);
  // Every inclusion was trapped at 200-300 MPa, beyond this model's 0.5 kbar.
  assert.equal(shown.open, 4);
  assert.match(shown.text, /ΔFMQ \(this model's FMQ\), log units/);
  assert.match(shown.text, /16th–84th percentile of the draws/);
  assert.match(shown.text, /outside calibration/);
  assert.match(shown.text, /MI-1 \(Fo88\)/);
  assert.match(await page.$eval('#plot-results-caption', (e) => e.textContent), /16th to 84th percentile of each row's 300 Monte Carlo draws/);

  // Fe3+/ΣFe: the XANES values of the three inclusions that have one, with their ±1σ.
  await choose(page, 'plot-y', 'Fe3_FeT_calc');
  shown = await figure(page);
  assert.equal(shown.marks, 4);
  assert.equal(shown.measured, 3);
  assert.match(shown.text, /Fe³⁺\/ΣFe \(molar\)/);
  assert.match(shown.text, /measured \(Fe3_FeT\) ±1σ/);

  // Frost's buffer has no draws: no bars, and the axis says whose QFM.
  await choose(page, 'plot-y', 'DQFM_Frost91');
  shown = await figure(page);
  assert.equal(shown.bars, 0);
  assert.match(shown.text, /ΔQFM \(Frost 1991\), log units/);

  // Against a column of the table: MgO.
  await choose(page, 'plot-x', 'MgO');
  shown = await figure(page);
  assert.equal(shown.marks, 4);
  assert.match(shown.text, /MgO \(wt%\)/);

  // The figure downloads as an SVG file of the same marks, its look in its own attributes.
  const svg = (await downloadedBytes(page, '#plot-download')).toString();
  assert.match(svg, /^<\?xml[^>]*>\n<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
  assert.equal(svg.match(/<g class="mark[ "]/g).length, 4);
  assert.match(svg, /font-family="DejaVu Sans/);
  assert.match(await page.$eval('#plot-download', (a) => a.download), /^inclusions_results_DQFM_Frost91\.svg$/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('every row has its mark: computed points, refused rows as crosses, those inside the calibration filled', async () => {
  const lines = meltTable(120).trimEnd().split('\n');
  lines[5] = lines[5].replace(/^([^,]*),[^,]*/, '$1,-50');
  lines[9] = lines[9].replace(/^([^,]*),[^,]*/, '$1,n.d.');
  // A dry MORB at 1 bar near NNO: inside this model's calibration.
  lines.push('inside,50,1.5,15,10,,,0.2,8,11,2.5,0.5,0.2,0,1473.15,0.001,0,');
  const input = path.join(folder, 'marks.csv');
  await writeFile(input, `${lines.join('\n')}\n`);
  const { page } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input);
  assert.equal(result.state, 'done', result.notices);
  for (const y of ['DFMQ_calc', 'Fe3_FeT_calc', 'logfO2']) {
    await choose(page, 'plot-y', y);
    const shown = await figure(page);
    assert.equal(shown.marks, 121, y);
    assert.equal(shown.notComputed, 2, y);
    assert.equal(shown.bars, 0, y);
    assert.equal(shown.open, 118, y);
    assert.equal(await page.$eval('body', (b) => b.dataset.plotMarks), '119');
  }
  assert.match(await page.$eval('#plot-results', (svg) => svg.querySelector('g.mark.not-computed title').textContent), /not computed: column 2 \(SiO2\): SiO2 is negative/);
  await page.close();
});

test('the models side by side: one group per row, a colour and a marker each', async () => {
  const input = path.join(folder, 'models.csv');
  await writeFile(input, await example('melts.csv'));
  const { page } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input, { options: { models: ['KC91', 'Borisov18', 'ONeill18', 'Putirka16'] } });
  assert.equal(result.state, 'done', result.notices);
  await choose(page, 'plot-kind', 'models');
  // The published models' Fe3+/ΣFe where a row gives an fO2, their ΔQFM where it gives its iron;
  // this model has both in every row.
  for (const [y, label, published] of [['Fe3_FeT', /Fe³⁺\/ΣFe \(molar\)/, 4], ['DQFM_Frost91', /ΔQFM \(Frost 1991\), log units/, 4]]) {
    await choose(page, 'plot-y', y);
    const shown = await figure(page);
    assert.equal(shown.marks, 8, y);
    assert.equal(await page.$$eval('#plot-results g.mark', (groups) => groups.filter((g) => g.querySelector('rect')).length), published, y);
    assert.match(shown.text, label);
    assert.equal(shown.colours.length, 5, `${y}: ${shown.colours}`);
    for (const name of ['this model (Moretti 2005)', 'Kress & Carmichael 1991', 'Borisov et al. 2018', "O'Neill et al. 2018", 'Putirka 2016', 'range of the models']) {
      assert.ok(shown.text.includes(name), `${y}: ${name}`);
    }
  }
  assert.equal(await page.$eval('#plot-x', (e) => e.disabled), true);
  await page.close();
});

test('the first rows: names and results first, the table\'s own columns on request, quotes undone', async () => {
  const lines = (await example('melts.csv')).trimEnd().split('\n');
  lines[1] = lines[1].replace('MORB basalt', '"MORB ""A"", rim"');
  lines[2] = lines[2].replace(',3.5,7.0,', ',n.d.,7.0,');
  const input = path.join(folder, 'quoted.csv');
  await writeFile(input, `${lines.join('\n')}\n`);
  const { page } = await openPage(chromium.browser, server.url);
  const result = await computeOnPage(page, input);
  assert.equal(result.state, 'done', result.notices);
  const headers = () => page.$$eval('#table-preview thead th', (cells) => cells.map((c) => c.textContent));
  const cellOf = async (column, row) => {
    const k = (await headers()).indexOf(column);
    return page.$eval(`#table-preview tbody tr:nth-child(${row}) td:nth-child(${k + 1})`, (c) => c.textContent);
  };
  let shown = await headers();
  assert.deepEqual(shown.slice(0, 3), ['sample', 'Fe2O3_calc', 'FeO_calc']);
  assert.ok(!shown.includes('SiO2'));
  assert.equal(shown.at(-1), 'outside_calibration');
  assert.equal(await cellOf('sample', 1), 'MORB "A", rim');
  // The batch program quotes the cell in its reason, and the CSV doubles those quotes.
  assert.equal(await cellOf('error', 2), 'column 9 (MgO): "n.d." is not a number');
  assert.equal(await page.$$eval('#table-preview tbody tr', (rows) => rows.length), 8);

  await page.click('#preview-inputs');
  shown = await headers();
  assert.deepEqual(shown.slice(0, 2), ['sample', 'Fe2O3_calc']);
  assert.equal(shown.indexOf('SiO2'), shown.indexOf('outside_calibration') + 1);
  assert.equal(shown.filter((h) => h === 'sample').length, 1);
  assert.equal(await cellOf('MgO', 2), 'n.d.');
  await page.close();
});
