// The release's page, as a user gets it: the zip's folder served on 127.0.0.1 and the one-file
// page opened from the disk, each in headless Chromium: the worked example, the release's
// version, the example tables computed to the batch program's bytes, and the notices inside; the
// one-file page in Firefox too, where it is installed.
// MELTREDOX_WEB_BUILD: the unzipped folder; MELTREDOX_ONE_FILE: the one-file page;
// MELTREDOX_BATCH: the batch program to compare with; MELTREDOX_VERSION; MELTREDOX_EXAMPLES.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { existsSync } from 'node:fs';
import { firefoxPath, launchFirefox, openFromDisk, openPage, useTestSite } from '../web/browser.mjs';
import { assertSameButLastDigits, batchOutput, downloadedBytes } from '../web/table_page.mjs';
import { readFile } from 'node:fs/promises';

const examples = process.env.MELTREDOX_EXAMPLES;
const version = process.env.MELTREDOX_VERSION;
let site;
useTestSite('meltredox-release-page-', (s) => { site = s; });

const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim());

async function exampleTables(page) {
  assert.equal(await text(page, '#headline-fe2o3'), '1.62');
  assert.equal(await text(page, '#headline-feo'), '8.38');
  assert.equal(await text(page, '#version'), version);
  await page.click('#tab-table');
  await page.click('#example-table');
  await page.waitForSelector('body[data-table="done"]', { timeout: 60000 });
  const melts = await downloadedBytes(page);
  assert.ok(melts.equals(await readFile(path.join(examples, 'melts_results.csv'))), 'melts.csv');
  await page.$eval('body', (b) => { delete b.dataset.table; });
  await page.click('#example-errors');
  await page.waitForSelector('body[data-table="done"]', { timeout: 60000 });
  const drawn = await downloadedBytes(page);
  const expected = batchOutput(path.join(examples, 'melt_inclusions_with_errors.csv'), ['--draws', '1000', '--seed', '1']);
  assertSameButLastDigits(drawn, expected.bytes, 1);
  await page.click('#notices summary');
  await page.waitForFunction(() => document.getElementById('notices-text').textContent.includes('Third-party notices'));
}

test('the zip\'s page, served on 127.0.0.1', async () => {
  const { page, errors } = await openPage(site.chromium.browser, site.server.url);
  await exampleTables(page);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the one-file page, opened from the disk', async () => {
  const { page, errors, foreign } = await openFromDisk(site.chromium.browser);
  await exampleTables(page);
  assert.deepEqual(errors, []);
  assert.deepEqual(foreign(), []);
  await page.close();
});

test('the one-file page, opened from the disk in Firefox', { skip: !existsSync(firefoxPath) && `no ${firefoxPath}` }, async () => {
  const firefox = await launchFirefox();
  try {
    const { page, errors, foreign } = await openFromDisk(firefox.browser);
    await exampleTables(page);
    assert.deepEqual(errors, []);
    assert.deepEqual(foreign(), []);
  } finally {
    await firefox.close();
  }
});
