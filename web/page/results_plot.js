// The figure of a computed table, as SVG that keeps its look when saved: each analysis's
// Fe3+/ΣFe, offset or fugacity with the Monte Carlo error bars of its draws, the measured values
// beside, the rows outside the calibration drawn open; or, for each analysis, this model and the
// published models side by side. Colours are Okabe & Ito's (2008), safe for colour-blind readers,
// and every model also has its own marker, so that a print in grey still tells them apart.
import { node, linearTicks } from './plot.js';
import { thisModel } from './result_table.js';

const colours = {
  black: '#000000', orange: '#E69F00', skyBlue: '#56B4E9', green: '#009E73', blue: '#0072B2',
  vermillion: '#D55E00', purple: '#CC79A7', grey: '#7F7F7F',
};
const modelStyle = {
  [thisModel]: { colour: colours.black, marker: 'circle', label: 'this model (Moretti 2005)' },
  KC91: { colour: colours.orange, marker: 'square', label: 'Kress & Carmichael 1991' },
  Borisov18: { colour: colours.blue, marker: 'triangle', label: 'Borisov et al. 2018' },
  ONeill18: { colour: colours.green, marker: 'diamond', label: "O'Neill et al. 2018" },
  Putirka16: { colour: colours.purple, marker: 'down', label: 'Putirka 2016' },
};
const measuredColour = colours.vermillion;
const font = 'DejaVu Sans, Arial, Helvetica, sans-serif';

// The model's offsets are taken from its own buffer equations, Frost's from his: the two differ
// by a few tenths, so an axis always says whose buffer it is.
export const quantityLabels = {
  Fe3_FeT_calc: 'Fe³⁺/ΣFe (molar)',
  DFMQ_calc: "ΔFMQ (this model's FMQ), log units",
  DNNO_calc: "ΔNNO (this model's NNO), log units",
  DQFM_Frost91: 'ΔQFM (Frost 1991), log units',
  DNNO_Frost91: 'ΔNNO (Frost 1991), log units',
  logfO2: 'log fO₂ (fO₂ in bar)',
  Fe2O3_calc: 'Fe₂O₃ (wt%)',
  FeO_calc: 'FeO (wt%)',
};
// The measured quantity of the table that a result is the computed value of, drawn beside it. A
// given offset is not overlaid: a row given one is split at it, so its result is the same value.
const measuredField = { Fe3_FeT_calc: 'Fe3_FeT', Fe2O3_calc: 'Fe2O3', FeO_calc: 'FeO' };
// What the models figure compares: this model's column and the published models' of the same.
const compared = {
  Fe3_FeT: { own: 'Fe3_FeT_calc', of: (m) => `Fe3_FeT_${m}`, label: quantityLabels.Fe3_FeT_calc },
  DQFM_Frost91: { own: 'DQFM_Frost91', of: (m) => `DQFM_Frost91_${m}`, label: quantityLabels.DQFM_Frost91 },
};
// An input column's quantity as the figure's axis names it: a formula typeset (SiO₂), or one of
// these.
const fieldLabels = {
  FeOT: 'FeOᵀ', Fe3_FeT: 'Fe³⁺/ΣFe', T: 'T', P: 'P',
  DNNO: "ΔNNO (this model's NNO)", DFMQ: "ΔFMQ (this model's FMQ)",
};
const fieldLabel = (field) => fieldLabels[field] ?? field.replace(/\d/g, (d) => String.fromCharCode(0x2080 + Number(d)));

const publishedIn = (table) => Object.keys(modelStyle).filter((m) => m !== thisModel
  && (table.has(compared.Fe3_FeT.of(m)) || table.has(compared.DQFM_Frost91.of(m))));
const finiteCount = (values) => (values ? values.reduce((n, v) => n + (Number.isFinite(v) ? 1 : 0), 0) : 0);

