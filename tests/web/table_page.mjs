// The table mode driven as a user drives it, and the native batch program's output on the same
// file to compare with: shared by the table tests.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { root } from './wasm_module.mjs';

export const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');

// What meltredox-batch writes for the file with `options`, and its counts of rows and failed
// rows from its summary on standard error (status 1, some rows failed, is a result too).
export function batchOutput(file, options = []) {
  const run = spawnSync(batch, [file, ...options], { maxBuffer: 1 << 30 });
  assert.ok(run.status === 0 || run.status === 1, run.stderr.toString());
  const stderr = run.stderr.toString();
  return {
    bytes: run.stdout,
    rows: Number(stderr.match(/(\d+) in (\d+) rows?/)?.[2] ?? run.stdout.toString().trimEnd().split('\n').length - 1),
    errors: Number(stderr.match(/(\d+) of \d+ rows could not/)?.[1] ?? 0),
  };
}

// The page's table options set as a user sets them: {draws, seed, models: ['KC91', ...]}.
export async function setTableOptions(page, { draws, seed, models = [] } = {}) {
  await page.evaluate(({ draws, seed, models }) => {
    if (draws !== undefined) {
      document.getElementById('table-draws').value = String(draws);
    }
    if (seed !== undefined) {
      document.getElementById('table-seed').value = String(seed);
    }
    for (const box of document.querySelectorAll('input[name="table-model"]')) {
      box.checked = models.includes(box.value);
    }
  }, { draws, seed, models });
}

// The page's download, read back in the page.
export async function downloadedBytes(page, selector = '#table-download') {
  const base64 = await page.evaluate(async (selector) => {
    const bytes = new Uint8Array(await (await fetch(document.querySelector(selector).href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }, selector);
  return Buffer.from(base64, 'base64');
}

export const waitForTable = (page, timeout = 60000) =>
  page.waitForSelector('body[data-table="done"], body[data-table="failed"]', { timeout });

// Chooses the file on the page (after `options`), waits for the workers, and returns the
// download's bytes, its name, the counts and the notices.
export async function computeOnPage(page, file, { parts, options } = {}) {
  await page.click('#tab-table');
  if (options) {
    await setTableOptions(page, options);
  }
  // The state of a table computed before on this page is not this one's.
  await page.$eval('body', (b) => { delete b.dataset.table; });
  const chooser = await page.$('#table-file');
  await chooser.uploadFile(file);
  await waitForTable(page);
  const state = await page.$eval('body', (b) => b.dataset.table);
  const notices = await page.$eval('#table-notices', (e) => e.innerText);
  if (state !== 'done') {
    return { state, notices };
  }
  if (parts !== undefined) {
    assert.equal(await page.$eval('body', (b) => b.dataset.tableParts), String(parts), 'parts');
  }
  return {
    state,
    notices,
    bytes: await downloadedBytes(page),
    name: await page.$eval('#table-download', (a) => a.download),
    counts: await page.$eval('#table-counts', (e) => e.textContent),
    store: await page.$eval('body', (b) => b.dataset.tableStore),
  };
}

// The columns whose numbers are log units near 0 (offsets, log fO2 and their statistics): a
// difference of theirs is taken relative to at least one log unit.
const logUnits = /^(DNNO|DFMQ|DQFM|logfO2)/;

// Two outputs of comma-separated, quote-free tables the same but in the last digits of some
// numbers: the module's C library rounds pow and log in the last bit differently from glibc's
// for a few arguments (docs/web.md). At most `share` of the lines may differ at all. Returns how
// many lines differ and by how much at most (relative).
export function assertSameButLastDigits(actual, expected, share = 1 / 50) {
  const a = actual.toString().split('\n');
  const b = expected.toString().split('\n');
  assert.equal(a.length, b.length, 'line count');
  const header = b[0].split(',');
  let differing = 0;
  let largest = 0;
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
        const least = logUnits.test(header[k] ?? '') ? 1 : 1e-300;
        const relative = Math.abs(p - q) / Math.max(Math.abs(p), Math.abs(q), least);
        assert.ok(relative <= 1e-10, `line ${i + 1}, ${header[k]}: ${cell} and ${y[k]}`);
        largest = Math.max(largest, relative);
      }
    });
  }
  assert.ok(differing <= a.length * share, `${differing} of ${a.length} lines differ`);
  return { differing, lines: a.filter((line) => line !== '').length - 1, largest };
}

export const countText = (x, word) => `${x.toLocaleString('en')} ${word}${x === 1 ? '' : 's'}`;
