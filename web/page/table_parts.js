// Splits a large table into parts that workers compute side by side. The batch program's rows
// are independent and it gives the same bytes for any number of threads, so parts computed
// apart and joined give the bytes of the whole, provided each part reads its records and its
// text as the whole does. Where that holds is the library's to say (splitTable, the engine's
// split points): a worker streams the file through the engine's own reader once and gets the
// parts' bytes, each one's first row (for the draws) and first line (for the messages), and the
// header to put before every part but the first. A table the parts could not read alike (UTF-16,
// say) comes back as one part.
import { assetUrl, workerType } from './assets.js';

const wholeTable = (file) => ({ parts: [{ start: 0, end: file.size, firstRow: 0, firstLine: 1, headerLines: 0 }], header: null });

// The parts, [{start, end, firstRow, firstLine, headerLines}], with the header to put before
// every part after the first: at most `wanted`, each of at least `minimumPartBytes`. `separator`
// is the one the parts are computed with (or ''); `started(worker)` is told of the worker that
// plans, so that a stop can end it too.
export async function planParts(file, wanted, minimumPartBytes, separator, started = () => {}) {
  const count = Math.min(wanted, Math.floor(file.size / minimumPartBytes));
  if (count < 2) {
    return wholeTable(file);
  }
  const worker = new Worker(assetUrl('table_worker.js'), { type: workerType });
  started(worker);
  try {
    const planned = await new Promise((resolve, reject) => {
      worker.onmessage = ({ data }) => {
        if (data.type === 'planned') {
          resolve(data);
        } else if (data.type === 'failed') {
          reject(new Error(data.message));
        }
      };
      worker.onerror = (event) => reject(new Error(`The computation stopped: ${event.message}`));
      worker.postMessage({ type: 'plan', file, parts: count, separator });
    });
    if (planned.parts.length < 2) {
      return wholeTable(file);
    }
    return {
      parts: planned.parts.map((part) => ({ ...part, headerLines: planned.headerLines })),
      header: planned.header,
    };
  } finally {
    worker.terminate();
  }
}
