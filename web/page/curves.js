// The two figures' curves, each point one call of the library with one input changed.

// FeO per Fe2O3 for the same iron: 2 M(FeO) / M(Fe2O3), with the library's molar masses.
const feoPerFe2o3 = (2 * 71.846) / 159.69;

// The melt's iron as FeOT, however it was given.
export function totalIron(iron) {
  return iron.form === 'split' ? iron.feo_wt + iron.fe2o3_wt * feoPerFe2o3 : iron.feot_wt;
}

// Fe3+/ΣFe against ΔFMQ: the melt's FeOT split at each offset above FMQ, by this model and by
// the published ones (each at the same log fO2), as the batch program computes a row; and the
// 16th to 84th percentile of this model's value from its own error alone (`band`).
export function ferricCurves(library, input, from, to, count, models) {
  const base = { ...input, iron: { form: 'total', feot_wt: totalIron(input.iron) } };
  const curves = { model: [], band: [], ...Object.fromEntries(models.map((m) => [m, []])) };
  for (let i = 0; i <= count; ++i) {
    const offset = from + ((to - from) * i) / count;
    const { numbers = {}, intervals = {} } = library.tableRow({ ...base, fugacity: { buffer: 'FMQ', offset } });
    curves.model.push([offset, numbers.Fe3_FeT_calc ?? NaN]);
    const own = intervals.Moretti2005;
    curves.band.push([offset, own?.p16 ?? NaN, own?.p84 ?? NaN]);
    for (const m of models) {
      curves[m].push([offset, numbers[`Fe3_FeT_${m}`] ?? NaN]);
    }
  }
  return curves;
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
