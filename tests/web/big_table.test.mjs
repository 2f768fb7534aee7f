// A table far larger than a browser keeps in memory computes and downloads whole: a 150 MB table
// ended "could not be read", its download link broken, while its results were held in Blobs.
// The table is the example's rows repeated (MELTREDOX_WEB_BIG_MB megabytes, 200 by default: some
// 2.3 million rows, 1.1 GB of results), whose results are the batch program's bytes, so that the
// download is checked byte for byte as it is read, without a second run of the batch program
// on the whole.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, writeFile, readFile, open, stat, readdir } from 'node:fs/promises';
import path from 'node:path';
import { openPage, useTestSite } from './browser.mjs';
import { root } from './wasm_module.mjs';
import { batch, batchOutput, waitForTable } from './table_page.mjs';

const megabytes = Number(process.env.MELTREDOX_WEB_BIG_MB ?? 200);

let server;
let chromium;
let folder;
useTestSite('meltredox-big-', (site) => {
  ({ server, chromium, folder } = site);
});

// The header, then `block` (whole lines) until the file has at least `bytes`; returns the count.
async function writeRepeated(file, header, block, bytes) {
  const handle = await open(file, 'w');
  const chunkBlocks = Math.max(1, Math.floor((4 << 20) / block.length));
  const chunk = Buffer.from(block.repeat(chunkBlocks));
  let written = header.length;
  let blocks = 0;
  await handle.write(header);
  while (written < bytes) {
    await handle.write(chunk);
    written += chunk.length;
    blocks += chunkBlocks;
  }
  await handle.close();
  return blocks;
}

// Whether the file holds `header` and then `block` `count` times, read a few MB at a time.
async function holdsRepeated(file, header, block, count) {
  const size = (await stat(file)).size;
  assert.equal(size, header.length + block.length * count, 'the download\'s size');
  const handle = await open(file, 'r');
  try {
    const head = Buffer.alloc(header.length);
    await handle.read(head, 0, head.length, 0);
    assert.ok(head.equals(header), 'the header line');
    const blocksPerRead = Math.max(1, Math.floor((8 << 20) / block.length));
    const expected = Buffer.from(block.toString('latin1').repeat(blocksPerRead), 'latin1');
    const buffer = Buffer.alloc(expected.length);
    for (let done = 0; done < count; done += blocksPerRead) {
      const n = Math.min(blocksPerRead, count - done) * block.length;
      await handle.read(buffer, 0, n, header.length + done * block.length);
      assert.ok(buffer.subarray(0, n).equals(expected.subarray(0, n)), `the rows from ${done * (block.toString().split('\n').length - 1) + 1} on`);
    }
  } finally {
    await handle.close();
  }
}

async function downloaded(downloads, name, timeout) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    // Chromium writes NAME.crdownload and renames it once the download is complete.
    if ((await readdir(downloads)).includes(name)) {
      return path.join(downloads, name);
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${name} did not download in ${timeout / 1000} s`);
}

test(`a table of ${megabytes} MB computes and downloads completely`, { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const example = await readFile(path.join(root, 'examples/melts.csv'));
  const newline = example.indexOf(10) + 1;
  const header = example.subarray(0, newline);
  // Its rows without a quote: a table with none is split into parts for the workers.
  const rows = example.subarray(newline).toString().split('\n').filter((l) => l && !l.includes('"')).map((l) => `${l}\n`).join('');
  const input = path.join(folder, 'big.csv');
  const blocks = await writeRepeated(input, header, rows, megabytes * 1e6);
  const small = path.join(folder, 'small.csv');
  await writeFile(small, Buffer.concat([header, Buffer.from(rows)]));
  const expected = batchOutput(small).bytes;
  const outputNewline = expected.indexOf(10) + 1;

  const { page, errors } = await openPage(chromium.browser, server.url);
  const downloads = path.join(folder, 'downloads');
  await mkdir(downloads);
  await page.browserContext().setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
  await page.click('#tab-table');
  await (await page.$('#table-file')).uploadFile(input);
  await waitForTable(page, 600000);
  assert.equal(await page.$eval('body', (b) => b.dataset.table), 'done', await page.$eval('#table-notices', (e) => e.textContent));
  assert.equal(await page.$eval('body', (b) => b.dataset.tableStore), 'files');
  assert.ok(Number(await page.$eval('body', (b) => b.dataset.tableParts)) > 1);
  const rowCount = blocks * (rows.trimEnd().split('\n').length);
  assert.match(await page.$eval('#table-counts', (e) => e.textContent), new RegExp(`^${rowCount.toLocaleString('en')} rows, 0 errors`));
  // The preview and the figure read the result's first rows back from the disk.
  assert.equal(await page.$$eval('#table-preview tbody tr', (r) => r.length), 20);
  assert.equal(await page.$eval('body', (b) => b.dataset.plotMarks), '2000');
  const seconds = await page.$eval('body', (b) => b.dataset.tableSeconds);
  const started = Date.now();
  await page.click('#table-download');
  const file = await downloaded(downloads, 'big_results.csv', 600000);
  const downloading = (Date.now() - started) / 1000;
  await holdsRepeated(file, expected.subarray(0, outputNewline), expected.subarray(outputNewline), blocks);
  const size = (await stat(file)).size;
  const parts = await page.$eval('body', (b) => b.dataset.tableParts);
  console.log(`${megabytes.toLocaleString('en')} MB in, ${Math.round(size / 1e6).toLocaleString('en')} MB out: computed in ${seconds} s (${parts} workers), downloaded in ${downloading.toFixed(1)} s`);
  assert.deepEqual(errors, []);
  await page.close();
});
