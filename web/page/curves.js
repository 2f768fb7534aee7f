// The two figures' curves, each point one call of the library with one input changed.

// FeO per Fe2O3 for the same iron: 2 M(FeO) / M(Fe2O3), with the library's molar masses.
const feoPerFe2o3 = (2 * 71.846) / 159.69;

// The melt's iron as FeOT, however it was given.
export function totalIron(iron) {
  return iron.form === 'split' ? iron.feo_wt + iron.fe2o3_wt * feoPerFe2o3 : iron.feot_wt;
}

// Fe3+/ΣFe against ΔFMQ: the melt's FeOT split at each offset above FMQ.
export function ferricCurve(library, input, from, to, count) {
  const base = { ...input, iron: { form: 'total', feot_wt: totalIron(input.iron) } };
  const points = [];
  for (let i = 0; i <= count; ++i) {
    const offset = from + ((to - from) * i) / count;
    const r = library.calculate({ ...base, fugacity: { buffer: 'FMQ', offset } });
    points.push([offset, r.fe3_fet]);
  }
  return points;
}

// Each oxygen species against the water content, the rest of the input as it is.
export function speciesCurves(library, input, maxWater, count) {
  const curves = { o_bridging: [], o_non_bridging: [], o_free: [], hydroxyl: [] };
  for (let i = 0; i <= count; ++i) {
    const water = (maxWater * i) / count;
    const r = library.calculate({ ...input, melt: { ...input.melt, h2o_wt: water } });
    for (const [key, points] of Object.entries(curves)) {
      points.push([water, r[key]]);
    }
  }
  return curves;
}
