// Why the module's last bits can differ from the native batch program's, pinned down: glibc runs
// exp, log and pow through variants compiled for fused multiply-adds on processors that have
// them, and WebAssembly has none. With those variants switched off (glibc's hwcaps tunable, as on
// a processor without FMA) the native program computes the module's bits: the same generated
// table, with draws and without, gives the same bytes. A C library function that differs in
// another way (a new call whose algorithm is not glibc's, as musl's log10 was) fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { loadWasmModule, root, runTable } from './wasm_module.mjs';
import { meltTable, withUncertainties } from './melt_table.mjs';

const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');
const withoutFma = { ...process.env, GLIBC_TUNABLES: 'glibc.cpu.hwcaps=-AVX2,-FMA' };

function nativeBytes(file, options, env) {
  const run = spawnSync(batch, [file, ...options], { maxBuffer: 1 << 30, env });
  assert.ok(run.status === 0 || run.status === 1, run.stderr.toString());
  return run.stdout;
}

test('without glibc\'s FMA variants the native program writes the module\'s bytes', { skip: (!existsSync(batch) || process.platform !== 'linux') && `no ${batch} on glibc` }, async (t) => {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'meltredox-libm-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const library = await loadWasmModule();
  // The table, the native options, and how many of its rows may differ with FMA (every draw of a
  // row passes through those calls, so more rows with draws).
  const cases = [
    ['plain.csv', meltTable(20000), [], 0.02],
    ['drawn.csv', withUncertainties(meltTable(500)), ['--draws', '100', '--seed', '7'], 0.25],
  ];
  for (const [name, text, options, share] of cases) {
    const file = path.join(folder, name);
    writeFileSync(file, text);
    const draws = options.length > 0 ? { draws: 100, seed: '7' } : {};
    const module = runTable(library, Buffer.from(text), draws);
    assert.equal(module.outcome.ok, true, module.outcome.message);
    const plain = nativeBytes(file, options, withoutFma);
    assert.ok(plain.equals(module.bytes), `${name}: the module and the native program without FMA differ`);
    // With them (on a processor that has FMA) some last bits differ: that is all that does.
    const fused = nativeBytes(file, options, process.env);
    const lines = [fused, module.bytes].map((b) => b.toString().split('\n'));
    const differing = lines[0].filter((line, k) => line !== lines[1][k]).length;
    console.log(`# ${name}: ${differing} of ${lines[0].length - 2} rows differ from the native program with glibc's FMA variants`);
    assert.ok(differing <= share * lines[0].length, `${name}: ${differing} rows differ`);
  }
});
