// The WebAssembly module's table run on one thread against the native batch program's `-j 1` on
// the same table, in turns, medians: what a page's worker costs per row beside native code.
// Usage: node tests/web/table_thread_benchmark.mjs [rows, default 1000000] [runs, default 5]
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { loadWasmModule, root, runTable } from './wasm_module.mjs';
import { meltTable } from './melt_table.mjs';

const rows = Number(process.argv[2] ?? 1000000);
const runs = Number(process.argv[3] ?? 5);
const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const folder = await mkdtemp(path.join(tmpdir(), 'meltredox-thread-bench-'));
try {
  const file = path.join(folder, 'melts.csv');
  await writeFile(file, meltTable(rows));
  const bytes = await readFile(file);
  const library = await loadWasmModule();
  const wasmRun = () => {
    const { outcome } = runTable(library, bytes, {}, false);
    if (!outcome.ok) throw new Error(outcome.message);
  };
  const native = [];
  const wasm = [];
  for (let r = 0; r < runs; ++r) {
    let start = process.hrtime.bigint();
    execFileSync(batch, ['-j', '1', file, '-o', '/dev/null'], { stdio: 'ignore' });
    native.push(Number(process.hrtime.bigint() - start) / 1e9);
    start = process.hrtime.bigint();
    wasmRun();
    wasm.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  const n = median(native);
  const w = median(wasm);
  console.log(`${rows} rows, ${runs} runs in turns: native -j 1 ${n.toFixed(3)} s, ` +
              `WebAssembly one thread ${w.toFixed(3)} s, ratio ${(w / n).toFixed(2)}`);
} finally {
  await rm(folder, { recursive: true, force: true });
}
