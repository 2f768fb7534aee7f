// CITATION.cff is a valid Citation File Format 1.2.0 file (the format's own JSON schema, as the
// cffjs package ships it) that names this version and the papers of every model.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { validateCFF, validateCFFFile } from 'cffjs';
import { root } from './wasm_module.mjs';

const file = path.join(root, 'CITATION.cff');

test('CITATION.cff is valid CFF 1.2.0 and names the version and every model\'s paper', () => {
  const version = readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8').match(/^project\(meltredox VERSION ([0-9.]+)/m)[1];
  assert.match(readFileSync(file, 'utf8'), /^cff-version: 1\.2\.0$/m);
  const cff = validateCFFFile(file);
  assert.equal(cff.version, version);
  assert.equal(cff.license, 'MIT');
  assert.deepEqual(cff.references.map((r) => r.authors[0]['family-names']),
    ['Moretti', 'Frost', 'Liu', 'Kress', 'Borisov', "O'Neill", 'Putirka']);
  // The validator refuses what the format does not allow, so that passing it says something.
  assert.throws(() => validateCFF({ ...cff, authors: [] }), /CFF validation failed/);
  assert.throws(() => validateCFF({ ...cff, 'date-released': '3 January 2027' }), /CFF validation failed/);
});
