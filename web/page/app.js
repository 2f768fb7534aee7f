// The page: the one-melt calculator and the table mode, over the library in WebAssembly.
import { twoDecimals, readable, withSuperscript } from './format.js';
import { readForm, markProblems, fieldProblems, fillForm, showIronFields, oxideTotal, workedExample, learnQuantities } from './form.js';
import { resultGroups, modelCitations } from './quantities.js';
import { libraryNames } from './columns.js';
import { drawPlot, node } from './plot.js';
import { ferricCurves, speciesCurves } from './curves.js';
import { loadLibrary } from './library.js';
import { setUpTableMode } from './table.js';
import { setUpCitePanel } from './cite_panel.js';
import { setUpNoticesPanel } from './notices_panel.js';

// The published models set beside this one, [suffix, paper], as the library lists them.
let publishedModels = [];
// This model's name in the outside_calibration text, beside the published models' suffixes.
const thisModel = 'Moretti2005';

const element = (id) => document.getElementById(id);
const fieldName = (id) => document.querySelector(`label[for="${id}"]`).firstChild.textContent.trim();

function showHeadline(input, r) {
  const headline = element('headline');
  headline.replaceChildren();
  const item = (label, value, unit, id, digits) => {
    const box = document.createElement('div');
    box.className = 'headline-item';
    box.innerHTML = `<span class="label"></span><span class="value" id="${id}"></span><span class="unit"></span>`;
    box.children[0].textContent = label;
    box.children[1].textContent = !r.has_results ? '—' : digits ? value.toFixed(digits) : twoDecimals(value);
    box.children[2].textContent = unit;
    headline.append(box);
  };
  if (input.fugacity) {
    item('Fe₂O₃', r.fe2o3_wt, 'wt%', 'headline-fe2o3');
    item('FeO', r.feo_wt, 'wt%', 'headline-feo');
    item('Fe³⁺/ΣFe', r.fe3_fet, '', 'headline-fe3', 3);
  } else {
    item('ΔNNO', r.delta_nno, "log units, this model's NNO", 'headline-dnno');
    item('ΔFMQ', r.delta_fmq, "log units, this model's FMQ", 'headline-dfmq');
    item('log fO₂', r.log_fo2, 'log₁₀ bar', 'headline-logfo2');
  }
}

function groupRow(table, title) {
  const head = table.insertRow();
  head.className = 'group';
  const th = document.createElement('th');
  th.colSpan = 3;
  th.scope = 'colgroup';
  th.textContent = title;
  head.append(th);
}

// "68 %: 0.091 to 0.23": an interval from a model's own error, measured on experiments.
function intervalText([low, high]) {
  const shown = (x) => (Math.abs(x) < 1 ? x.toPrecision(2) : x.toFixed(2));
  return Number.isFinite(low) && Number.isFinite(high) ? `68 %: ${shown(low)} to ${shown(high)}` : '';
}

function quantityRow(table, { label, unit, column, key }, value, allDigits, interval) {
  const row = table.insertRow();
  row.dataset.key = key ?? column;
  const name = document.createElement('th');
  name.scope = 'row';
  name.textContent = label;
  if (column) {
    name.title = `column ${column} of the batch program`;
  }
  row.append(name);
  const cell = row.insertCell();
  cell.className = 'number';
  cell.append(withSuperscript(readable(value, allDigits)));
  const unitCell = row.insertCell();
  unitCell.className = 'unit';
  unitCell.textContent = unit;
  const text = interval ? intervalText(interval) : '';
  if (text) {
    const span = document.createElement('span');
    span.className = 'interval';
    span.title = "from the model's own error alone, as measured on experiments";
    span.textContent = text;
    unitCell.append(span);
  }
}

// The models whose calibration the melt lies outside, from the batch program's
// outside_calibration text of its row ("Moretti2005;KC91").
function outsideModels(r, row) {
  return r.has_results && row?.outsideCalibration ? row.outsideCalibration.split(';').filter(Boolean) : [];
}

