// Computes one table, or one part of a large one, off the page's thread. The library pulls the
// file's bytes as it needs them (FileReaderSync: a worker may read a file synchronously) and
// pushes out the result's bytes, which are gathered into Blobs of a few MiB each, so that
// neither the table nor its result is ever held whole as one array.
import { loadLibrary } from './library.js';

const library = loadLibrary();
const blobPart = 16 << 20;

// The result, without its header line when `dropHeader` (a part after the first: the first
// part's header stands for all); the header line is kept apart for the page to compare.
function resultSink(dropHeader) {
  const blobs = [];
  let pending = [];
  let pendingBytes = 0;
  let header = [];
  let inHeader = true;
  const seal = () => {
    if (pending.length) {
      blobs.push(new Blob(pending));
      pending = [];
      pendingBytes = 0;
    }
  };
  const keep = (bytes) => {
    pending.push(bytes);
    pendingBytes += bytes.length;
    if (pendingBytes >= blobPart) {
      seal();
    }
  };
  return {
    write(bytes) {
      if (inHeader) {
        const end = bytes.indexOf(10);
        header.push(end < 0 ? bytes : bytes.subarray(0, end + 1));
        if (end < 0) {
          return;
        }
        inHeader = false;
        if (!dropHeader) {
          header.forEach(keep);
        }
        bytes = bytes.subarray(end + 1);
      }
      if (bytes.length) {
        keep(bytes);
      }
    },
    blob() {
      if (inHeader && !dropHeader) {
        header.forEach(keep);
      }
      seal();
      return new Blob(blobs, { type: 'text/csv' });
    },
    header: () => new TextDecoder().decode(new Uint8Array(header.flatMap((b) => [...b]))),
  };
}

// part: {start, end, firstLine} of the file; header: the header line's bytes to put before a
// part that does not start the file.
self.onmessage = async ({ data: { file, part, header, options, shownErrors } }) => {
  try {
    const meltredox = await library;
    const reader = new FileReaderSync();
    const prefix = header ?? new Uint8Array(0);
    let prefixOffset = 0;
    let offset = part.start;
    const sink = resultSink(header !== null);
    const errors = [];
    // Line numbers of the file: in a part after the first, line 1 is the header put before it.
    const fileLine = (line) => (header ? part.firstLine + line - 2 : line);
    const hooks = {
      read(address, capacity) {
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
        const bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, end)));
        meltredox.HEAPU8.set(bytes, address);
        offset = end;
        return bytes.length;
      },
      write(address, size) {
        sink.write(meltredox.HEAPU8.slice(address, address + size));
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
        postMessage({ type: 'progress', bytes: Math.max(0, bytes - prefix.length), counts });
      },
    };
    const outcome = meltredox.computeTable(hooks, options);
    if (!outcome.ok) {
      postMessage({ type: 'failed', message: outcome.message });
      return;
    }
    postMessage({
      type: 'done', bytes: part.end - part.start, counts: outcome.counts, errors,
      header: sink.header(), result: sink.blob(),
    });
  } catch (error) {
    postMessage({ type: 'failed', message: `The table could not be computed: ${error.message ?? error}` });
  }
};
