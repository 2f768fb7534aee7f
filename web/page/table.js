// The table mode: a CSV file computed in a worker, with its progress, its counts and the
// result for download. The page holds no row: the worker streams the file through the library
// and hands back the result as a file-backed Blob, so the table's size is bounded by the disk.

const element = (id) => document.getElementById(id);
const shownErrors = 100;
const previewRows = 20;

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
  const stem = name.replace(/\.(csv|txt|tsv)$/i, '');
  return `${stem}_results.csv`;
}

function count(n, word) {
  return `${n.toLocaleString('en')} ${word}${n === 1 ? '' : 's'}`;
}

function showCounts(state) {
  const parts = [count(state.rows, 'row')];
  parts.push(count(state.errors, 'error'));
  parts.push(count(state.warnings, 'warning'));
  if (state.skipped) {
    parts.push(`${count(state.skipped, 'comment or blank line')} skipped`);
  }
  const time = state.seconds !== undefined ? ` in ${state.seconds.toFixed(1)} s` : '';
  element('table-counts').textContent = `${parts.join(', ')}${time}`;
}

// The first rows of the result: the header and `previewRows` rows, split naively (the preview
// only shows them; the download is the worker's bytes).
async function showPreview(blob) {
  const head = await blob.slice(0, 256 * 1024).text();
  const lines = head.split('\n').slice(0, previewRows + 1).filter((l) => l !== '');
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

function finish(state) {
  running = null;
  element('table-cancel').hidden = true;
  element('table-progress').value = 1;
  showCounts(state);
}

export function computeTable(file) {
  if (running) {
    running.worker.terminate();
  }
  const worker = new Worker(new URL('table_worker.js', import.meta.url), { type: 'module' });
  const started = performance.now();
  const state = { rows: 0, errors: 0, warnings: 0, skipped: 0 };
  running = { worker };
  document.body.dataset.table = 'running';
  element('table-run').hidden = false;
  element('table-name').textContent = file.name;
  element('table-progress').value = 0;
  element('table-progress').removeAttribute('data-done');
  element('table-cancel').hidden = false;
  element('table-download').hidden = true;
  element('table-notices').replaceChildren();
  element('table-errors').replaceChildren();
  element('table-errors-box').hidden = true;
  element('table-preview').replaceChildren();
  showCounts(state);

  const notice = (text, className) => {
    const item = document.createElement('li');
    item.textContent = text;
    item.className = className ?? '';
    element('table-notices').append(item);
  };

  worker.onmessage = async ({ data }) => {
    if (data.type === 'progress' || data.type === 'done') {
      Object.assign(state, data.counts);
      element('table-progress').value = file.size ? Math.min(1, data.bytes / file.size) : 1;
      showCounts(state);
    }
    if (data.type === 'notice') {
      notice(data.text);
    } else if (data.type === 'row-error') {
      element('table-errors-box').hidden = false;
      const item = document.createElement('li');
      item.textContent = data.text;
      element('table-errors').append(item);
    } else if (data.type === 'done') {
      state.seconds = (performance.now() - started) / 1000;
      if (data.errorsNotShown > 0) {
        const item = document.createElement('li');
        item.textContent = `… and ${count(data.errorsNotShown, 'more row')}: see the error column`;
        element('table-errors').append(item);
      }
      finish(state);
      const link = element('table-download');
      link.href = URL.createObjectURL(data.result);
      link.download = resultName(file.name);
      link.hidden = false;
      document.body.dataset.tableSeconds = state.seconds.toFixed(3);
      await showPreview(data.result);
      document.body.dataset.table = 'done';
      worker.terminate();
    } else if (data.type === 'failed') {
      finish(state);
      notice(data.message, 'error');
      document.body.dataset.table = 'failed';
      worker.terminate();
    }
  };
  worker.onerror = (event) => {
    finish(state);
    notice(`The computation stopped: ${event.message}`, 'error');
    document.body.dataset.table = 'failed';
  };
  worker.postMessage({ file, options: tableOptions(), shownErrors });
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
      running.worker.terminate();
      running = null;
      element('table-cancel').hidden = true;
      element('table-counts').textContent += ' — stopped';
      document.body.dataset.table = 'stopped';
    }
  });
}
