// The page's files inside the page, for the page in one file (meltredox.html): what
// web/page/assets.js fetches from beside the page is here in globalThis.meltredoxAssets, which
// the page sets before its module runs and a worker finds set at the top of its own code. Files
// become Blob URLs, which a page opened from the disk (file://) may load, where it may load no
// file beside it.
const store = globalThis.meltredoxAssets;
const urls = new Map();

export const embedded = true;
// A page opened from the disk may start a worker from a Blob only as a classic script: the
// worker's code is bundled as one.
export const workerType = 'classic';

function entry(name) {
  const found = store?.[name];
  if (!found) {
    throw new Error(`${name} is not in this page`);
  }
  return found;
}

function bytesOf(found) {
  if (found.text !== undefined) {
    return new TextEncoder().encode(found.text);
  }
  const binary = atob(found.base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

// The worker's code with the files it needs (the module's bytes) set before it.
function workerSource(found) {
  const files = {};
  for (const name of found.needs) {
    files[name] = store[name];
  }
  return [`globalThis.meltredoxAssets = ${JSON.stringify(files)};\n`, found.text];
}

export function assetUrl(name) {
  if (!urls.has(name)) {
    const found = entry(name);
    const parts = found.needs ? workerSource(found) : [bytesOf(found)];
    urls.set(name, URL.createObjectURL(new Blob(parts, { type: found.type })));
  }
  return urls.get(name);
}

export async function assetBytes(name) {
  return bytesOf(entry(name)).buffer;
}

export async function assetText(name) {
  const found = entry(name);
  return found.text ?? new TextDecoder().decode(bytesOf(found));
}

// The example tables' download links point at the files beside the page: here, at the page's
// own copies.
if (typeof document !== 'undefined') {
  for (const link of document.querySelectorAll('a[download][href]')) {
    const name = link.getAttribute('href');
    if (store?.[name]) {
      link.href = assetUrl(name);
    }
  }
}
