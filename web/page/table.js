// The table mode: a CSV file computed in workers, with its progress, its counts and the result
// for download. The page holds no row: each worker streams its part of the file through the
// library and hands back its result as a Blob, so the table's size is bounded by the disk.
import { planParts } from './table_parts.js';
import { workbookKind, workbookAsCsv } from './workbook.js';

const element = (id) => document.getElementById(id);
const shownErrors = 100;
const previewRows = 20;
// Parts of at least this many bytes (4 MiB, some 40,000 rows) are worth a worker of their own;
// `?part-bytes=N` in the address sets another size (the tests split small tables with it).
const partBytes = Number(new URLSearchParams(location.search).get('part-bytes')) || 4 << 20;
const workerCount = Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 8));

let running = null;

// The batch program's options, as chosen on the page.
function tableOptions() {
  const models = [...document.querySelectorAll('input[name="table-model"]:checked')].map((e) => e.value);
  return {
    separator: element('table-separator').value,
    outputSeparator: element('table-output-separator').value,
    digits: Number(element('table-digits').value),
    missingAsZero: element('table-missing-as-zero').checked,
    models: models.join(','),
  };
}

function resultName(name) {
  return `${name.replace(/\.(csv|txt|tsv)$/i, '')}_results.csv`;
}

function count(n, word) {
  return `${n.toLocaleString('en')} ${word}${n === 1 ? '' : 's'}`;
}

function showCounts(counts, seconds) {
  const parts = [count(counts.rows, 'row'), count(counts.errors, 'error'), count(counts.warnings, 'warning')];
  if (counts.skipped) {
    parts.push(`${count(counts.skipped, 'comment or blank line')} skipped`);
  }
  const time = seconds !== undefined ? ` in ${seconds.toFixed(1)} s` : '';
  element('table-counts').textContent = `${parts.join(', ')}${time}`;
}

// The first rows of the result: the header and `previewRows` rows, split naively (the preview
// only shows them; the download is the library's bytes).
async function showPreview(blob) {
  const head = await blob.slice(0, 256 * 1024).text();
  const lines = head.split('\n').slice(0, previewRows + 1).filter((l) => l !== '');
  if (!lines.length) {
    return;
  }
  const separator = [',', ';', '\t'].reduce((best, s) => (lines[0].split(s).length > lines[0].split(best).length ? s : best), ',');
  const table = element('table-preview');
  table.replaceChildren();
  lines.forEach((line, i) => {
    const row = table.insertRow();
    for (const text of line.split(separator)) {
      const cell = document.createElement(i === 0 ? 'th' : 'td');
      cell.textContent = text.replace(/^"|"$/g, '');
      row.append(cell);
    }
  });
}

function notice(text, className) {
  const item = document.createElement('li');
  item.textContent = text;
  item.className = className ?? '';
  element('table-notices').append(item);
}

function showErrors(errors, total) {
  const list = element('table-errors');
  list.replaceChildren();
  for (const { line, reason } of errors.slice(0, shownErrors)) {
    const item = document.createElement('li');
    item.textContent = `line ${line}: ${reason}`;
    list.append(item);
  }
  const more = total - Math.min(errors.length, shownErrors);
  if (more > 0) {
    const item = document.createElement('li');
    item.textContent = `… and ${count(more, 'more row')}: see the error column`;
    list.append(item);
  }
  element('table-errors-box').hidden = total === 0;
}

function resetView(file) {
  element('table-run').hidden = false;
  element('table-name').textContent = file.name;
  element('table-progress').value = 0;
  element('table-cancel').hidden = false;
  element('table-download').hidden = true;
  element('table-notices').replaceChildren();
  element('table-errors').replaceChildren();
  element('table-errors-box').hidden = true;
  element('table-preview').replaceChildren();
  showCounts({ rows: 0, errors: 0, warnings: 0, skipped: 0 });
}

function stop() {
  for (const worker of running?.workers ?? []) {
    worker.terminate();
  }
  running = null;
}

