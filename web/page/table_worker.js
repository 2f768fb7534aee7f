// Computes one table off the page's thread. The library pulls the file's bytes as it needs them
// (FileReaderSync: a worker may read a file synchronously) and pushes out the result's bytes,
// which are gathered into Blobs of a few MiB each, so that neither the table nor its result is
// ever held whole as one array.
import { loadLibrary } from './library.js';

const library = loadLibrary();
const blobPart = 16 << 20;

function resultSink() {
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
    write(bytes) {
      pending.push(bytes);
      pendingBytes += bytes.length;
      if (pendingBytes >= blobPart) {
        seal();
      }
    },
    blob() {
      seal();
      return new Blob(blobs, { type: 'text/csv' });
    },
  };
}

self.onmessage = async ({ data: { file, options, shownErrors } }) => {
  try {
    const meltredox = await library;
    const reader = new FileReaderSync();
    let offset = 0;
    const sink = resultSink();
    let errorsShown = 0;
    let errorsNotShown = 0;
    const hooks = {
      read(address, capacity) {
        const end = Math.min(file.size, offset + capacity);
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
        if (errorsShown < shownErrors) {
          ++errorsShown;
          postMessage({ type: 'row-error', text: `line ${line}: ${reason}` });
        } else {
          ++errorsNotShown;
        }
      },
      progress(bytes, counts) {
        postMessage({ type: 'progress', bytes, counts });
      },
    };
    const outcome = meltredox.computeTable(hooks, options);
    if (!outcome.ok) {
      postMessage({ type: 'failed', message: outcome.message });
      return;
    }
    postMessage({ type: 'done', bytes: file.size, counts: outcome.counts, errorsNotShown, result: sink.blob() });
  } catch (error) {
    postMessage({ type: 'failed', message: `The table could not be computed: ${error.message ?? error}` });
  }
};
