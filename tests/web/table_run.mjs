// The callbacks through which the module's table run reads a CSV file's bytes from `input` (a
// Uint8Array) and hands on its output and notices, as the page's worker gives them. Nothing here
// is node's, so that a page can import it too (table_thread_benchmark.mjs serves it).
export function tableCallbacks(library, input, { write = () => {}, notice = () => {} } = {}) {
  let offset = 0;
  return {
    read(address, capacity) {
      const n = Math.min(capacity, input.length - offset);
      library.HEAPU8.set(input.subarray(offset, offset + n), address);
      offset += n;
      return n;
    },
    write,
    notice,
    rowError() {},
    progress() {},
  };
}