// What can be drawn of this table: the kinds, the quantities of each, the x choices, and the
// default of each (the quantity the rows were computed for: Fe3+/ΣFe where most rows were given
// an fO2, else ΔFMQ).
export function plotChoices(table) {
  const ys = Object.keys(quantityLabels).filter((name) => table.has(name));
  const offsetRows = finiteCount(table.numbers(table.inputOf('DFMQ') ?? '')) + finiteCount(table.numbers(table.inputOf('DNNO') ?? ''));
  const y = offsetRows > table.rows / 2 ? 'Fe3_FeT_calc' : 'DFMQ_calc';
  const xs = table.inputColumns.filter((c) => c.field).map((c) => ({ name: c.name, label: `${fieldLabel(c.field)} (${c.unit === 'mol/mol' ? 'molar' : c.unit})` }));
  const models = publishedIn(table);
  const modelYs = Object.keys(compared).filter((k) => models.some((m) => finiteCount(table.numbers(compared[k].of(m))) > 0));
  return {
    kinds: models.length && modelYs.length ? ['results', 'models'] : ['results'],
    results: { ys: ys.map((name) => ({ name, label: quantityLabels[name] })), y },
    models: {
      ys: modelYs.map((name) => ({ name, label: compared[name].label })),
      y: modelYs.includes('Fe3_FeT') && y === 'Fe3_FeT_calc' ? 'Fe3_FeT' : modelYs[modelYs.length - 1],
    },
    xs,
  };
}

function marker(shape, x, y, size, colour, open) {
  const style = { fill: open ? '#ffffff' : colour, stroke: colour, 'stroke-width': 1.2 };
  if (shape === 'circle') {
    return node('circle', { cx: x.toFixed(2), cy: y.toFixed(2), r: size.toFixed(2), ...style });
  }
  const s = size * 1.1;
  const points = {
    square: [[-s, -s], [s, -s], [s, s], [-s, s]],
    triangle: [[0, -1.25 * s], [1.15 * s, 0.85 * s], [-1.15 * s, 0.85 * s]],
    down: [[0, 1.25 * s], [1.15 * s, -0.85 * s], [-1.15 * s, -0.85 * s]],
    diamond: [[0, -1.3 * s], [1.05 * s, 0], [0, 1.3 * s], [-1.05 * s, 0]],
  }[shape];
  const d = `M${points.map(([dx, dy]) => `${(x + dx).toFixed(2)},${(y + dy).toFixed(2)}`).join('L')}Z`;
  return node('path', { d, ...style });
}

function bar(x, low, high, colour) {
  return node('line', { x1: x.toFixed(2), x2: x.toFixed(2), y1: low.toFixed(2), y2: high.toFixed(2), stroke: colour, 'stroke-width': 1 });
}

function range(values) {
  let lo = Infinity;
  let hi = -Infinity;
  for (const v of values) {
    if (Number.isFinite(v)) {
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
    }
  }
  if (lo > hi) {
    return [0, 1];
  }
  const pad = hi > lo ? (hi - lo) * 0.06 : Math.max(Math.abs(hi) * 0.1, 0.1);
  return [lo - pad, hi + pad];
}

function text(x, y, content, attributes = {}) {
  return node('text', { x: x.toFixed(1), y: y.toFixed(1), 'font-family': font, 'font-size': 11, fill: colours.black, ...attributes }, content);
}

// The frame of a figure: its size, axes, ticks, grid, labels; returns the scales.
function frame(svg, { width, height, margin, x, y, names }) {
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.setAttribute('width', width);
  svg.setAttribute('height', height);
  const left = margin.left;
  const right = width - margin.right;
  const top = margin.top;
  const bottom = height - margin.bottom;
  const sx = (v) => left + ((v - x.min) / (x.max - x.min)) * (right - left);
  const sy = (v) => bottom - ((v - y.min) / (y.max - y.min)) * (bottom - top);
  svg.append(node('rect', { x: 0, y: 0, width, height, fill: '#ffffff' }));
  const axes = node('g', { class: 'axes' });
  for (const t of linearTicks(y.min, y.max, 6)) {
    axes.append(node('line', { x1: left, x2: right, y1: sy(t).toFixed(2), y2: sy(t).toFixed(2), stroke: '#e6e9ed', 'stroke-width': 1 }));
    axes.append(text(left - 6, sy(t) + 4, String(t).replace('-', '−'), { 'text-anchor': 'end' }));
  }
  if (names) {
    const every = Math.ceil(names.length / 60);
    const slanted = names.length > 4 || names.some((n) => n.length > 12);
    names.forEach((name, i) => {
      if (i % every === 0) {
        const px = sx(i);
        axes.append(node('line', { x1: px.toFixed(2), x2: px.toFixed(2), y1: bottom, y2: bottom + 4, stroke: colours.black }));
        const shown = name.length > 22 ? `${name.slice(0, 21)}…` : name;
        axes.append(slanted
          ? text(px + 3, bottom + 12, shown, { 'text-anchor': 'end', transform: `rotate(-40 ${(px + 3).toFixed(1)} ${bottom + 12})` })
          : text(px, bottom + 16, shown, { 'text-anchor': 'middle' }));
      }
    });
  } else {
    for (const t of linearTicks(x.min, x.max, 7)) {
      axes.append(node('line', { x1: sx(t).toFixed(2), x2: sx(t).toFixed(2), y1: top, y2: bottom, stroke: '#e6e9ed', 'stroke-width': 1 }));
      axes.append(text(sx(t), bottom + 16, String(t).replace('-', '−'), { 'text-anchor': 'middle' }));
    }
    axes.append(text((left + right) / 2, height - 8, x.label, { 'text-anchor': 'middle', 'font-size': 12 }));
  }
  axes.append(node('rect', { x: left, y: top, width: right - left, height: bottom - top, fill: 'none', stroke: '#5a6473', 'stroke-width': 1 }));
  const middle = (top + bottom) / 2;
  axes.append(text(16, middle, y.label, { 'text-anchor': 'middle', 'font-size': 12, transform: `rotate(-90 16 ${middle})` }));
  svg.append(axes);
  return { sx, sy, top, bottom, left, right };
}

