// The table mode: a CSV file computed in workers, with its progress, its counts, the first rows
// of the result, a figure of them, and the result for download. The page holds no row: each
// worker streams its part of the file through the library into a file of the page's private
// storage (or Blobs), and the download is those files joined, so the table's size is bounded by
// the disk.
import { planParts } from './table_parts.js';
import { workbookKind, workbookAsCsv } from './workbook.js';
import { newResultFolder, removeStaleResults, resultFiles } from './result_files.js';
import { headRecords } from './csv_records.js';
import { resultTable } from './result_table.js';
import { showPreview } from './table_preview.js';
import { plotChoices, drawResultsPlot, svgFile } from './results_plot.js';
import { byteSize } from './format.js';
import { assetUrl, workerType } from './assets.js';

const element = (id) => document.getElementById(id);
const shownErrors = 100;
const previewRows = 20;
// The figure draws the first rows only: beyond some thousands of analyses a point per analysis
// says nothing more, and the download holds them all.
const plottedRows = 2000;
const parameters = new URLSearchParams(location.search);
// Parts of at least this many bytes (4 MiB, some 40,000 rows) are worth a worker of their own;
// with draws a row is as much work as a row per draw, and the parts are that much smaller.
// `?part-bytes=N` in the address sets the size (the tests split small tables with it).
const chosenPartBytes = Number(parameters.get('part-bytes'));
const partBytes = (draws) => chosenPartBytes || Math.max(4096, Math.floor((4 << 20) / (1 + draws)));
// `?store=blobs`: the results in Blobs even where the private file storage is offered;
// `?store-bytes=N`: that storage full after N bytes of a part (tests).
const storeInBlobs = parameters.get('store') === 'blobs';
const storeLimit = parameters.has('store-bytes') ? Number(parameters.get('store-bytes')) : undefined;
const workerCount = Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 8));

let library = null;
let running = null;
// What is on screen of the last table: its result's address and the figure's, and what the
// preview and the figure are drawn from.
let shown = null;

// The option of the library's table run that each field of the page gives.
const optionFields = { draws: 'table-draws', seed: 'table-seed' };
// The values for every row (the batch program's --set NAME=VALUE): each field with the select
// that gives its column's name, unit or buffer included.
const constantFields = [
  { field: 'table-set-t', name: 'table-set-t-unit' },
  { field: 'table-set-p', name: 'table-set-p-unit' },
  { field: 'table-set-offset', name: 'table-set-offset-buffer' },
];
const problemFields = ['table-draws', 'table-seed', ...constantFields.map((c) => c.field)];

// The batch program's options as chosen on the page, with the problems of the fields that
// cannot be read ({field, message}), in the library's words: every front end reads the options
// alike.
function tableOptions(library) {
  const models = [...document.querySelectorAll('input[name="table-model"]:checked')].map((e) => e.value);
  const given = constantFields.filter((c) => element(c.field).value.trim() !== '');
  const options = {
    separator: element('table-separator').value,
    outputSeparator: element('table-output-separator').value,
    digits: Number(element('table-digits').value),
    missingAsZero: element('table-missing-as-zero').checked,
    models: models.join(','),
    draws: element('table-draws').value.trim(),
    seed: element('table-seed').value.trim(),
    modelError: element('table-model-error').checked,
    decimalMark: element('table-decimal-mark').value,
    constants: given.map((c) => `${element(c.name).value}=${element(c.field).value.trim()}`),
  };
  const problems = [];
  for (const { option, index, message } of library.checkTableOptions(options)) {
    const field = option === 'constants' ? given[index].field : optionFields[option];
    problems.push({ field, option, message });
  }
  // The parts' plan counts draws as a number.
  return { options: { ...options, draws: problems.some((p) => p.option === 'draws') ? 0 : Number(options.draws) }, problems };
}

