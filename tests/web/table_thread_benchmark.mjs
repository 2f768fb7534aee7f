// The WebAssembly module's table run on one thread against the native batch program's `-j 1` on
// the same table, in turns, medians: what a page's worker costs per row beside native code. The
// module runs under node and, where Chromium is installed, in headless Chromium, whose newer V8
// is the engine the page's workers run on.
// Usage: node tests/web/table_thread_benchmark.mjs [rows, default 1000000] [runs, default 5]
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { loadWasmModule, root, runTable } from './wasm_module.mjs';
import { meltTable } from './melt_table.mjs';
import { chromiumPath, launchBrowser, openPage, serveSite } from './browser.mjs';

const rows = Number(process.argv[2] ?? 1000000);
const runs = Number(process.argv[3] ?? 5);
const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page's module, loaded once in the page, on the table it fetches: seconds of its table run.
async function browserRun(page) {
  return page.evaluate(async () => {
    const { loadLibrary } = await import('./library.js');
    const { tableCallbacks } = await import('./table_run.mjs');
    const library = (window.benchmarkLibrary ??= await loadLibrary());
    const input = new Uint8Array(await (await fetch('benchmark.csv')).arrayBuffer());
    const start = performance.now();
    const outcome = library.computeTable(tableCallbacks(library, input), {});
    if (!outcome.ok) throw new Error(outcome.message);
    return (performance.now() - start) / 1e3;
  });
}

const folder = await mkdtemp(path.join(tmpdir(), 'meltredox-thread-bench-'));
let server = null;
let chromium = null;
try {
  const file = path.join(folder, 'melts.csv');
  await writeFile(file, meltTable(rows));
  const bytes = await readFile(file);
  const library = await loadWasmModule();
  const wasmRun = () => {
    const { outcome } = runTable(library, bytes, {}, false);
    if (!outcome.ok) throw new Error(outcome.message);
  };
  let page = null;
  if (existsSync(chromiumPath)) {
    const callbacks = await readFile(new URL('./table_run.mjs', import.meta.url));
    server = await serveSite(new Map([['/benchmark.csv', bytes], ['/table_run.mjs', callbacks]]));
    chromium = await launchBrowser();
    ({ page } = await openPage(chromium.browser, server.url));
  }
  const native = [];
  const wasm = [];
  const browser = [];
  for (let r = 0; r < runs; ++r) {
    let start = process.hrtime.bigint();
    execFileSync(batch, ['-j', '1', file, '-o', '/dev/null'], { stdio: 'ignore' });
    native.push(Number(process.hrtime.bigint() - start) / 1e9);
    start = process.hrtime.bigint();
    wasmRun();
    wasm.push(Number(process.hrtime.bigint() - start) / 1e9);
    if (page) {
      browser.push(await browserRun(page));
    }
  }
  const n = median(native);
  const w = median(wasm);
  console.log(`${rows} rows, ${runs} runs in turns: native -j 1 ${n.toFixed(3)} s, ` +
              `WebAssembly one thread under node ${w.toFixed(3)} s, ratio ${(w / n).toFixed(2)}`);
  if (page) {
    const b = median(browser);
    console.log(`  in headless Chromium ${b.toFixed(3)} s, ratio ${(b / n).toFixed(2)}`);
  }
} finally {
  await chromium?.close();
  await server?.close();
  await rm(folder, { recursive: true, force: true });
}