// Each part in a worker of its own; resolves to every part's 'done' message, in order, or
// rejects with the message of the first that failed.
function runParts(file, plan, options, onProgress) {
  return new Promise((resolve, reject) => {
    const workers = plan.parts.map(() => new Worker(new URL('table_worker.js', import.meta.url), { type: 'module' }));
    running = { workers };
    const done = new Array(plan.parts.length);
    let remaining = plan.parts.length;
    const progress = plan.parts.map(() => ({ bytes: 0, counts: { rows: 0, errors: 0, warnings: 0, skipped: 0 } }));
    workers.forEach((worker, i) => {
      worker.onmessage = ({ data }) => {
        if (data.type === 'progress') {
          progress[i] = data;
          onProgress(progress);
        } else if (data.type === 'notice') {
          if (i === 0) {
            notice(data.text);
          }
        } else if (data.type === 'done') {
          done[i] = data;
          progress[i] = data;
          onProgress(progress);
          worker.terminate();
          if (--remaining === 0) {
            resolve(done);
          }
        } else if (data.type === 'failed') {
          reject(new Error(data.message));
        }
      };
      worker.onerror = (event) => reject(new Error(`The computation stopped: ${event.message}`));
      const header = i === 0 ? null : plan.header;
      worker.postMessage({ file, part: plan.parts[i], header, options, shownErrors });
    });
  });
}

const sum = (list, key) => list.reduce((total, x) => total + x.counts[key], 0);
const totals = (list) => ({
  rows: sum(list, 'rows'), errors: sum(list, 'errors'), warnings: sum(list, 'warnings'), skipped: sum(list, 'skipped'),
});

export async function computeTable(chosen) {
  stop();
  const started = performance.now();
  document.body.dataset.table = 'running';
  resetView(chosen);
  let file = chosen;
  let workbookNotice = null;
  const options = tableOptions();
  const onProgress = (progress) => {
    const bytes = progress.reduce((total, p) => total + p.bytes, 0);
    element('table-progress').value = file.size ? Math.min(1, bytes / file.size) : 1;
    showCounts(totals(progress));
  };
  try {
    const workbook = await workbookKind(chosen);
    if (workbook === 'xls' || workbook === 'ods') {
      throw new Error(`${chosen.name} is an .${workbook} workbook: save it as .xlsx or as CSV`);
    }
    if (workbook === 'xlsx') {
      const read = await workbookAsCsv(chosen);
      file = read.file;
      workbookNotice = read.notice;
      notice(workbookNotice);
    }
    let plan = await planParts(file, workerCount, partBytes);
    let done = await runParts(file, plan, options, onProgress);
    // Every part read the same header, or the split was wrong: then the table in one piece.
    if (done.some((d) => d.header !== done[0].header)) {
      element('table-notices').replaceChildren();
      if (workbookNotice) {
        notice(workbookNotice);
      }
      plan = { parts: [{ start: 0, end: file.size, firstLine: 1 }], header: null };
      done = await runParts(file, plan, options, onProgress);
    }
    running = null;
    const seconds = (performance.now() - started) / 1000;
    const counts = totals(done);
    element('table-cancel').hidden = true;
    element('table-progress').value = 1;
    showCounts(counts, seconds);
    showErrors(done.flatMap((d) => d.errors), counts.errors);
    const result = new Blob(done.map((d) => d.result), { type: 'text/csv' });
    const link = element('table-download');
    link.href = URL.createObjectURL(result);
    link.download = resultName(file.name);
    link.hidden = false;
    document.body.dataset.tableSeconds = seconds.toFixed(3);
    document.body.dataset.tableParts = String(plan.parts.length);
    await showPreview(result);
    document.body.dataset.table = 'done';
  } catch (error) {
    stop();
    element('table-cancel').hidden = true;
    notice(error.message, 'error');
    document.body.dataset.table = 'failed';
  }
}

export function setUpTableMode() {
  const input = element('table-file');
  input.addEventListener('change', () => {
    if (input.files.length) {
      computeTable(input.files[0]);
    }
  });
  const zone = element('drop-zone');
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    if (event.dataTransfer.files.length) {
      computeTable(event.dataTransfer.files[0]);
    }
  });
  element('example-table').addEventListener('click', async () => {
    const response = await fetch(new URL('melts.csv', import.meta.url));
    computeTable(new File([await response.blob()], 'melts.csv', { type: 'text/csv' }));
  });
  element('table-cancel').addEventListener('click', () => {
    if (running) {
      stop();
      element('table-cancel').hidden = true;
      element('table-counts').textContent += ' — stopped';
      document.body.dataset.table = 'stopped';
    }
  });
}