function markOptionProblems(problems) {
  for (const id of problemFields) {
    const problem = problems.find((p) => p.field === id);
    element(id).classList.toggle('invalid', Boolean(problem));
    element(`${id}-error`).textContent = problem?.message ?? '';
  }
  if (problems.length) {
    element('table-options').open = true;
  }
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

// A notice under the table; a message of several reasons, one a line, is one item each.
function notice(text, className) {
  for (const line of text.split('\n')) {
    const item = document.createElement('li');
    item.textContent = line;
    item.className = className ?? '';
    element('table-notices').append(item);
  }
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

function forgetShown() {
  if (shown) {
    URL.revokeObjectURL(shown.url);
    if (shown.svgUrl) {
      URL.revokeObjectURL(shown.svgUrl);
    }
  }
  shown = null;
}

function resetView(file) {
  forgetShown();
  element('table-run').hidden = false;
  element('table-name').textContent = file.name;
  element('table-progress').value = 0;
  element('table-cancel').hidden = false;
  element('table-download').hidden = true;
  element('table-download').removeAttribute('href');
  element('table-notices').replaceChildren();
  element('table-errors').replaceChildren();
  element('table-errors-box').hidden = true;
  element('table-preview').replaceChildren();
  element('table-preview-box').hidden = true;
  element('table-figure').hidden = true;
  element('plot-results').replaceChildren();
  showCounts({ rows: 0, errors: 0, warnings: 0, skipped: 0 });
}

function stop() {
  for (const worker of running?.workers ?? []) {
    worker.terminate();
  }
  running = null;
}

// One request to a worker: resolves with its 'done' message, rejects with the
// message of a failure; progress and notices go to `listen`.
function ask(worker, message, listen = () => {}) {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === 'done') {
        resolve(data);
      } else if (data.type === 'failed') {
        // `refused`: the library would not compute the table (its header, its options).
        reject(Object.assign(new Error(data.message), { refused: Boolean(data.refused) }));
      } else {
        listen(data);
      }
    };
    worker.onerror = (event) => reject(new Error(`The computation stopped: ${event.message}`));
    worker.postMessage(message);
  });
}

// Each part in a worker of its own, its rows numbered as in the whole table (so that they get
// the same draws); resolves to every part's 'done' message, in order, or rejects with the
// message of the first that failed.
async function runParts(file, plan, options, folder, onProgress) {
  const workers = plan.parts.map(() => new Worker(assetUrl('table_worker.js'), { type: workerType }));
  running = { workers };
  const header = (i) => (i === 0 ? null : plan.header);
  const progress = plan.parts.map(() => ({ bytes: 0, counts: { rows: 0, errors: 0, warnings: 0, skipped: 0 } }));
  const done = await Promise.all(workers.map(async (worker, i) => {
    const message = {
      type: 'compute', file, part: plan.parts[i], header: header(i), tableHeader: plan.header, shownErrors,
      options: { ...options, firstRow: plan.parts[i].firstRow },
      store: folder ? { folder, name: `part-${i}.csv`, limit: storeLimit } : null,
    };
    const result = await ask(worker, message, (data) => {
      if (data.type === 'progress') {
        progress[i] = data;
        onProgress(progress);
      } else if (data.type === 'notice' && i === 0) {
        notice(data.text);
      }
    });
    progress[i] = result;
    onProgress(progress);
    worker.terminate();
    return result;
  }));
  return done;
}

const sum = (list, key) => list.reduce((total, x) => total + x.counts[key], 0);
const totals = (list) => ({
  rows: sum(list, 'rows'), errors: sum(list, 'errors'), warnings: sum(list, 'warnings'), skipped: sum(list, 'skipped'),
});

// The parts' results joined: Files on the disk, or Blobs. Each is read at its ends, a Blob also
// at every 16 MiB (the pieces the workers make), so that a result the browser could not keep
// fails here, by name, and not when it is downloaded.
async function joinResults(done, folder) {
  const stored = done.flatMap((d, i) => (d.stored ? [`part-${i}.csv`] : []));
  const files = stored.length ? await resultFiles(folder, stored) : [];
  const parts = done.map((d, i) => (d.stored ? files[stored.indexOf(`part-${i}.csv`)] : d.result));
  const size = parts.reduce((total, p) => total + p.size, 0);
  try {
    for (const [i, part] of parts.entries()) {
      // A file on the disk stays readable; memory may have been refused to any piece of a Blob.
      const step = done[i].stored ? Math.max(part.size, 1) : 16 << 20;
      for (let at = 0; at < part.size; at += step) {
        await part.slice(at, at + 1).arrayBuffer();
      }
      if (part.size) {
        await part.slice(part.size - 1).arrayBuffer();
      }
    }
  } catch (error) {
    const where = done.every((d) => d.stored) ? "in the browser's storage for this page" : 'in memory (this browser offers the page no file storage)';
    throw new Error(`The results (${byteSize(size)}) could not be kept ${where}: ${error.message}`);
  }
  return new Blob(parts, { type: 'text/csv' });
}