const entryWidth = (e) => 26 + e.label.length * 6.2;

// Where each legend entry goes in rows from `left` to `right`: [{x, row}].
function legendPlaces(entries, left, right) {
  let x = left;
  let row = 0;
  return entries.map((e) => {
    if (x + entryWidth(e) > right && x > left) {
      x = left;
      row += 1;
    }
    const place = { x, row };
    x += entryWidth(e);
    return place;
  });
}

const legendRows = (entries, width) => 1 + Math.max(0, ...legendPlaces(entries, 64, width - 16).map((p) => p.row));

// The legend entries above the axes: {label, colour, shape (a marker), line, open, box}.
function legend(svg, entries, left, y, right) {
  const group = node('g', { class: 'legend' });
  const places = legendPlaces(entries, left, right);
  entries.forEach((e, i) => {
    const x = places[i].x;
    const row = y + places[i].row * 16;
    if (e.box) {
      group.append(node('rect', { x: x + 2, y: row - 8, width: 14, height: 10, fill: e.colour, 'fill-opacity': 0.25 }));
    } else if (e.line) {
      group.append(node('line', { x1: x + 1, x2: x + 17, y1: row - 3, y2: row - 3, stroke: e.colour, 'stroke-width': 1.6 }));
    } else {
      group.append(marker(e.shape, x + 9, row - 3, 3.6, e.colour, e.open));
    }
    group.append(text(x + 21, row + 1, e.label, { 'font-size': 10.5 }));
  });
  svg.append(group);
}

// The position of each analysis, or the table's column chosen as x.
function horizontal(table, xName) {
  if (!xName) {
    return { values: Float64Array.from({ length: table.rows }, (_, i) => i), axis: { min: -0.6, max: table.rows - 0.4 }, names: table.names };
  }
  const values = table.numbers(xName);
  const [min, max] = range(values);
  return { values, axis: { min, max }, names: null };
}

// The figure's size: wider with more analyses (up to a limit), taller by its legend and by the
// analyses' slanted names.
function layoutFor(table, xName, entries, pitch = 26) {
  const names = xName ? null : table.names;
  const slanted = names && (names.length > 4 || names.some((n) => n.length > 12));
  const longest = names ? Math.min(22, Math.max(...names.map((n) => n.length), 1)) : 0;
  const width = xName ? 720 : Math.min(1400, Math.max(560, 90 + table.rows * pitch));
  const bottom = names ? (slanted ? 22 + longest * 4.1 : 30) : 42;
  const rows = legendRows(entries, width);
  return { width, height: 290 + bottom + rows * 16, margin: { left: 64, right: 16, top: 14 + rows * 16, bottom } };
}

// Marks of the rows that were not computed: a grey cross at the foot of the axes, with the reason.
function notComputed(body, table, positions, scales, size) {
  const errors = table.errors();
  errors.forEach((reason, i) => {
    if (reason && Number.isFinite(positions.values[i])) {
      const g = node('g', { class: 'mark not-computed', 'data-row': i });
      const x = scales.sx(positions.values[i]);
      const y = scales.bottom - 8;
      g.append(node('path', { d: `M${x - size},${y - size}L${x + size},${y + size}M${x - size},${y + size}L${x + size},${y - size}`, stroke: colours.grey, 'stroke-width': 1.4 }));
      g.append(node('title', {}, `${table.names[i]}: not computed: ${reason}`));
      body.append(g);
    }
  });
}

function intervalOf(table, name) {
  const low = table.numbers(`${name}_p16`);
  const high = table.numbers(`${name}_p84`);
  return low && high ? { low, high } : null;
}

