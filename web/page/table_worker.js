// Computes one table, or one part of a large one, off the page's thread. The library pulls the
// file's bytes as it needs them (FileReaderSync: a worker may read a file synchronously) and
// pushes out the result's bytes, which go straight to a file of the page's private storage
// (result_files.js), or, where the browser has none, into Blobs of a few MiB each: the table and
// its result are never held whole in memory.
import { loadLibrary } from './library.js';
import { openResultFile } from './result_files.js';
import { byteSize } from './format.js';

const library = loadLibrary();
const blobPart = 16 << 20;

// The stores take bytes that are a view of the module's memory, valid until the module runs on:
// they write them out or copy them at once.

// The result in Blobs of `blobPart` bytes, for a browser without the private file storage.
function blobStore() {
  const blobs = [];
  let pending = [];
  let pendingBytes = 0;
  const seal = () => {
    if (pending.length) {
      blobs.push(new Blob(pending));
      pending = [];
      pendingBytes = 0;
    }
  };
  return {
    stored: false,
    append(bytes) {
      pending.push(bytes.slice());
      pendingBytes += bytes.length;
      if (pendingBytes >= blobPart) {
        seal();
      }
    },
    finish() {
      seal();
      return new Blob(blobs, { type: 'text/csv' });
    },
  };
}

// The result written to its file as it comes. `limit` (bytes; tests only) makes the storage run
// out there, as a full disk or a spent quota does.
function fileStore(access, limit) {
  let at = 0;
  return {
    stored: true,
    append(bytes) {
      if (limit !== undefined && at + bytes.length > limit) {
        throw new DOMException('the quota of this test is spent', 'QuotaExceededError');
      }
      const written = access.write(bytes, { at });
      at += written;
      if (written !== bytes.length) {
        throw new Error(`only ${written} of ${bytes.length} bytes were written`);
      }
    },
    // Awaited: the first browsers to have the handle made these asynchronous.
    async finish() {
      await access.flush();
      await access.close();
      return null;
    },
    async abandon() {
      await access.close();
    },
  };
}

// The result, without its first `headerSize` bytes (its header) when `dropHeader` (a part after
// the first: the first part's header stands for all); they are kept apart for the page to compare.
function resultSink(store, headerSize, dropHeader) {
  const header = [];
  let headerLeft = headerSize;
  return {
    write(bytes) {
      if (headerLeft > 0) {
        const head = bytes.subarray(0, headerLeft);
        header.push(head.slice());
        headerLeft -= head.length;
        if (!dropHeader) {
          store.append(head);
        }
        bytes = bytes.subarray(head.length);
      }
      if (bytes.length) {
        store.append(bytes);
      }
    },
    finish: () => store.finish(),
    header: () => new TextDecoder().decode(new Uint8Array(header.flatMap((b) => [...b]))),
  };
}

// The size of the result's header for these options: what the library writes for the table's
// header alone (which may hold a quoted line end); 0 without one.
function outputHeaderSize(meltredox, tableHeader, options) {
  if (!tableHeader) {
    return 0;
  }
  let offset = 0;
  let size = 0;
  const hooks = {
    read(address, capacity) {
      const bytes = tableHeader.subarray(offset, offset + capacity);
      meltredox.HEAPU8.set(bytes, address);
      offset += bytes.length;
      return bytes.length;
    },
    write(address, n) {
      size += n;
    },
    notice() {},
    rowError() {},
    progress() {},
  };
  return meltredox.computeTable(hooks, { ...options, firstRow: 0 }).ok ? size : 0;
}

