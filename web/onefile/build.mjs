// The page in one file, meltredox.html, from the page built into a folder (scripts/web): its
// modules bundled by esbuild into one module for the page and one for the table's workers, the
// styles, and the files the page would fetch from beside it (the WebAssembly module, the worker,
// ExcelJS, the example tables, the licence and the notices) inside it, so that it works opened
// from the disk (file://), where a browser loads no module and fetches no file, with no server
// and no network.
// Usage: node web/onefile/build.mjs SITE_DIR   (writes SITE_DIR/meltredox.html)
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] ?? '');
if (!process.argv[2]) {
  console.error('usage: node web/onefile/build.mjs SITE_DIR');
  process.exit(2);
}

// Every import of the page's assets.js gets the embedded one.
const embeddedAssets = {
  name: 'embedded-assets',
  setup(build) {
    build.onResolve({ filter: /(^|\/)assets\.js$/ }, () => ({ path: path.join(here, 'assets_embedded.js') }));
  },
};

// The page's module as a module; the worker's as a classic script (assets_embedded.js), where
// the address of the module's own code is the worker's.
async function bundle(entry, format = 'esm') {
  const result = await esbuild.build({
    entryPoints: [path.join(site, entry)],
    bundle: true,
    format,
    define: format === 'iife' ? { 'import.meta.url': 'self.location.href' } : {},
    platform: 'browser',
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'inline',
    write: false,
    logLevel: 'warning',
    plugins: [embeddedAssets],
  });
  return result.outputFiles[0].text;
}

// Text that goes into the page as it is must not end its element, nor open a comment or a
// script inside it, where the HTML parser would take it for markup.
function checkedInline(text, what, element) {
  for (const markup of [`</${element}`, '<!--', '<script']) {
    if (text.toLowerCase().includes(markup)) {
      throw new Error(`${what} holds ${markup}, which cannot go into the page as it is`);
    }
  }
  return text;
}

function replaceOnce(html, from, to) {
  const at = html.indexOf(from);
  if (at < 0 || html.indexOf(from, at + 1) >= 0) {
    throw new Error(`index.html should hold ${from} once`);
  }
  return html.slice(0, at) + to + html.slice(at + from.length);
}

const text = (name) => readFile(path.join(site, name), 'utf8');
const store = {
  'meltredox.wasm': { type: 'application/wasm', base64: (await readFile(path.join(site, 'meltredox.wasm'))).toString('base64') },
  'table_worker.js': { type: 'text/javascript', text: await bundle('table_worker.js', 'iife'), needs: ['meltredox.wasm'] },
  'exceljs.min.js': { type: 'text/javascript', text: await text('exceljs.min.js') },
  'melts.csv': { type: 'text/csv', text: await text('melts.csv') },
  'melt_inclusions_with_errors.csv': { type: 'text/csv', text: await text('melt_inclusions_with_errors.csv') },
  'LICENSE.txt': { type: 'text/plain', text: await text('LICENSE.txt') },
  'THIRD-PARTY.md': { type: 'text/markdown', text: await text('THIRD-PARTY.md') },
};
// JSON is JavaScript; with every < written \u003c it holds no markup at all.
const storeScript = `globalThis.meltredoxAssets = ${JSON.stringify(store).replaceAll('<', '\\u003c')};`;
const page = checkedInline(await bundle('app.js'), 'the page\'s bundled module', 'script');
const css = checkedInline(await text('style.css'), 'style.css', 'style');

let html = await text('index.html');
html = replaceOnce(html, '<link rel="stylesheet" href="style.css">', `<style>\n${css}</style>`);
html = replaceOnce(html, '<script type="module" src="app.js"></script>',
  `<script>${storeScript}</script>\n<script type="module">\n${page}</script>`);
const notice = html.match(/\n *<script id="file-url-notice">[\s\S]*?<\/script>/);
if (!notice) {
  throw new Error('index.html should hold the script file-url-notice');
}
html = html.replace(notice[0], '');
html = replaceOnce(html, '<!doctype html>\n', '<!doctype html>\n<!-- meltredox: the whole page in one file, which works opened from the disk. MIT licence; the '
  + 'notices of the code of others that it holds are in its "Licence and notices". -->\n');
await writeFile(path.join(site, 'meltredox.html'), html);
console.log(`${path.join(site, "meltredox.html")}: ${(Buffer.byteLength(html) / 1e6).toFixed(1)} MB`);
