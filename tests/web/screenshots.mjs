// The screenshots of docs/web.md, taken by the headless browser on the page as built.
// Usage: node tests/web/screenshots.mjs [output folder, default docs/images]
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { serveSite, launchBrowser, openPage } from './browser.mjs';
import { root } from './wasm_module.mjs';

const out = path.resolve(process.argv[2] ?? path.join(root, 'docs/images'));
await mkdir(out, { recursive: true });
const server = await serveSite();
const chromium = await launchBrowser();
try {
  const { page } = await openPage(chromium.browser, server.url, { width: 1360, height: 900 });
  await page.screenshot({ path: path.join(out, 'web-one-melt.png'), fullPage: true });
  await page.click('#sio2', { clickCount: 3 });
  await page.type('#sio2', '-5');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.screenshot({ path: path.join(out, 'web-invalid.png'), clip: { x: 0, y: 0, width: 1360, height: 520 } });
  await page.close();

  // The melt inclusions with 1,000 draws each: the figure of the results with their error bars.
  const table = await openPage(chromium.browser, server.url, { width: 1360, height: 900 });
  await table.page.click('#tab-table');
  await table.page.click('#example-errors');
  await table.page.waitForSelector('body[data-table="done"]');
  await table.page.select('#plot-y', 'Fe3_FeT_calc');
  await table.page.screenshot({ path: path.join(out, 'web-table.png'), fullPage: true });
  await table.page.close();

  // The example table with the published models: the models side by side.
  const models = await openPage(chromium.browser, server.url, { width: 1360, height: 900 });
  await models.page.click('#tab-table');
  await models.page.$$eval('input[name="table-model"]', (boxes) => boxes.forEach((b) => { b.checked = true; }));
  await models.page.click('#example-table');
  await models.page.waitForSelector('body[data-table="done"]');
  await models.page.select('#plot-kind', 'models');
  await models.page.select('#plot-y', 'DQFM_Frost91');
  await (await models.page.$('#table-figure')).screenshot({ path: path.join(out, 'web-table-models.png') });
  await models.page.close();
} finally {
  await chromium.close();
  await server.close();
}
console.log(`screenshots in ${out}`);