// One point per analysis of `y`, with the p16–p84 bars of its draws, the measured values beside
// it and the rows outside this model's calibration open. Returns what was drawn.
function drawResults(svg, table, { y, x }) {
  const values = table.numbers(y);
  const bars = intervalOf(table, y);
  const field = measuredField[y];
  const measuredName = field && table.inputOf(field);
  const measured = measuredName ? table.numbers(measuredName) : null;
  const measuredSd = measured ? table.givenSd(field, measured) : null;
  const hasMeasured = measured && finiteCount(measured) > 0;
  const open = table.outside(thisModel);
  const positions = horizontal(table, x);
  const extent = [...values, ...(bars ? [...bars.low, ...bars.high] : []), ...(hasMeasured ? measured : [])];
  if (hasMeasured && measuredSd) {
    measured.forEach((m, i) => extent.push(m - (measuredSd[i] || 0), m + (measuredSd[i] || 0)));
  }
  const entries = [{ label: bars ? 'calculated, bars 16th–84th percentile of the draws' : 'calculated', colour: colours.black, shape: 'circle' }];
  if (hasMeasured) {
    entries.push({ label: `measured (${measuredName})${measuredSd ? ' ±1σ' : ''}`, colour: measuredColour, shape: 'diamond' });
  }
  if (open.some((o, i) => o && Number.isFinite(values[i]))) {
    entries.push({ label: 'outside calibration', colour: colours.grey, shape: 'circle', open: true });
  }
  if (table.errors().some((e) => e)) {
    entries.push({ label: 'not computed', colour: colours.grey, line: true });
  }
  const layout = layoutFor(table, x, entries);
  const [ymin, ymax] = range(extent);
  const xLabel = x ? plotChoices(table).xs.find((c) => c.name === x)?.label ?? x : '';
  const scales = frame(svg, { ...layout, x: { ...positions.axis, label: xLabel }, y: { min: ymin, max: ymax, label: quantityLabels[y] ?? y }, names: positions.names });
  legend(svg, entries, layout.margin.left, 16, layout.width - layout.margin.right);
  const pitch = x ? 20 : (scales.right - scales.left) / Math.max(table.rows, 1);
  const size = Math.max(1.6, Math.min(4, pitch * 0.3));
  const shift = 0.25;  // the measured value beside the calculated one
  const body = node('g', { class: 'marks' });
  let marks = 0;
  for (let i = 0; i < table.rows; ++i) {
    const px = positions.values[i];
    if (!Number.isFinite(values[i]) || !Number.isFinite(px)) {
      continue;
    }
    const g = node('g', { class: open[i] ? 'mark outside' : 'mark', 'data-row': i });
    const cx = scales.sx(px);
    if (bars && Number.isFinite(bars.low[i]) && Number.isFinite(bars.high[i])) {
      g.append(bar(cx, scales.sy(bars.low[i]), scales.sy(bars.high[i]), colours.black));
    }
    g.append(marker('circle', cx, scales.sy(values[i]), size, colours.black, open[i]));
    const interval = bars ? ` (p16 ${bars.low[i].toPrecision(4)}, p84 ${bars.high[i].toPrecision(4)})` : '';
    g.append(node('title', {}, `${table.names[i]}: ${values[i].toPrecision(5)}${interval}${open[i] ? ', outside the calibration' : ''}`));
    body.append(g);
    ++marks;
  }
  if (hasMeasured) {
    for (let i = 0; i < table.rows; ++i) {
      if (Number.isFinite(measured[i]) && Number.isFinite(positions.values[i])) {
        const g = node('g', { class: 'measured', 'data-row': i });
        const cx = scales.sx(positions.values[i] + (x ? 0 : shift));
        const sd = measuredSd?.[i];
        if (Number.isFinite(sd) && sd > 0) {
          g.append(bar(cx, scales.sy(measured[i] - sd), scales.sy(measured[i] + sd), measuredColour));
        }
        g.append(marker('diamond', cx, scales.sy(measured[i]), size, measuredColour, false));
        g.append(node('title', {}, `${table.names[i]}: measured ${measured[i]}${Number.isFinite(sd) ? ` ± ${sd}` : ''}`));
        body.append(g);
      }
    }
  }
  notComputed(body, table, positions, scales, size);
  svg.append(body);
  return { marks, bars: Boolean(bars) };
}

