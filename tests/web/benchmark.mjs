// Speed of the WebAssembly module against native code, per row of the column call on one
// thread, on the same generated rows; medians of several runs.
// Usage: node tests/web/benchmark.mjs [rows, default 200000] [runs, default 7]
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { loadWasmModule, root } from './wasm_module.mjs';
import { meltTable, tableColumns } from './melt_table.mjs';
import { calculateColumns } from '../../web/page/columns.js';

const rows = Number(process.argv[2] ?? 200000);
const runs = Number(process.argv[3] ?? 7);
const timing = process.env.MELTREDOX_COLUMN_TIMING ?? path.join(root, 'build/tests/web/meltredox_web_column_timing');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const csv = meltTable(rows);
const folder = await mkdtemp(path.join(tmpdir(), 'meltredox-bench-'));
try {
  const file = path.join(folder, 'melts.csv');
  await writeFile(file, csv);
  const native = Number(execFileSync(timing, [file, String(runs)]).toString());

  const library = await loadWasmModule();
  const { columns } = tableColumns(csv);
  calculateColumns(library, rows, columns);  // warm-up: compile tiers, grow the memory
  const times = [];
  for (let r = 0; r < runs; ++r) {
    const start = process.hrtime.bigint();
    calculateColumns(library, rows, columns);
    times.push(Number(process.hrtime.bigint() - start) / rows);
  }
  const wasm = median(times);
  console.log(`column call, ${rows} rows, one thread, median of ${runs} runs:`);
  console.log(`  native       ${native.toFixed(0)} ns per row`);
  console.log(`  WebAssembly  ${wasm.toFixed(0)} ns per row (node ${process.version}), copies in and out included`);
  console.log(`  ratio        ${(wasm / native).toFixed(2)}`);
} finally {
  await rm(folder, { recursive: true, force: true });
}
