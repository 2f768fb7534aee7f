// Splits a large table into parts that workers compute side by side. The batch program's rows
// are independent and it gives the same bytes for any number of threads, so parts computed
// apart and joined give the bytes of the whole, provided every part starts at a record: that
// is certain only in a file without a quote (a quoted cell may hold a line end) and without a
// lone CR (a line end the split would not see), and whose parts read their text alike: the
// library decides a file's encoding by its first byte above 127, so such a byte must be in the
// header, which every part reads first, or nowhere (and UTF-16 cannot be cut at a byte 10).
// Any other file is one part.

const scanBytes = 16 << 20;
const quote = 34;
const lf = 10;
const cr = 13;

// The header line: the first that is not blank (nothing but blanks and separators) and not a
// comment ('#' first), after a UTF-8 byte-order mark. Its bytes, line end included, start every
// part but the first. The workers check that every part's output header is the first's.
function headerLine(bytes) {
  let start = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  while (start < bytes.length) {
    const end = bytes.indexOf(lf, start);
    if (end < 0) {
      return null;
    }
    const line = bytes.subarray(start, end);
    const blank = line.every((b) => b === 32 || b === 9 || b === 44 || b === 59 || b === cr);
    if (!blank && line[0] !== 0x23) {
      return { bytes: bytes.slice(start, end + 1), end: end + 1 };
    }
    start = end + 1;
  }
  return null;
}

// [{start, end, firstLine}], with the header to put before every part after the first.
export async function planParts(file, wanted, minimumPartBytes) {
  const whole = { parts: [{ start: 0, end: file.size, firstLine: 1 }], header: null };
  const count = Math.min(wanted, Math.floor(file.size / minimumPartBytes));
  if (count < 2) {
    return whole;
  }
  const targets = Array.from({ length: count - 1 }, (_, i) => Math.floor(((i + 1) * file.size) / count));
  const splits = [];  // {at, line}: a part starts at byte `at`, which is line `line` of the file
  let header = null;
  let lines = 1;
  let previousWasCr = false;
  let headerDecides = false;
  for (let offset = 0; offset < file.size; offset += scanBytes) {
    const bytes = new Uint8Array(await file.slice(offset, offset + scanBytes).arrayBuffer());
    if (offset === 0) {
      if ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff)) {
        return whole;
      }
      header = headerLine(bytes);
      if (!header) {
        return whole;
      }
      headerDecides = header.bytes.some((b) => b >= 0x80);
    }
    if (!headerDecides) {
      for (let at = offset === 0 ? header.end : 0; at < bytes.length; ++at) {
        if (bytes[at] >= 0x80) {
          return whole;
        }
      }
    }
    if (bytes.indexOf(quote) >= 0) {
      return whole;
    }
    for (let at = bytes.indexOf(cr); at >= 0; at = bytes.indexOf(cr, at + 1)) {
      if (at + 1 < bytes.length && bytes[at + 1] !== lf) {
        return whole;
      }
    }
    if (previousWasCr && bytes[0] !== lf) {
      return whole;
    }
    previousWasCr = bytes[bytes.length - 1] === cr;
    // Every line end, counted, and the first after each target (and after the header).
    for (let at = bytes.indexOf(lf); at >= 0; at = bytes.indexOf(lf, at + 1)) {
      ++lines;
      const next = offset + at + 1;
      const target = targets[splits.length];
      if (target !== undefined && next >= target && next >= header.end && next < file.size) {
        splits.push({ at: next, line: lines });
      }
    }
  }
  if (splits.length === 0) {
    return whole;
  }
  const starts = [{ at: 0, line: 1 }, ...splits];
  return {
    parts: starts.map((s, i) => ({ start: s.at, end: i + 1 < starts.length ? starts[i + 1].at : file.size, firstLine: s.line })),
    header: header.bytes,
  };
}