// The library's result `r` and the melt's table row `row` (the batch program's output for it).
function showTable(library, input, r, row) {
  const allDigits = element('all-digits').checked;
  // The quantity given, by its key or, for an offset from Frost's buffers, its column.
  const givenOffset = { NNO: 'delta_nno', FMQ: 'delta_fmq', QFM_Frost91: 'DQFM_Frost91', NNO_Frost91: 'DNNO_Frost91' };
  const given = input.fugacity
    ? new Set([givenOffset[input.fugacity.buffer]])
    : new Set(input.iron.form === 'split' ? ['fe2o3_wt', 'feo_wt'] : ['fe3_fet']);
  const numbers = r.has_results ? row?.numbers ?? {} : {};
  const intervals = r.has_results ? row?.intervals ?? {} : {};
  // This model's interval from its own error: of Fe3+/ΣFe at an imposed fO2, of log fO2 (and so
  // of its offsets from the buffers) from the iron.
  const own = intervals[thisModel];
  const ownInterval = (q) => {
    if (!own) {
      return null;
    }
    if (input.fugacity) {
      return q.key === 'fe3_fet' ? [own.p16, own.p84] : null;
    }
    if (['log_fo2', 'delta_nno', 'delta_fmq'].includes(q.key)) {
      const shift = r.log_fo2 - r[q.key];
      return [own.p16 - shift, own.p84 - shift];
    }
    return null;
  };
  const table = element('result-table');
  table.replaceChildren();
  for (const group of resultGroups(libraryNames(library))) {
    groupRow(table, group.title);
    for (const q of group.rows) {
      const value = q.key ? r[q.key] : numbers[q.column];
      const unit = given.has(q.key ?? q.column) && r.has_results ? `${q.unit} (given)` : q.unit;
      quantityRow(table, { ...q, unit }, value ?? NaN, allDigits, ownInterval(q));
    }
  }
  // The published models: Fe3+/ΣFe at this fO2, or the fO2 of this iron.
  groupRow(table, input.fugacity ? 'Published models: Fe³⁺/ΣFe at this fO₂' : 'Published models: fO₂ of this iron');
  const outside = outsideModels(r, row);
  for (const [suffix, name] of publishedModels) {
    const label = outside.includes(suffix) ? `${name} †` : name;
    const theirs = intervals[suffix];
    if (input.fugacity) {
      quantityRow(table, { label, unit: 'molar', column: `Fe3_FeT_${suffix}` }, numbers[`Fe3_FeT_${suffix}`] ?? NaN, allDigits,
        theirs && [theirs.p16, theirs.p84]);
    } else {
      // Its log fO2's interval on Frost's QFM, the buffer its column is given on.
      const qfm = numbers[`logfO2_${suffix}`] - numbers[`DQFM_Frost91_${suffix}`];
      quantityRow(table, { label, unit: 'ΔQFM (Frost 1991)', column: `DQFM_Frost91_${suffix}` }, numbers[`DQFM_Frost91_${suffix}`] ?? NaN, allDigits,
        theirs && [theirs.p16 - qfm, theirs.p84 - qfm]);
    }
  }
}

// Which models' calibrations the melt lies outside, by name: their results are extrapolations.
function showCalibration(r, row) {
  const outside = outsideModels(r, row);
  const names = outside.map((m) => (m === thisModel ? 'this model (Moretti 2005)' : modelCitations[m] ?? m));
  const paragraph = element('calibration');
  paragraph.textContent = names.length
    ? `Outside the calibration of ${names.join(', ').replace(/, ([^,]*)$/, ' and $1')}: ${names.length === 1 ? 'its result is an extrapolation' : 'their results are extrapolations'}${outside.some((m) => m !== thisModel) ? ' (the published models marked † below)' : ''}.`
    : '';
  paragraph.dataset.models = outside.join(';');
}

function showSolver(r, row) {
  const warning = element('warning');
  warning.textContent = r.has_results && row?.warning ? `Doubtful: ${row.warning}.` : '';
  const solver = element('solver');
  solver.className = `solver ${r.status}`;
  if (r.status === 'converged') {
    solver.textContent = `The polymerisation equilibrium converged in ${r.newton_steps} Newton steps.`;
  } else if (r.has_results) {
    solver.textContent = `Doubtful: the solver ended with ${r.status.replace('_', ' ')} after ${r.newton_steps} steps.`;
  } else if (r.status === 'invalid_input') {
    solver.textContent = `Not computed: ${r.problem.message}.`;
  } else {
    solver.textContent = `No result: ${r.problem ? r.problem.message : r.status}.`;
  }
}

// Both figures emptied, with the reason, while the input gives no result: a curve and a dot of
// the last valid melt would be taken for this one's.
function clearFigures(reason) {
  for (const id of ['plot-ferric', 'plot-species']) {
    const svg = element(id);
    svg.replaceChildren(node('text', { x: 240, y: 150, 'text-anchor': 'middle', class: 'no-figure' }, `No figure: ${reason}`));
    svg.dataset.stale = 'true';
  }
}