function fillSelect(select, choices, chosen) {
  select.replaceChildren(...choices.map(({ name, label }) => {
    const option = document.createElement('option');
    option.value = name;
    option.textContent = label;
    option.selected = name === chosen;
    return option;
  }));
}

// The figure as chosen in its controls, and its SVG for download.
function drawFigure() {
  const { table, choices, totalRows, draws } = shown;
  const kind = element('plot-kind').value;
  const ys = choices[kind].ys;
  const ySelect = element('plot-y');
  if (!ys.some((y) => y.name === ySelect.value) || ySelect.dataset.kind !== kind) {
    fillSelect(ySelect, ys, choices[kind].y);
    ySelect.dataset.kind = kind;
  }
  element('plot-x').disabled = kind === 'models';
  const choice = { kind, y: ySelect.value, x: kind === 'models' ? '' : element('plot-x').value };
  const svg = element('plot-results');
  const drawn = drawResultsPlot(svg, table, choice);
  const caption = [];
  if (totalRows > table.rows) {
    caption.push(`The first ${table.rows.toLocaleString('en')} of ${count(totalRows, 'row')} (the download has them all).`);
  }
  caption.push(drawn.bars ? `Error bars: the 16th to 84th percentile of each row's ${count(draws, 'Monte Carlo draw')}.`
    : draws ? 'No error bars: this quantity has no draws.' : 'No error bars: set Monte Carlo draws under Options for them (with the table\'s uncertainty columns).');
  if (choice.kind === 'models') {
    caption.push('ΔQFM is taken from Frost\'s (1991) buffer for every model, the one whose offsets all models can be compared on.');
  }
  element('plot-results-caption').textContent = caption.join(' ');
  if (shown.svgUrl) {
    URL.revokeObjectURL(shown.svgUrl);
  }
  shown.svgUrl = URL.createObjectURL(new Blob([svgFile(svg)], { type: 'image/svg+xml' }));
  const link = element('plot-download');
  link.href = shown.svgUrl;
  link.download = `${shown.baseName}_${choice.kind}_${choice.y}.svg`;
  document.body.dataset.plotMarks = String(drawn.marks);
}

// The first rows of the result: shown, results first, and drawn.
async function showResults(result, file, done, options, counts) {
  const head = await headRecords(library, result, done[0].outputSeparator, plottedRows + 1);
  if (!head.length) {
    return;
  }
  const [header, ...records] = head;
  const inputColumns = done[0].inputColumns;
  const table = resultTable(header, records, inputColumns, done[0].separator !== ',', done[0].outputSeparator !== ',');
  shown.table = table;
  shown.preview = { header, records: records.slice(0, previewRows), inputCount: inputColumns.length, nameColumn: table.nameColumn };
  shown.choices = plotChoices(table);
  shown.totalRows = counts.rows;
  shown.draws = options.draws;
  shown.baseName = file.name.replace(/\.(csv|txt|tsv)$/i, '');
  showPreview(element('table-preview'), shown.preview, element('preview-inputs').checked);
  element('table-preview-box').hidden = false;
  element('plot-y').dataset.kind = '';  // a new table: its own default quantity
  if (records.length) {
    const kind = element('plot-kind');
    kind.querySelector('option[value="models"]').disabled = !shown.choices.kinds.includes('models');
    if (!shown.choices.kinds.includes(kind.value)) {
      kind.value = 'results';
    }
    const x = element('plot-x');
    const keep = x.value;
    fillSelect(x, [{ name: '', label: 'the analyses, in table order' }, ...shown.choices.xs], shown.choices.xs.some((c) => c.name === keep) ? keep : '');
    element('table-figure').hidden = false;
    drawFigure();
  }
}

