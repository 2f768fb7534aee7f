// The first records of a CSV Blob as cells, read by the library's own CSV reader (quotes undone,
// a quoted line end kept in its cell), for the page to show and draw them.

const firstRead = 1 << 20;
const mostRead = 64 << 20;

function records(library, bytes, separator, count, complete, columns) {
  const address = library._malloc(Math.max(1, bytes.length));
  if (address === 0) {
    throw new Error('out of memory in the WebAssembly module');
  }
  try {
    library.HEAPU8.set(bytes, address);
    return library.readCsvRecords(address, bytes.length, separator, count, complete, columns);
  } finally {
    library._free(address);
  }
}

// Up to `count` records from the start of `blob` (the header is the first), reading more of it
// until they are there; `columns`: the column numbers to keep of each, null for all.
export async function headRecords(library, blob, separator, count, columns = null) {
  for (let size = firstRead; ; size *= 4) {
    const complete = size >= blob.size;
    const bytes = new Uint8Array(await blob.slice(0, Math.min(size, blob.size)).arrayBuffer());
    const read = records(library, bytes, separator, count, complete, columns);
    if (read.length >= count || complete || size >= mostRead) {
      return read;
    }
  }
}
