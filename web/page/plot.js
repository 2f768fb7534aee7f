// A small SVG line plot: axes with ticks, lines, marked points and vertical guides. Enough for
// the page's two figures, without a plotting library.

const svgNS = 'http://www.w3.org/2000/svg';
const width = 480;
const height = 300;
const margin = { left: 58, right: 14, top: 14, bottom: 42 };

export function node(name, attributes, text) {
  const n = document.createElementNS(svgNS, name);
  for (const [k, v] of Object.entries(attributes)) {
    n.setAttribute(k, v);
  }
  if (text !== undefined) {
    n.textContent = text;
  }
  return n;
}

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them over [min, max].
export function linearTicks(min, max, count) {
  const raw = (max - min) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw);
  const ticks = [];
  for (let t = Math.ceil(min / step) * step; t <= max + step * 1e-9; t += step) {
    ticks.push(Math.abs(t) < step * 1e-9 ? 0 : Number(t.toPrecision(12)));
  }
  return ticks;
}

function logTicks(min, max) {
  const ticks = [];
  for (let e = Math.ceil(Math.log10(min) - 1e-9); e <= Math.floor(Math.log10(max) + 1e-9); ++e) {
    ticks.push(10 ** e);
  }
  return ticks;
}

function tickText(t, log) {
  if (log) {
    const e = Math.round(Math.log10(t));
    return e >= -2 && e <= 2 ? String(Number(t.toPrecision(3))) : `1e${e}`;
  }
  return String(t).replace('-', '−');
}

function scale(axis, from, to) {
  const f = axis.log ? Math.log10 : (v) => v;
  const a = f(axis.min);
  const b = f(axis.max);
  return (v) => from + ((f(v) - a) / (b - a)) * (to - from);
}

// plot = {x: {label, min, max, log}, y: {...}, series: [{label, points: [[x, y]], className}],
//         bands: [{label, points: [[x, low, high]], className}],
//         markers: [{x, y, className, title}], guides: [{x, label, className}],
//         legend: {corner: 'top-left' | 'bottom-right', width}}
export function drawPlot(svg, plot) {
  svg.replaceChildren();
  const sx = scale(plot.x, margin.left, width - margin.right);
  const sy = scale(plot.y, height - margin.bottom, margin.top);
  const inside = (x, y) =>
    Number.isFinite(x) && Number.isFinite(y) && (!plot.y.log || y > 0) && (!plot.x.log || x > 0);

  const axes = node('g', { class: 'axes' });
  for (const t of plot.x.log ? logTicks(plot.x.min, plot.x.max) : linearTicks(plot.x.min, plot.x.max, 6)) {
    const x = sx(t);
    axes.append(node('line', { x1: x, x2: x, y1: margin.top, y2: height - margin.bottom, class: 'grid' }));
    axes.append(node('text', { x, y: height - margin.bottom + 16, 'text-anchor': 'middle' }, tickText(t, plot.x.log)));
  }
  for (const t of plot.y.log ? logTicks(plot.y.min, plot.y.max) : linearTicks(plot.y.min, plot.y.max, 5)) {
    const y = sy(t);
    axes.append(node('line', { x1: margin.left, x2: width - margin.right, y1: y, y2: y, class: 'grid' }));
    axes.append(node('text', { x: margin.left - 6, y: y + 4, 'text-anchor': 'end' }, tickText(t, plot.y.log)));
  }
  axes.append(node('rect', {
    x: margin.left, y: margin.top, width: width - margin.left - margin.right,
    height: height - margin.top - margin.bottom, class: 'frame',
  }));
  axes.append(node('text', { x: (margin.left + width - margin.right) / 2, y: height - 6, 'text-anchor': 'middle', class: 'label' }, plot.x.label));
  axes.append(node('text', {
    x: 14, y: (margin.top + height - margin.bottom) / 2, 'text-anchor': 'middle', class: 'label',
    transform: `rotate(-90 14 ${(margin.top + height - margin.bottom) / 2})`,
  }, plot.y.label));
  svg.append(axes);

  const clip = `clip-${svg.id}`;
  const defs = node('defs', {});
  const clipPath = node('clipPath', { id: clip });
  clipPath.append(node('rect', { x: margin.left, y: margin.top, width: width - margin.left - margin.right, height: height - margin.top - margin.bottom }));
  defs.append(clipPath);
  svg.append(defs);
  const body = node('g', { 'clip-path': `url(#${clip})` });

  for (const guide of plot.guides ?? []) {
    if (Number.isFinite(guide.x)) {
      const x = sx(guide.x);
      body.append(node('line', { x1: x, x2: x, y1: margin.top, y2: height - margin.bottom, class: `guide ${guide.className ?? ''}` }));
      body.append(node('text', { x: x + 4, y: margin.top + 14, class: 'guide-label' }, guide.label));
    }
  }
  for (const band of plot.bands ?? []) {
    // One filled piece per run of points that have both ends.
    let run = [];
    const close = () => {
      if (run.length > 1) {
        const top = run.map(([x, , high]) => `${sx(x).toFixed(2)},${sy(high).toFixed(2)}`);
        const bottom = run.map(([x, low]) => `${sx(x).toFixed(2)},${sy(low).toFixed(2)}`).reverse();
        body.append(node('path', { d: `M${top.join('L')}L${bottom.join('L')}Z`, class: `band ${band.className ?? ''}` }));
      }
      run = [];
    };
    for (const point of band.points) {
      if (inside(point[0], point[1]) && inside(point[0], point[2])) {
        run.push(point);
      } else {
        close();
      }
    }
    close();
  }
  for (const series of plot.series) {
    // A gap where the model gives no number.
    let d = '';
    let pen = 'M';
    for (const [x, y] of series.points) {
      if (inside(x, y)) {
        d += `${pen}${sx(x).toFixed(2)},${sy(y).toFixed(2)}`;
        pen = 'L';
      } else {
        pen = 'M';
      }
    }
    body.append(node('path', { d, class: `line ${series.className ?? ''}` }));
  }
  for (const m of plot.markers ?? []) {
    if (inside(m.x, m.y)) {
      const dot = node('circle', { cx: sx(m.x), cy: sy(m.y), r: 5, class: `marker ${m.className ?? ''}` });
      dot.append(node('title', {}, m.title ?? ''));
      body.append(dot);
    }
  }
  svg.append(body);

  const named = [...(plot.bands ?? []).map((b) => ({ ...b, band: true })), ...plot.series].filter((s) => s.label);
  if (named.length > 1) {
    // In a corner the curves leave free: bottom right, or top left when asked.
    const legend = node('g', { class: 'legend' });
    const boxWidth = plot.legend?.width ?? 112;
    const boxHeight = named.length * 16 + 4;
    const left = plot.legend?.corner === 'top-left' ? margin.left + 6 : width - margin.right - boxWidth - 6;
    const top = plot.legend?.corner === 'top-left' ? margin.top + 6 : height - margin.bottom - 6 - boxHeight;
    legend.append(node('rect', { x: left, y: top, width: boxWidth, height: boxHeight, class: 'legend-box' }));
    named.forEach((s, i) => {
      const y = top + 15 + i * 16;
      legend.append(s.band
        ? node('rect', { x: left + 6, y: y - 9, width: 20, height: 10, class: `band ${s.className ?? ''}` })
        : node('line', { x1: left + 6, x2: left + 26, y1: y - 4, y2: y - 4, class: `line ${s.className ?? ''}` }));
      legend.append(node('text', { x: left + 32, y }, s.label));
    });
    svg.append(legend);
  }
}
