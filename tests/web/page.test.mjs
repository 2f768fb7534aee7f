// The one-melt page in a real browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launchBrowser, openPage } from './browser.mjs';

let server;
let chromium;
before(async () => {
  server = await serveSite();
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
  await server?.close();
});

const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim());
const resultCell = (page, key) => text(page, `#result-table tr[data-key="${key}"] td.number`);

async function typeInto(page, selector, value) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type(selector, value);
  // The page computes at the next animation frame.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

test('opens without console errors, showing the worked example', async () => {
  const { page, errors } = await openPage(chromium.browser, server.url);
  assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  assert.equal(await text(page, '#headline-feo'), '8.38');
  assert.equal(await resultCell(page, 'fe3_fet'), '0.148123');
  assert.equal(await resultCell(page, 'delta_fmq'), '0.656569');
  assert.match(await text(page, '#solver'), /converged/);
  // The batch program's further columns for this melt: the offset from Frost's QFM, and the
  // published models' Fe3+/ΣFe at this fO2.
  assert.equal(await resultCell(page, 'DQFM_Frost91'), '0.534196');
  assert.equal(await resultCell(page, 'Fe3_FeT_KC91'), '0.186704');
  assert.equal(await text(page, '#warning'), '');
  // Both figures are drawn, each with the current point.
  assert.equal(await page.$$eval('#plot-ferric circle.marker', (m) => m.length), 1);
  assert.equal(await page.$$eval('#plot-species circle.marker', (m) => m.length), 4);
  assert.deepEqual(errors, []);
  await page.close();
});

test('every digit: the batch program\'s shortest round-trip text', async () => {
  const { page } = await openPage(chromium.browser, server.url);
  await page.click('#all-digits');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await resultCell(page, 'fe2o3_wt'), '1.6191609804787046');
  assert.equal(await resultCell(page, 'log_fo2'), '-7.692016397512896');
  await page.close();
});

