// The library's column call on JavaScript arrays: each given input column (a Float64Array, NaN
// for "not given") is copied into the module's memory, every result column is copied out.

// The column names and status codes, from the library itself (its one list of them).
export function libraryNames(library) {
  library.cachedNames ??= library.names();
  return library.cachedNames;
}

// columns: {name: Float64Array(rows)} of the library's input columns, and `buffers`, a Uint8Array of 0 (NNO)
// or 1 (FMQ) per row. Returns {name: Float64Array} of its result columns, `status` (Uint8Array) and
// `newton_steps` (Int32Array).
export function calculateColumns(library, rows, columns) {
  const { inputColumns, resultColumns } = libraryNames(library);
  const allocations = [];
  const allocate = (bytes) => {
    const address = library._malloc(Math.max(8, bytes));
    if (address === 0) {
      throw new Error('out of memory in the WebAssembly module');
    }
    allocations.push(address);
    return address;
  };
  try {
    const inputs = {};
    for (const name of inputColumns) {
      if (columns[name]) {
        inputs[name] = allocate(rows * 8);
      }
    }
    if (columns.buffers) {
      inputs.buffers = allocate(rows);
    }
    const outputs = { status: allocate(rows), newton_steps: allocate(rows * 4) };
    for (const name of resultColumns) {
      outputs[name] = allocate(rows * 8);
    }
    // Views after every allocation: the memory may have grown.
    for (const name of inputColumns) {
      if (columns[name]) {
        library.HEAPF64.set(columns[name].subarray(0, rows), inputs[name] / 8);
      }
    }
    if (columns.buffers) {
      library.HEAPU8.set(columns.buffers.subarray(0, rows), inputs.buffers);
    }
    library.calculateColumns(rows, inputs, outputs);
    const heap = library.HEAPU8.buffer;
    const results = {
      status: new Uint8Array(heap, outputs.status, rows).slice(),
      newton_steps: new Int32Array(heap, outputs.newton_steps, rows).slice(),
    };
    for (const name of resultColumns) {
      results[name] = new Float64Array(heap, outputs[name], rows).slice();
    }
    return results;
  } finally {
    for (const address of allocations) {
      library._free(address);
    }
  }
}
