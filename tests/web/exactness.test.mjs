// The WebAssembly build against the native batch program on a generated table: every result
// within 1e-13 relative, and the console's two-decimal values identical unless the two lie on
// either side of a rounding tie. (glibc's exp, log and pow use fused multiply-adds where the
// processor has them, and WebAssembly has none, so the last bits of a few results differ;
// libm_agreement.test.mjs shows that nothing else does, and docs/web.md says how much.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { loadWasmModule, root } from './wasm_module.mjs';
import { meltTable, tableColumns } from './melt_table.mjs';
import { calculateColumns, libraryNames } from '../../web/page/columns.js';
import { twoDecimals } from '../../web/page/format.js';

const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');
const rows = Number(process.env.MELTREDOX_WEB_EXACTNESS_ROWS ?? 4000);

// The native program's results, by column name, as doubles (its text reads back exactly).
function nativeResults(csv) {
  let out;
  try {
    out = execFileSync(batch, [], { input: csv, maxBuffer: 1 << 30 }).toString();
  } catch (error) {
    // Status 1: some rows failed, which the comparison covers.
    if (error.status !== 1) {
      throw error;
    }
    out = error.stdout.toString();
  }
  const [head, ...lines] = out.trimEnd().split('\n');
  const names = head.split(',');
  const cells = lines.map((l) => l.split(','));
  const columns = new Map(names.map((name, k) => [name, cells.map((c) => c[k])]));
  return { column: (name) => columns.get(name), rows: lines.length };
}

// The native column, the module's column, whether the console shows it with two decimals, and
// the least magnitude a difference is taken relative to: the offsets are differences of two
// log fO2 of about -10 and may be near 0, so theirs is relative to one log unit.
const compared = [
  ['Fe2O3_calc', 'fe2o3_wt', true],
  ['FeO_calc', 'feo_wt', true],
  ['Fe3_FeT_calc', 'fe3_fet'],
  ['DNNO_calc', 'delta_nno', true, 1],
  ['DFMQ_calc', 'delta_fmq', true, 1],
  ['logfO2', 'log_fo2', false, 1],
  ['k_pol', 'k_pol'],
  ['O_bridging', 'o_bridging'],
  ['O_nonbridging', 'o_non_bridging'],
  ['O_free', 'o_free'],
  ['OH', 'hydroxyl'],
  ['structural_term', 'structural_term'],
  ['K18', 'k18'],
  ['K19', 'k19'],
  ['K20', 'k20'],
  ['K21', 'k21'],
];

// True when a rounding boundary of two decimals (an odd multiple of 0.005) lies between a and b.
function straddlesTie(a, b) {
  const low = Math.min(a, b);
  const high = Math.max(a, b);
  return Math.floor(low * 200 - 1e-6) !== Math.floor(high * 200 + 1e-6);
}

test('the WebAssembly module computes what the native batch program computes', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const csv = meltTable(rows);
  const native = nativeResults(csv);
  assert.equal(native.rows, rows);
  const library = await loadWasmModule();
  const { columns } = tableColumns(csv);
  const wasm = calculateColumns(library, rows, columns);
  const { statusNames } = libraryNames(library);

  const solver = native.column('solver');
  let differing = 0;
  let largest = 0;
  let worst = '';
  for (let i = 0; i < rows; ++i) {
    const status = statusNames[wasm.status[i]];
    assert.equal(solver[i], status, `row ${i}`);
    let rowDiffers = false;
    for (const [name, key, console, least = 0] of compared) {
      const text = native.column(name)[i];
      const a = text === '' ? NaN : Number(text);
      const b = wasm[key][i];
      if (Number.isNaN(a) || Number.isNaN(b)) {
        assert.ok(Number.isNaN(a) && Number.isNaN(b), `row ${i} ${name}: ${a} and ${b}`);
        continue;
      }
      if (a !== b) {
        rowDiffers = true;
        const relative = Math.abs(a - b) / Math.max(Math.abs(a), Math.abs(b), least);
        if (relative > largest) {
          largest = relative;
          worst = `${name} of row ${i}: ${a} and ${b}`;
        }
        assert.ok(relative <= 1e-13, `row ${i} ${name}: ${a} and ${b}, relative ${relative}`);
        if (console && twoDecimals(a) !== twoDecimals(b)) {
          assert.ok(straddlesTie(a, b), `row ${i} ${name}: ${twoDecimals(a)} and ${twoDecimals(b)}`);
        }
      }
    }
    differing += rowDiffers ? 1 : 0;
  }
  console.log(`# ${rows} rows: ${differing} differ in some last bit, by at most ${largest.toExponential(2)} relative (${worst})`);
});
