// A million-row table in headless Chromium: the time from choosing the file on the page to the
// download being ready, median of several runs, beside the native batch program on the same file.
// Usage: node tests/web/table_benchmark.mjs [rows, default 1000000] [runs, default 3] [workers]
//        [store] [draws]
// (workers: 1 computes the table in one piece, anything else as many as the page takes; store:
// `blobs` keeps the results in Blobs instead of the page's private file storage; draws: Monte
// Carlo draws per row of a table with uncertainty columns, the batch program's --draws)
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serveSite, launchBrowser, openPage } from './browser.mjs';
import { root } from './wasm_module.mjs';
import { meltTable, withUncertainties } from './melt_table.mjs';

const rows = Number(process.argv[2] ?? 1000000);
const runs = Number(process.argv[3] ?? 3);
const query = `?${new URLSearchParams({
  ...(process.argv[4] === '1' ? { 'part-bytes': '1e15' } : {}),
  ...(process.argv[5] === 'blobs' ? { store: 'blobs' } : {}),
})}`;
const draws = Number(process.argv[6] ?? 0);
const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const folder = await mkdtemp(path.join(tmpdir(), 'meltredox-table-bench-'));
const server = await serveSite();
const chromium = await launchBrowser();
try {
  const file = path.join(folder, 'melts.csv');
  await writeFile(file, draws ? withUncertainties(meltTable(rows)) : meltTable(rows));
  const size = (await stat(file)).size;

  const native = [];
  for (let r = 0; r < runs; ++r) {
    const start = process.hrtime.bigint();
    execFileSync(batch, [file, '-o', path.join(folder, 'native.csv'), ...(draws ? ['--draws', String(draws)] : [])], { stdio: 'ignore' });
    native.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  const outSize = (await stat(path.join(folder, 'native.csv'))).size;

  const browser = [];
  let parts;
  for (let r = 0; r < runs; ++r) {
    const { page } = await openPage(chromium.browser, server.url + query);
    await page.click('#tab-table');
    await page.$eval('#table-draws', (e, d) => { e.value = String(d); }, draws);
    const chooser = await page.$('#table-file');
    await chooser.uploadFile(file);
    await page.waitForSelector('body[data-table="done"], body[data-table="failed"]', { timeout: 300000 });
    const state = await page.$eval('body', (b) => b.dataset.table);
    if (state !== 'done') {
      throw new Error(await page.$eval('#table-notices', (e) => e.textContent));
    }
    browser.push(Number(await page.$eval('body', (b) => b.dataset.tableSeconds)));
    parts = await page.$eval('body', (b) => `${b.dataset.tableParts} worker(s), results in ${b.dataset.tableStore}`);
    await page.close();
  }
  console.log(`${rows} rows${draws ? `, ${draws} draws each` : ''} (${(size / 1e6).toFixed(1)} MB in, ${(outSize / 1e6).toFixed(1)} MB out), median of ${runs} runs:`);
  console.log(`  headless Chromium, file chosen to download ready  ${median(browser).toFixed(2)} s  (${browser.map((t) => t.toFixed(2)).join(', ')}; ${parts})`);
  console.log(`  native meltredox-batch to a file                  ${median(native).toFixed(2)} s`);
} finally {
  await chromium.close();
  await server.close();
  await rm(folder, { recursive: true, force: true });
}
