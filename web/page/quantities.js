// The results of one melt as the page shows them: every quantity the batch program writes, with
// its unit, plus the two buffers' own fugacities and Fe2+/Fe3+. `column` is the batch program's
// column; a quantity without `key` is taken from the melt's table row (the batch program's
// output for it), the others from the library's result.
export const resultGroups = [
  {
    title: 'Iron',
    rows: [
      { key: 'fe2o3_wt', label: 'Fe₂O₃', unit: 'wt%', column: 'Fe2O3_calc' },
      { key: 'feo_wt', label: 'FeO', unit: 'wt%', column: 'FeO_calc' },
      { key: 'fe3_fet', label: 'Fe³⁺/ΣFe', unit: 'molar', column: 'Fe3_FeT_calc' },
      { key: 'ferrous_ferric_ratio', label: 'Fe²⁺/Fe³⁺', unit: 'molar' },
    ],
  },
  {
    title: 'Oxygen fugacity',
    rows: [
      { key: 'log_fo2', label: 'log fO₂', unit: 'log₁₀ bar', column: 'logfO2' },
      { key: 'delta_nno', label: "ΔNNO (this model's NNO)", unit: 'log units', column: 'DNNO_calc' },
      { key: 'delta_fmq', label: "ΔFMQ (this model's FMQ)", unit: 'log units', column: 'DFMQ_calc' },
      { key: 'log_fo2_nno', label: "log fO₂ of this model's NNO", unit: 'log₁₀ bar' },
      { key: 'log_fo2_fmq', label: "log fO₂ of this model's FMQ", unit: 'log₁₀ bar' },
      { label: 'ΔQFM (Frost 1991)', unit: 'log units', column: 'DQFM_Frost91' },
      { label: 'ΔNNO (Frost 1991)', unit: 'log units', column: 'DNNO_Frost91' },
    ],
  },
  {
    title: 'Melt structure',
    rows: [
      { key: 'k_pol', label: 'K_pol', unit: 'Toop–Samis constant', column: 'k_pol' },
      { key: 'o_bridging', label: 'O⁰ (bridging)', unit: 'mol / mol melt', column: 'O_bridging' },
      { key: 'o_non_bridging', label: 'O⁻ (non-bridging)', unit: 'mol / mol melt', column: 'O_nonbridging' },
      { key: 'o_free', label: 'O²⁻ (free)', unit: 'mol / mol melt', column: 'O_free' },
      { key: 'hydroxyl', label: 'OH⁻', unit: 'mol / mol melt', column: 'OH' },
      { key: 'structural_term', label: 'structural term', unit: 'dimensionless', column: 'structural_term' },
    ],
  },
  {
    title: 'Equilibrium constants',
    rows: [
      { key: 'k18', label: 'K18', unit: 'dimensionless', column: 'K18' },
      { key: 'k19', label: 'K19', unit: 'dimensionless', column: 'K19' },
      { key: 'k20', label: 'K20', unit: 'dimensionless', column: 'K20' },
      { key: 'k21', label: 'K21', unit: 'dimensionless', column: 'K21' },
    ],
  },
];

// The papers of the published models the batch program sets beside this one (--models), by its
// column suffix; which models there are, and in what order, the library says (names()).
export const modelCitations = {
  KC91: 'Kress & Carmichael 1991',
  Borisov18: 'Borisov et al. 2018',
  ONeill18: "O'Neill et al. 2018",
  Putirka16: 'Putirka 2016',
};
