// Loads the page's WebAssembly module under node, handing it its bytes (its loader would fetch
// them, which node refuses for a file).
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.MELTREDOX_WEB_BUILD ?? path.join(root, 'build-web');

export async function loadWasmModule() {
  const { default: loadMeltredox } = await import(path.join(site, 'meltredox.js'));
  const wasmBinary = await readFile(path.join(site, 'meltredox.wasm'));
  return loadMeltredox({ wasmBinary });
}
