// Loads the WebAssembly build of the library. The module's bytes are fetched here, beside this
// file, and handed over, so that the same loader serves the page, its workers and node.
import loadMeltredox from './meltredox.js';

export async function loadLibrary(wasmBinary) {
  const bytes =
    wasmBinary ?? (await (await fetch(new URL('meltredox.wasm', import.meta.url))).arrayBuffer());
  return loadMeltredox({ wasmBinary: bytes });
}
