// The page's own files: beside this module, fetched when they are needed. The page in one file
// (meltredox.html, made by scripts/web) is built with web/onefile/assets_embedded.js in place of
// this module, whose files are inside the page.
export const embedded = false;
// The page's workers are modules here; the one-file page's are classic scripts, the only
// workers a page opened from the disk may start from a Blob.
export const workerType = 'module';

// An address the browser can load the file from: a module worker, a script, a download link.
export const assetUrl = (name) => new URL(name, import.meta.url).href;

export async function assetBytes(name) {
  const response = await fetch(assetUrl(name));
  if (!response.ok) {
    throw new Error(`${name} could not be loaded (${response.status})`);
  }
  return response.arrayBuffer();
}

export async function assetText(name) {
  return new TextDecoder().decode(await assetBytes(name));
}