export async function computeTable(chosen) {
  stop();
  const started = performance.now();
  document.body.dataset.table = 'running';
  resetView(chosen);
  let file = chosen;
  let workbookNotice = null;
  try {
    library = await library;
    const { options, problems } = tableOptions(library);
    markOptionProblems(problems);
    if (problems.length) {
      const named = (p) => (p.field ? element(p.field).labels[0].firstChild.textContent.trim() : p.option);
      throw new Error(`Not computed: ${problems.map((p) => `${named(p)}: ${p.message}`).join('; ')}.`);
    }
    const onProgress = (progress) => {
      const bytes = progress.reduce((total, p) => total + p.bytes, 0);
      element('table-progress').value = file.size ? Math.min(1, bytes / file.size) : 1;
      showCounts(totals(progress));
    };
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
    const folder = storeInBlobs ? null : await newResultFolder();
    let plan = await planParts(file, workerCount, partBytes(options.draws), options.separator, (worker) => { running = { workers: [worker] }; });
    let done = await runParts(file, plan, options, folder, onProgress);
    // Every part read the same header, or the split was wrong: then the table in one piece.
    if (done.some((d) => d.header !== done[0].header)) {
      element('table-notices').replaceChildren();
      if (workbookNotice) {
        notice(workbookNotice);
      }
      plan = { parts: [{ start: 0, end: file.size, firstRow: 0, firstLine: 1 }], header: null };
      done = await runParts(file, plan, options, folder, onProgress);
    }
    running = null;
    const result = await joinResults(done, folder);
    const seconds = (performance.now() - started) / 1000;
    const counts = totals(done);
    element('table-cancel').hidden = true;
    element('table-progress').value = 1;
    showCounts(counts, seconds);
    showErrors(done.flatMap((d) => d.errors), counts.errors);
    shown = { url: URL.createObjectURL(result) };
    const link = element('table-download');
    link.href = shown.url;
    link.download = resultName(file.name);
    link.textContent = `Download the results (${byteSize(result.size)})`;
    link.hidden = false;
    document.body.dataset.tableSeconds = seconds.toFixed(3);
    document.body.dataset.tableParts = String(plan.parts.length);
    document.body.dataset.tableStore = done.every((d) => d.stored) ? 'files' : 'blobs';
    await showResults(result, file, done, options, counts);
    document.body.dataset.table = 'done';
  } catch (error) {
    stop();
    element('table-cancel').hidden = true;
    // No row was computed: counts of 0 would read as a table without rows.
    element('table-counts').textContent = error.refused ? 'Table refused: no row was computed, for the reasons below' : 'Not computed: see below';
    notice(error.message, 'error');
    document.body.dataset.table = 'failed';
  }
}

async function computeExample(name, draws) {
  if (draws && element('table-draws').value.trim() === '0') {
    element('table-draws').value = String(draws);
  }
  const response = await fetch(assetUrl(name));
  computeTable(new File([await response.blob()], name, { type: 'text/csv' }));
}

// libraryLoading: the module for the page's own thread (it reads the result's first rows back).
export function setUpTableMode(libraryLoading) {
  library = libraryLoading;
  removeStaleResults();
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
  element('example-table').addEventListener('click', () => computeExample('melts.csv'));
  element('example-errors').addEventListener('click', () => computeExample('melt_inclusions_with_errors.csv', 1000));
  element('table-cancel').addEventListener('click', () => {
    if (running) {
      stop();
      element('table-cancel').hidden = true;
      element('table-counts').textContent += ' — stopped';
      document.body.dataset.table = 'stopped';
    }
  });
  element('preview-inputs').addEventListener('change', () => {
    if (shown?.preview) {
      showPreview(element('table-preview'), shown.preview, element('preview-inputs').checked);
    }
  });
  for (const id of ['plot-kind', 'plot-y', 'plot-x']) {
    element(id).addEventListener('change', () => shown?.table && drawFigure());
  }
}
