// The WebAssembly module on the conformance tables (tests/conformance): the bytes the native
// batch program writes for each, and the same words for the table it refuses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { loadWasmModule, root, runTable } from './wasm_module.mjs';

const batch = process.env.MELTREDOX_BATCH ?? path.join(root, 'build/batch/meltredox-batch');
const tables = path.join(root, 'tests/conformance');

test('every door reads the conformance tables alike', { skip: !existsSync(batch) && `no ${batch}` }, async () => {
  const library = await loadWasmModule();
  for (const name of ['cells', 'semicolons', 'lines', 'refusals', 'utf8']) {
    const file = path.join(tables, `${name}.csv`);
    const native = spawnSync(batch, [file], { maxBuffer: 1 << 26 });
    assert.ok(native.status === 0 || native.status === 1, native.stderr.toString());
    const run = runTable(library, readFileSync(file));
    assert.equal(run.outcome.ok, true, name);
    assert.equal(run.bytes.toString('utf8'), native.stdout.toString('utf8'), name);
  }
  const refused = path.join(tables, 'duplicate.csv');
  const native = spawnSync(batch, [refused]);
  assert.equal(native.status, 2);
  const run = runTable(library, readFileSync(refused));
  assert.equal(run.outcome.ok, false);
  for (const line of native.stderr.toString().trimEnd().split('\n')) {
    assert.ok(run.outcome.message.includes(line.split(': ').slice(2).join(': ')), line);
  }
});

// The options every front end reads alike (tests/conformance/options.tsv): the module takes or
// refuses each value with the batch program's words, given as the page gives it (text).
test('every door reads the table options alike', async () => {
  const library = await loadWasmModule();
  const keys = { draws: 'draws', seed: 'seed', first_row: 'firstRow', models: 'models', digits: 'digits', output_separator: 'outputSeparator', model_error: 'modelError', decimal_mark: 'decimalMark' };
  const cases = readFileSync(path.join(tables, 'options.tsv'), 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
  assert.ok(cases.length > 10);
  for (const line of cases) {
    const [option, value, words] = line.split('\t');
    const problems = library.checkTableOptions({ [keys[option]]: value });
    if (!words) {
      assert.equal(problems.length, 0, `${option} ${value}: ${JSON.stringify(problems)}`);
    } else {
      assert.deepEqual(problems.map((p) => [p.option, p.message]), [[keys[option], words]], `${option} ${value}`);
    }
  }
  // A number as JavaScript holds it is read as its text: 1e21 is no whole number in decimal.
  assert.equal(library.checkTableOptions({ draws: 1e21 })[0].message, "'1e+21' is not a whole number in decimal");
  assert.equal(library.checkTableOptions({ firstRow: 2 ** 53 })[0].message, '9007199254740992 is not in range 0 to 8589934591');
});