// The bytes of a part, with the header line put before a part that does not start the file.
// A read that fails is kept and ends the input, so that the library stops at once; the caller
// then reports it (an exception thrown through the library would skip its clean-up).
function partReader(meltredox, file, part, header) {
  const reader = new FileReaderSync();
  const prefix = header ?? new Uint8Array(0);
  let prefixOffset = 0;
  let offset = part.start;
  const state = {
    failure: null,
    read(address, capacity) {
      if (state.failure) {
        return 0;
      }
      if (prefixOffset < prefix.length) {
        const bytes = prefix.subarray(prefixOffset, prefixOffset + capacity);
        meltredox.HEAPU8.set(bytes, address);
        prefixOffset += bytes.length;
        return bytes.length;
      }
      const end = Math.min(part.end, offset + capacity);
      if (end <= offset) {
        return 0;
      }
      try {
        const bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, end)));
        meltredox.HEAPU8.set(bytes, address);
        offset = end;
        return bytes.length;
      } catch (error) {
        state.failure = `${file.name} could not be read at byte ${offset.toLocaleString('en')}: ${error.message ?? error}`;
        return 0;
      }
    },
  };
  return state;
}

// Where the whole file may be cut into `parts` parts (table_parts.js).
function plan({ file, parts, separator }, meltredox) {
  const input = partReader(meltredox, file, { start: 0, end: file.size }, null);
  const outcome = meltredox.splitTable({ read: input.read }, { size: file.size, parts, separator });
  if (input.failure || !outcome.ok) {
    postMessage({ type: 'failed', message: input.failure ?? outcome.message });
    return;
  }
  postMessage({ type: 'planned', parts: outcome.parts, header: outcome.header, headerLines: outcome.headerLines });
}

// part: {start, end, firstLine, headerLines} of the file; header: the header's bytes to put
// before a part that does not start the file; tableHeader: those bytes for every part of a table
// in several; store: where the result goes ({folder, name}), or null for
// Blobs.
async function compute({ file, part, header, tableHeader, options, shownErrors, store }, meltredox) {
  let target = null;
  if (store) {
    try {
      target = fileStore(await openResultFile(store.folder, store.name), store.limit);
    } catch {
      target = null;  // no private storage here (a private window, an old browser): Blobs
    }
  }
  target ??= blobStore();
  const sink = resultSink(target, outputHeaderSize(meltredox, tableHeader, options), header !== null);
  const input = partReader(meltredox, file, part, header);
  const errors = [];
  let writeFailure = null;
  let written = 0;
  // Line numbers of the file: in a part after the first, the header put before it comes first.
  const fileLine = (line) => (header ? part.firstLine + line - 1 - part.headerLines : line);
  const hooks = {
    read: (address, capacity) => (writeFailure ? 0 : input.read(address, capacity)),
    write(address, size) {
      if (writeFailure) {
        return;
      }
      try {
        sink.write(meltredox.HEAPU8.subarray(address, address + size));
        written += size;
      } catch (error) {
        const storage = target.stored ? "the browser's storage for this page" : "the browser's memory";
        writeFailure = `the results could not be kept in ${storage} after ${byteSize(written)}: ${error.name ?? 'Error'}: ${error.message ?? error}`;
      }
    },
    notice(text) {
      postMessage({ type: 'notice', text });
    },
    rowError(line, reason) {
      if (errors.length < shownErrors) {
        errors.push({ line: fileLine(line), reason });
      }
    },
    progress(bytes, counts) {
      postMessage({ type: 'progress', bytes: Math.max(0, bytes - (header?.length ?? 0)), counts });
    },
  };
  const outcome = meltredox.computeTable(hooks, options);
  const failure = input.failure ?? writeFailure ?? (outcome.ok ? null : outcome.message);
  if (failure) {
    await target.abandon?.();
    postMessage({ type: 'failed', message: failure, refused: !input.failure && !writeFailure });
    return;
  }
  const result = await sink.finish();
  postMessage({
    type: 'done', bytes: part.end - part.start, counts: outcome.counts, errors,
    header: sink.header(), result, stored: target.stored,
    separator: outcome.separator, outputSeparator: outcome.outputSeparator, inputColumns: outcome.inputColumns,
  });
}

self.onmessage = async ({ data }) => {
  try {
    const meltredox = await library;
    if (data.type === 'plan') {
      plan(data, meltredox);
    } else {
      await compute(data, meltredox);
    }
  } catch (error) {
    postMessage({ type: 'failed', message: `The table could not be computed: ${error.message ?? error}` });
  }
};
