// Loads the page's WebAssembly module under node, handing it its bytes (its loader would fetch
// them, which node refuses for a file).
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { tableCallbacks } from './table_run.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.MELTREDOX_WEB_BUILD ?? path.join(root, 'build-web');

export async function loadWasmModule() {
  const { default: loadMeltredox } = await import(path.join(site, 'meltredox.js'));
  const wasmBinary = await readFile(path.join(site, 'meltredox.wasm'));
  return loadMeltredox({ wasmBinary });
}

// The module's table run on the bytes of a CSV file, as the page's worker runs it on one thread:
// {outcome, bytes (the output, null when `keep` is false: then only its size), notices}.
export function runTable(library, input, options = {}, keep = true) {
  const parts = [];
  const notices = [];
  let size = 0;
  const callbacks = tableCallbacks(library, input, {
    write(address, n) {
      size += n;
      if (keep) {
        parts.push(library.HEAPU8.slice(address, address + n));
      }
    },
    notice(text) {
      notices.push(text);
    },
  });
  const outcome = library.computeTable(callbacks, options);
  return { outcome, bytes: keep ? Buffer.concat(parts) : null, size, notices };
}
