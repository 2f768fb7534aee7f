// Loads the WebAssembly build of the library. The module's bytes are fetched here, beside this
// file, and handed over, so that the same loader serves the page, its workers and node.
import loadMeltredox from './meltredox.js';
import { assetBytes } from './assets.js';

export async function loadLibrary(wasmBinary) {
  const bytes = wasmBinary ?? (await assetBytes('meltredox.wasm'));
  // With its bytes given the loader fetches nothing; locateFile keeps it from forming the address
  // of the file beside it all the same, which a worker started from a Blob (as the page in one
  // file starts them) cannot form.
  return loadMeltredox({ wasmBinary: bytes, locateFile: (name) => name });
}
