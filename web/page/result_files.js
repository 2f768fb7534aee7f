// Where a table's results are kept until they are downloaded: files in the page's private
// storage (the origin private file system), written by the workers as the rows come and joined
// into one Blob on the disk, so that a result of many GB never has to fit in memory. Each tab
// keeps the files of its last table only; a tab holds a lock while it lives, so that another
// tab can remove what a closed tab left behind and nothing a living tab still offers.

const top = 'meltredox-results';
const tabId = Math.random().toString(36).slice(2, 10);
const tabLock = (tab) => `meltredox-results-${tab}`;
let lockHeld = null;
let runs = 0;

async function resultsFolder() {
  const root = await navigator.storage.getDirectory();
  return root.getDirectoryHandle(top, { create: true });
}

// In a worker: the synchronous handle of a part's file, created empty.
export async function openResultFile(folderName, fileName) {
  const folder = await (await resultsFolder()).getDirectoryHandle(folderName, { create: true });
  const handle = await folder.getFileHandle(fileName, { create: true });
  const access = await handle.createSyncAccessHandle();
  await access.truncate(0);
  return access;
}

// Whether this browser has the storage the workers write to. The page's thread cannot see the
// synchronous handle the workers write with (it exists in workers only): a worker that finds
// none keeps its result in Blobs instead.
export function privateStorageOffered() {
  return typeof navigator.storage?.getDirectory === 'function';
}

function holdTabLock() {
  if (!lockHeld && navigator.locks) {
    lockHeld = new Promise((granted) => {
      navigator.locks.request(tabLock(tabId), () => {
        granted();
        return new Promise(() => {});  // held as long as the tab lives
      });
    });
  }
  return lockHeld ?? Promise.resolve();
}

// Removes this tab's earlier tables and those of tabs that are closed. Without the lock API
// (an old browser) only this tab's own are removed, and those of other tabs older than a day.
async function removeOldRuns(folder, keep) {
  const held = navigator.locks ? new Set(((await navigator.locks.query()).held ?? []).map((l) => l.name)) : null;
  const dayAgo = Date.now() - 86400e3;
  const names = [];
  for await (const name of folder.keys()) {
    names.push(name);
  }
  for (const name of names) {
    const [tab, time] = name.split('-');
    const stale = tab === tabId ? name !== keep : held ? !held.has(tabLock(tab)) : Number(time) < dayAgo;
    if (stale) {
      await folder.removeEntry(name, { recursive: true }).catch(() => {});
    }
  }
}

// A folder for a new table's parts, the earlier ones removed; null when the browser has no
// private storage (the workers then keep the results in Blobs).
export async function newResultFolder() {
  if (!privateStorageOffered()) {
    return null;
  }
  try {
    await holdTabLock();
    const folder = await resultsFolder();
    const name = `${tabId}-${Date.now()}-${++runs}`;
    await removeOldRuns(folder, name);
    return name;
  } catch {
    return null;
  }
}

// On the page's load: what closed tabs left behind.
export async function removeStaleResults() {
  if (privateStorageOffered()) {
    try {
      await holdTabLock();
      await removeOldRuns(await resultsFolder(), null);
    } catch {
      // Storage refused (a private window): there is nothing of ours in it.
    }
  }
}

// The files the workers wrote, in order, as Files on the disk.
export async function resultFiles(folderName, fileNames) {
  const folder = await (await resultsFolder()).getDirectoryHandle(folderName);
  return Promise.all(fileNames.map(async (name) => (await folder.getFileHandle(name)).getFile()));
}
