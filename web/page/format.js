// How numbers are written on the page.

// As the console prints them: two decimals of the exact value, halves away from zero, a
// negative value that rounds to zero keeping its sign. toFixed rounds the exact binary value.
export function twoDecimals(x) {
  if (!Number.isFinite(x)) {
    return Number.isNaN(x) ? 'NaN' : x > 0 ? 'Infinity' : '-Infinity';
  }
  const text = Math.abs(x).toFixed(2);
  return x < 0 || Object.is(x, -0) ? `-${text}` : text;
}

// Six significant digits for reading, or every digit that identifies the double (the shortest
// text that reads back to it, as the batch program writes).
export function readable(x, allDigits) {
  if (!Number.isFinite(x)) {
    return Number.isNaN(x) ? '—' : String(x);
  }
  if (allDigits) {
    return String(x);
  }
  if (x !== 0 && (Math.abs(x) < 1e-3 || Math.abs(x) >= 1e6)) {
    return x.toExponential(5).replace('e', ' × 10^').replace(/\^\+?(-?\d+)$/, (_, e) => `^${e}`);
  }
  return Number(x.toPrecision(6)).toString();
}

// "1.23 × 10^-4" as HTML with a superscript.
export function withSuperscript(text) {
  const at = text.indexOf('^');
  if (at < 0) {
    return document.createTextNode(text);
  }
  const span = document.createElement('span');
  span.append(text.slice(0, at));
  const sup = document.createElement('sup');
  sup.textContent = text.slice(at + 1).replace('-', '−');
  span.append(sup);
  return span;
}

// A size in bytes for reading: "7 kB", "48.2 MB", "1,104 MB".
export function byteSize(bytes) {
  if (bytes < 1e6) {
    return `${Math.ceil(bytes / 1e3).toLocaleString('en')} kB`;
  }
  return `${(bytes / 1e6).toLocaleString('en', { maximumFractionDigits: bytes < 1e8 ? 1 : 0 })} MB`;
}
