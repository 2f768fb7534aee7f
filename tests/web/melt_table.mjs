// A generated table of melts, the same for the same size: basalts, andesites, rhyolites and
// hydrous basalts with every oxide varied by up to ±20 %, over 1073-1773 K and 0-20 kbar; a
// third split their FeOT at a ΔNNO, a third at a ΔFMQ, a third give Fe2O3 and FeO.

// A small seeded generator (mulberry32), so that the table needs no file.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// SiO2 TiO2 Al2O3 FeOT MnO MgO CaO Na2O K2O P2O5 H2O
const melts = [
  [50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2, 0.5],
  [58.5, 0.9, 17.0, 6.5, 0.15, 3.5, 7.0, 3.5, 1.5, 0.2, 2.0],
  [75.0, 0.15, 12.8, 1.4, 0.05, 0.2, 0.9, 3.8, 4.5, 0.03, 4.0],
  [48.5, 1.0, 16.5, 9.0, 0.2, 7.0, 11.5, 2.6, 0.4, 0.2, 5.5],
];

export const header = 'sample,SiO2,TiO2,Al2O3,FeOT,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,DNNO,DFMQ';

// The table as CSV text, one line per row.
export function meltTable(rows, seed = 583608) {
  const next = random(seed);
  const lines = [header];
  for (let i = 0; i < rows; ++i) {
    const w = melts[i % 4].map((x) => (x * (0.8 + 0.4 * next())).toFixed(3));
    const t = (1073 + 700 * next()).toFixed(2);
    const p = i % 17 === 0 ? '0' : (20 * next()).toFixed(3);
    const offset = (8 * next() - 4).toFixed(2);
    let iron;
    let offsets;
    if (i % 3 === 2) {
      const ferric = 0.05 + 0.5 * next();
      iron = `,${(w[3] * ferric * 1.1113).toFixed(3)},${(w[3] * (1 - ferric)).toFixed(3)}`;
      offsets = ',';
    } else {
      iron = `${w[3]},,`;
      offsets = i % 3 === 0 ? `${offset},` : `,${offset}`;
    }
    lines.push(`S${i},${w.slice(0, 3).join(',')},${iron},${w.slice(4).join(',')},${t},${p},${offsets}`);
  }
  return `${lines.join('\n')}\n`;
}

// The input columns of such a table for the library's column call.
export function tableColumns(csv) {
  const lines = csv.trimEnd().split('\n').slice(1);
  const rows = lines.length;
  const names = ['sio2_wt', 'tio2_wt', 'al2o3_wt', 'feot_wt', 'fe2o3_wt', 'feo_wt', 'mno_wt',
    'mgo_wt', 'cao_wt', 'na2o_wt', 'k2o_wt', 'p2o5_wt', 'h2o_wt', 'temperature_k', 'pressure_kbar'];
  const columns = Object.fromEntries(names.map((n) => [n, new Float64Array(rows)]));
  columns.offset = new Float64Array(rows);
  columns.buffers = new Uint8Array(rows);
  const cell = (text) => (text === '' ? NaN : Number(text));
  lines.forEach((line, i) => {
    const cells = line.split(',');
    names.forEach((n, k) => {
      columns[n][i] = cell(cells[k + 1]);
    });
    const nno = cell(cells[16]);
    const fmq = cell(cells[17]);
    columns.offset[i] = Number.isNaN(nno) ? fmq : nno;
    columns.buffers[i] = Number.isNaN(nno) ? 1 : 0;
  });
  return { rows, columns };
}

// The same table with analytical uncertainties for Monte Carlo draws: microprobe errors of SiO2
// and MgO, 10 % of the water, 20 K and 0.2 log units of the offset (drawn in the rows that give
// one).
export function withUncertainties(csv) {
  const [head, ...lines] = csv.trimEnd().split('\n');
  return `${[`${head},SiO2_sd,MgO_sd,H2O_sd_pct,T_K_sd,DNNO_sd,DFMQ_sd`, ...lines.map((l) => `${l},0.4,0.15,10,20,0.2,0.2`)].join('\n')}\n`;
}
