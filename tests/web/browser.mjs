// Headless Debian Chromium, driven by puppeteer-core, on the page served from build-web/ by a
// static server on 127.0.0.1 that lives as long as the test.
import { before, after } from 'node:test';
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { site } from './wasm_module.mjs';

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.csv': 'text/csv; charset=utf-8',
  '.png': 'image/png',
};

// `extra`: bytes to serve beside the site's files, by path ('/melts.csv').
export async function serveSite(extra = new Map()) {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
    if (extra.has(name)) {
      response.writeHead(200, { 'content-type': types[path.extname(name)] ?? 'application/octet-stream' });
      response.end(extra.get(name));
      return;
    }
    try {
      if (!file.startsWith(site)) {
        throw new Error('outside the site');
      }
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

export async function launchBrowser() {
  const profile = await mkdtemp(path.join(tmpdir(), 'meltredox-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ];
  // Chromium's sandbox cannot run as root.
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: chromiumPath, headless: true, userDataDir: profile, args,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Debian's Firefox ESR, driven by puppeteer-core over WebDriver BiDi, where it is installed
// (scripts/deps release installs it): the one-file page is for Firefox too.
export const firefoxPath = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

export async function launchFirefox() {
  const profile = await mkdtemp(path.join(tmpdir(), 'meltredox-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath, headless: true, userDataDir: profile,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A new page at `url` whose console errors and uncaught exceptions are collected.
export async function openPage(browser, url, viewport = { width: 1400, height: 1000 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(message.text());
    }
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  return { page, errors };
}

// The page in one file, as scripts/web makes it.
export const oneFile = process.env.MELTREDOX_ONE_FILE ?? path.join(site, 'meltredox.html');

// The page opened from its file with the network off; every request it makes is recorded, and
// one that is not for the file itself or for its own Blobs fails the test.
export async function openFromDisk(browser, file = oneFile) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  await page.setOfflineMode(true);
  const url = pathToFileURL(file).href;
  const errors = [];
  const requests = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  page.on('request', (request) => requests.push(request.url()));
  page.on('workercreated', (worker) => requests.push(worker.url()));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  const foreign = () => requests.filter((r) => r !== url && !r.startsWith('blob:') && !r.startsWith('data:'));
  return { page, errors, foreign };
}

// For the tests of one file: the site served, a browser and a scratch folder, made before the
// tests and closed and removed after them; `take` receives them ({server, chromium, folder}).
export function useTestSite(prefix, take) {
  const site = {};
  before(async () => {
    site.server = await serveSite();
    site.chromium = await launchBrowser();
    site.folder = await mkdtemp(path.join(tmpdir(), prefix));
    take(site);
  });
  after(async () => {
    await site.chromium?.close();
    await site.server?.close();
    if (site.folder) {
      await rm(site.folder, { recursive: true, force: true });
    }
  });
}