// For each analysis this model's and the published models' values side by side, a grey bar
// spanning them, this model's draws as bars and the measured Fe3+/ΣFe as a short line.
function drawModels(svg, table, { y }) {
  const what = compared[y];
  const models = [thisModel, ...publishedIn(table)];
  const grid = models.map((m) => table.numbers(m === thisModel ? what.own : what.of(m)) ?? new Float64Array(table.rows).fill(NaN));
  const bars = intervalOf(table, what.own);
  const measuredName = y === 'Fe3_FeT' ? table.inputOf('Fe3_FeT') : null;
  const measured = measuredName ? table.numbers(measuredName) : null;
  const positions = horizontal(table, null);
  const extent = [...grid.flatMap((g) => [...g]), ...(bars ? [...bars.low, ...bars.high] : []), ...(measured ?? [])];
  const entries = models.map((m, k) => ({ label: k === 0 && bars ? `${modelStyle[m].label}, bars p16–p84 of the draws` : modelStyle[m].label, colour: modelStyle[m].colour, shape: modelStyle[m].marker }));
  entries.push({ label: 'range of the models', colour: colours.grey, box: true });
  if (measured && finiteCount(measured) > 0) {
    entries.push({ label: 'measured', colour: measuredColour, line: true });
  }
  const outside = models.map((m) => table.outside(m));
  if (outside.some((rows, k) => rows.some((o, i) => o && Number.isFinite(grid[k][i])))) {
    entries.push({ label: 'outside calibration', colour: colours.grey, shape: 'circle', open: true });
  }
  const layout = layoutFor(table, null, entries, 40);
  const [ymin, ymax] = range(extent);
  const scales = frame(svg, { ...layout, x: positions.axis, y: { min: ymin, max: ymax, label: what.label }, names: positions.names });
  legend(svg, entries, layout.margin.left, 16, layout.width - layout.margin.right);
  const pitch = (scales.right - scales.left) / Math.max(table.rows, 1);
  const spread = 0.6 / Math.max(models.length - 1, 1);
  const size = Math.max(1.5, Math.min(3.6, (pitch * spread) * 0.4));
  const body = node('g', { class: 'marks' });
  let marks = 0;
  for (let i = 0; i < table.rows; ++i) {
    const column = grid.map((g) => g[i]).filter(Number.isFinite);
    if (!column.length) {
      continue;
    }
    const g = node('g', { class: 'mark', 'data-row': i });
    const cx = scales.sx(i);
    if (column.length > 1) {
      const top = scales.sy(Math.max(...column));
      const low = scales.sy(Math.min(...column));
      g.append(node('rect', { x: (cx - pitch * 0.4).toFixed(2), y: top.toFixed(2), width: (pitch * 0.8).toFixed(2), height: Math.max(low - top, 0.5).toFixed(2), fill: colours.grey, 'fill-opacity': 0.25 }));
    }
    if (measured && Number.isFinite(measured[i])) {
      const my = scales.sy(measured[i]).toFixed(2);
      g.append(node('line', { x1: (cx - pitch * 0.4).toFixed(2), x2: (cx + pitch * 0.4).toFixed(2), y1: my, y2: my, stroke: measuredColour, 'stroke-width': 1.6 }));
    }
    models.forEach((m, k) => {
      const v = grid[k][i];
      if (!Number.isFinite(v)) {
        return;
      }
      const mx = scales.sx(i + (k - (models.length - 1) / 2) * spread);
      if (k === 0 && bars && Number.isFinite(bars.low[i]) && Number.isFinite(bars.high[i])) {
        g.append(bar(mx, scales.sy(bars.low[i]), scales.sy(bars.high[i]), modelStyle[m].colour));
      }
      const point = marker(modelStyle[m].marker, mx, scales.sy(v), size, modelStyle[m].colour, outside[k][i]);
      point.append(node('title', {}, `${table.names[i]}, ${modelStyle[m].label}: ${v.toPrecision(5)}${outside[k][i] ? ', outside its calibration' : ''}`));
      g.append(point);
    });
    body.append(g);
    ++marks;
  }
  notComputed(body, table, positions, scales, size);
  svg.append(body);
  return { marks, bars: Boolean(bars) };
}

// Draws the figure chosen ({kind: 'results' | 'models', y, x}) into `svg`.
export function drawResultsPlot(svg, table, choice) {
  svg.replaceChildren();
  svg.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  svg.dataset.kind = choice.kind;
  return choice.kind === 'models' ? drawModels(svg, table, choice) : drawResults(svg, table, choice);
}

// The figure as an SVG file's text.
export function svgFile(svg) {
  return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(svg)}\n`;
}