function drawFigures(library, input, r, outside) {
  for (const id of ['plot-ferric', 'plot-species']) {
    delete element(id).dataset.stale;
  }
  const here = r.has_results ? r.delta_fmq : 0;
  const from = Math.min(-4, Math.floor(here) - 1);
  const to = Math.max(4, Math.ceil(here) + 1);
  const nnoOnFmq = r.log_fo2_nno - r.log_fo2_fmq;
  const ferric = ferricCurves(library, input, from, to, 4 * (to - from), publishedModels.map(([suffix]) => suffix));
  drawPlot(element('plot-ferric'), {
    x: { label: "ΔFMQ, this model's FMQ (log units)", min: from, max: to },
    y: { label: 'Fe³⁺/ΣFe', min: 0, max: 1 },
    bands: [{ label: "this model's own error, 68 %", points: ferric.band, className: 'ferric' }],
    series: [
      { label: 'this model', points: ferric.model, className: 'ferric' },
      ...publishedModels.map(([suffix, name]) => ({ label: name, points: ferric[suffix], className: `published ${suffix}` })),
    ],
    markers: [{
      x: r.delta_fmq, y: r.fe3_fet, className: outside.includes(thisModel) ? 'current outside' : 'current',
      title: `ΔFMQ ${twoDecimals(r.delta_fmq)}, Fe³⁺/ΣFe ${r.fe3_fet?.toFixed(4)}${outside.includes(thisModel) ? ', outside the calibration' : ''}`,
    }],
    guides: [{ x: nnoOnFmq, label: 'NNO', className: 'nno' }],
    legend: { corner: 'top-left', width: 190 },
  });

  const water = input.melt.h2o_wt;
  const maxWater = Math.max(6, Math.ceil(Number.isFinite(water) ? water * 1.5 : 0));
  const curves = speciesCurves(library, input, maxWater, 48);
  const species = [
    ['o_bridging', 'O⁰ bridging', 'bridging'],
    ['o_non_bridging', 'O⁻ non-bridging', 'non-bridging'],
    ['o_free', 'O²⁻ free', 'free'],
    ['hydroxyl', 'OH⁻ hydroxyl', 'hydroxyl'],
  ];
  drawPlot(element('plot-species'), {
    x: { label: 'H₂O (wt%)', min: 0, max: maxWater },
    y: { label: 'mol per mol of melt', min: 1e-3, max: 2, log: true },
    series: species.map(([key, label, className]) => ({ label, points: curves[key], className })),
    markers: species.map(([key, label, className]) => ({ x: water, y: r[key], className: `current ${className}`, title: `${label} ${readable(r[key])}` })),
  });
}

function update(library) {
  const { input, unreadable } = readForm();
  const total = oxideTotal(input);
  element('oxide-total').textContent = Number.isFinite(total) ? total.toFixed(2) : '—';
  const problems = unreadable.length ? [] : fieldProblems(library.validate(input));
  markProblems([...unreadable, ...problems]);
  const r = unreadable.length
    ? { status: 'invalid_input', has_results: false, problem: { message: `${fieldName(unreadable[0].field)}: ${unreadable[0].message}` } }
    : library.calculate(input);
  const row = unreadable.length ? null : library.tableRow(input);
  showHeadline(input, r);
  showSolver(r, row);
  showTable(library, input, r, row);
  showCalibration(r, row);
  if (r.has_results) {
    drawFigures(library, input, r, outsideModels(r, row));
  } else {
    clearFigures(r.problem ? r.problem.message : `the solver ended with ${r.status.replace('_', ' ')}`);
  }
  document.body.dataset.state = r.has_results ? 'computed' : 'refused';
}

function setUpTabs() {
  const tabs = [['tab-melt', 'melt-mode'], ['tab-table', 'table-mode']];
  const select = (chosen) => {
    for (const [tab, panel] of tabs) {
      element(tab).setAttribute('aria-selected', String(tab === chosen));
      element(panel).hidden = tab !== chosen;
    }
  };
  for (const [tab] of tabs) {
    element(tab).addEventListener('click', () => {
      select(tab);
      history.replaceState(null, '', tab === 'tab-table' ? '#table' : '#');
    });
  }
  if (location.hash === '#table') {
    select('tab-table');
  }
}

async function main() {
  setUpTabs();
  setUpNoticesPanel();
  const loading = loadLibrary();
  setUpTableMode(loading);
  const library = await loading;
  const names = libraryNames(library);
  learnQuantities(names);
  publishedModels = names.publishedModels.map((suffix) => [suffix, modelCitations[suffix] ?? suffix]);
  element('version').textContent = library.version();
  setUpCitePanel(library);
  element('load-status').textContent = '';
  element('load-status').hidden = true;

  // Every change computes at the next frame, at most once per frame however fast the typing.
  let pending = false;
  const schedule = () => {
    if (!pending) {
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        update(library);
      });
    }
  };
  const form = element('melt-form');
  form.addEventListener('input', schedule);
  form.addEventListener('change', () => {
    showIronFields();
    schedule();
  });
  element('all-digits').addEventListener('change', schedule);
  element('worked-example').addEventListener('click', () => {
    fillForm(workedExample);
    schedule();
  });
  showIronFields();
  update(library);
  document.body.dataset.ready = 'true';
}

main().catch((error) => {
  element('load-status').textContent = `The model could not be loaded: ${error.message ?? error}`;
  element('load-status').classList.add('error');
  throw error;
});