test('typing updates the results', async () => {
  const { page, errors } = await openPage(chromium.browser, server.url);
  // One log unit above NNO oxidises the iron.
  await typeInto(page, '#offset', '1');
  const fe2o3 = Number(await text(page, '#headline-fe2o3'));
  assert.ok(fe2o3 > 1.62, `Fe2O3 ${fe2o3} at NNO+1`);
  assert.equal(await resultCell(page, 'delta_nno'), '1');
  // The same melt at 1200 °C is the worked example again.
  await typeInto(page, '#offset', '0');
  await page.select('#temperature-unit', 'C');
  await typeInto(page, '#temperature', '1200');
  assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  // 100 MPa is 1 kbar.
  await page.select('#pressure-unit', 'MPa');
  await typeInto(page, '#pressure', '100');
  assert.equal(await text(page, '#headline-feo'), '8.38');
  // An analysis that adds up to more than 102 wt% is computed but flagged, as the batch program flags it.
  await typeInto(page, '#sio2', '60');
  assert.match(await text(page, '#warning'), /^Doubtful: the oxides and water add up to 109\.9 wt%/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the fugacity of a measured split and of a measured Fe3+/ΣFe', async () => {
  const { page } = await openPage(chromium.browser, server.url);
  await page.click('input[name="iron-form"][value="split"]');
  await typeInto(page, '#fe2o3', '1.6');
  await typeInto(page, '#feo', '8.4');
  // The MORB glass of examples/melts.csv, given at 1473.15 K and 1 kbar.
  assert.equal(await text(page, '#headline-dnno'), '0.01');
  assert.equal(await text(page, '#headline-dfmq'), '0.67');
  assert.equal(await page.$eval('#offset', (e) => e.closest('.field').hidden), true);
  await page.click('input[name="iron-form"][value="ferric_fraction"]');
  await typeInto(page, '#fe3_fet', '0.3');
  assert.ok(Number(await text(page, '#headline-dfmq')) > 0.67);
  await page.close();
});

test('an invalid value is marked at its field with the library\'s reason', async () => {
  const { page, errors } = await openPage(chromium.browser, server.url);
  const cases = [
    ['#sio2', '-5', 'SiO2 is negative'],
    ['#temperature', '0', 'the temperature must be above 0 K'],
    ['#offset', '20', 'offset'],
    ['#mgo', 'abc', 'not a number'],
    // A thousands separator or a decimal comma: asked, not guessed.
    ['#mgo', '1,000', String.raw`ambiguous: 1000 or 1\.000`],
  ];
  for (const [field, value, reason] of cases) {
    await typeInto(page, field, value);
    assert.equal(await page.$eval(field, (e) => e.getAttribute('aria-invalid')), 'true', field);
    assert.match(await text(page, `${field}-error`), new RegExp(reason), field);
    assert.equal(await text(page, '#headline-fe2o3'), '—');
    await page.click('#worked-example');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.equal(await page.$eval(field, (e) => e.getAttribute('aria-invalid')), null, field);
    assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('a decimal comma is read; Frost\'s buffers are offsets of their own', async () => {
  const { page, errors } = await openPage(chromium.browser, server.url);
  await typeInto(page, '#sio2', '50,0');
  assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  // The worked example lies 0.534196 above Frost's QFM: the same fugacity, the same split, and
  // the table's column says it back as the given value.
  await page.select('#buffer', 'QFM_Frost91');
  await typeInto(page, '#offset', '0.5341959705419512');
  assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  assert.equal(await resultCell(page, 'delta_nno'), '0');
  assert.equal(await resultCell(page, 'DQFM_Frost91'), '0.534196');
  assert.match(await text(page, '#result-table tr[data-key="DQFM_Frost91"] td.unit'), /given/);
  await page.select('#buffer', 'NNO_Frost91');
  await typeInto(page, '#offset', '0');
  assert.equal(await resultCell(page, 'DNNO_Frost91'), '0');
  assert.deepEqual(errors, []);
  await page.close();
});

// Both figures of the last valid melt stayed on screen while the input was invalid, and were
// taken for the current one's.
test('the figures are cleared while the input gives no result, and drawn again when it does', async () => {
  const { page, errors } = await openPage(chromium.browser, server.url);
  const drawn = (id) => page.$eval(id, (svg) => ({
    markers: svg.querySelectorAll('circle.marker').length,
    lines: [...svg.querySelectorAll('path.line')].filter((p) => p.getAttribute('d')).length,
    text: svg.textContent,
  }));
  for (const [field, value, reason] of [['#mgo', 'abc', /No figure: MgO: not a number/], ['#sio2', '-5', /No figure: SiO2 is negative/]]) {
    await typeInto(page, field, value);
    for (const id of ['#plot-ferric', '#plot-species']) {
      const figure = await drawn(id);
      assert.equal(figure.markers, 0, `${id} after ${value}`);
      assert.equal(figure.lines, 0, `${id} after ${value}`);
      assert.match(figure.text, reason);
    }
    await page.click('#worked-example');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.equal((await drawn('#plot-ferric')).markers, 1);
    assert.equal((await drawn('#plot-species')).markers, 4);
    assert.ok((await drawn('#plot-ferric')).lines >= 1);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('a melt outside a model\'s calibration is marked, naming the models', async () => {
  const { page } = await openPage(chromium.browser, server.url);
  // The worked example holds 1 wt% water at 1 kbar: beyond every model's calibration.
  assert.match(await text(page, '#calibration'), /^Outside the calibration of this model \(Moretti 2005\), Kress & Carmichael 1991, Borisov et al\. 2018, O'Neill et al\. 2018 and Putirka 2016: their results are extrapolations/);
  assert.equal(await page.$eval('#plot-ferric circle.marker', (m) => m.classList.contains('outside')), true);
  assert.match(await text(page, '#result-table tr[data-key="Fe3_FeT_KC91"] th'), /†$/);
  // Dry, at 1 bar and NNO: inside them all.
  await typeInto(page, '#h2o', '0');
  await typeInto(page, '#pressure', '0.001');
  assert.equal(await text(page, '#calibration'), '');
  assert.equal(await page.$eval('#plot-ferric circle.marker', (m) => m.classList.contains('outside')), false);
  assert.doesNotMatch(await text(page, '#result-table tr[data-key="Fe3_FeT_KC91"] th'), /†/);
  // Above 1800 K this model's domain ends, the published models' go on.
  await typeInto(page, '#temperature', '1850');
  assert.match(await text(page, '#calibration'), /^Outside the calibration of this model \(Moretti 2005\): its result is an extrapolation\.$/);
  await page.close();
});
