"""The validation page's advice, which model where: on the shipped compilation in words, each
statement on the experiments that support it; on another file a ranking by scatter per set."""

import pandas as pd

from . import _validation_studies as studies
from ._validation import MODELS, main_sets
from ._validation_format import bias_sd, dry_one_bar, of_model, plain, signed, stats, table

# Two studies whose Fe3+/ΣFe stand for two scales: Cottrell et al. (2009), reference glasses
# for XANES, and Berry et al. (2018), which re-assesses the Fe3+/ΣFe of MORB glasses.
_SCALES = (("C2009", "Cottrell et al. (2009)"), ("Be2018", "Berry et al. (2018)"))
# The studies of the main sets' pressure series at high fO2, and the one at low fO2.
_SERIES = ("O2006", "Z2017")
_REDUCED_SERIES = "R2013"


def ranking_by_set(summary):
    """Sets other than the shipped file's: a ranking by sd per set, without words."""
    rows = []
    for name in pd.unique(summary["set"]):
        mine = summary[summary["set"] == name].dropna(subset=["sd_dlog"])
        rows.append([f"`{name}`", ", ".join(mine.sort_values("sd_dlog")["model"].tolist())])
    return table(["set", "models, smallest scatter first"], rows)


def _cell(summary, model, name):
    row = summary[(summary["model"] == model) & (summary["set"] == name)]
    if not len(row):
        return "—"
    row = row.iloc[0]
    return bias_sd(row["bias_dlog"], row["sd_dlog"], int(row["n"]))


def _study(residuals, ref, model):
    mine = of_model(residuals, model)
    return bias_sd(*stats(mine[mine["ref"].astype(str) == ref]["dlog_Fe3_Fe2"]))


def _one_bar(residuals, ranked):
    published = MODELS[1:]
    order = sorted(published, key=lambda m: ranked[m]["none"][1])
    independent = ", ".join(f"{m} {bias_sd(*ranked[m]['none'])}" for m in order)
    every = ", ".join(f"{m} {bias_sd(*ranked[m]['all'])}"
                      for m in sorted(published, key=lambda m: ranked[m]["all"][1]))
    text = (f"- **Dry melts at 1 bar, basalt to rhyolite:** a published model, on the scale of "
            f"your own Fe3+/ΣFe. On the 1-bar studies that no published model was fitted to, "
            f"smallest scatter first: {independent}. Over every 1-bar experiment the order is "
            f"{every}, but that counts each model's own calibration data "
            "([below](#calibration-data-natural-fo2-and-studies)). This model gives "
            f"{bias_sd(*ranked[MODELS[0]]['all'])} over them, close to unbiased only inside its "
            "domain ([below](#where-this-model-holds)).")
    dry = dry_one_bar(residuals)
    present = set(dry["ref"].astype(str))
    if all(ref in present for ref, _ in _SCALES):
        (first, first_name), (second, second_name) = _SCALES
        text += (f" Part of the models' disagreement is the scale of Fe3+/ΣFe: on the glasses of "
                 f"{first_name} KC91 gives {_study(dry, first, 'KC91')} and ONeill18 "
                 f"{_study(dry, first, 'ONeill18')}, on those of {second_name} KC91 "
                 f"{_study(dry, second, 'KC91')} and ONeill18 {_study(dry, second, 'ONeill18')}. "
                 "Read Fe3+/ΣFe on the scale of Berry et al. (2018) with ONeill18, and Fe3+/ΣFe "
                 "on the scale of the wet-chemical data and of Cottrell et al. (2009) with KC91 "
                 "or Borisov18 "
                 "([models.md](models.md#oneill18-oneill-berry--mallmann-2018-eq-9a)).")
    return text


def _natural(ranked, summary):
    cells = ", ".join(f"{m} {bias_sd(*ranked[m]['natural'])}" for m in MODELS[1:])
    oneill = ranked["ONeill18"]
    return (f"- **At the fO2 of most magmas (−2 < ΔNNO ≤ +2, set `natural_fO2`):** the 1-bar "
            f"experiments there give {cells}; ONeill18's {bias_sd(*oneill['natural'])} is hidden "
            f"in its {bias_sd(*oneill['all'])} over every 1-bar experiment, most of which are "
            "far more oxidised. This model gives "
            f"{bias_sd(*ranked[MODELS[0]]['natural'])} there.")


def _oxidised(residuals):
    ours = main_sets(of_model(residuals))
    oxidised = ours[(ours["DNNO"] > 2) & (ours["P_bar"] <= 1.5)]
    return ("- **Oxidised melts (above NNO+2, up to air):** a published model; this model "
            f"over-predicts Fe3+ there ({bias_sd(*stats(oxidised['dlog_Fe3_Fe2']))} on the dry "
            "1-bar experiments).")


def _under_pressure(residuals, summary):
    series = {ref: ends for ref, _, _, _, ends in studies.pressure_series(residuals)}
    cells = (f"Borisov18 {_cell(summary, 'Borisov18', 'dry_highP')}, ONeill18 "
             f"{_cell(summary, 'ONeill18', 'dry_highP')}, Putirka16 "
             f"{_cell(summary, 'Putirka16', 'dry_highP')}, this model "
             f"{_cell(summary, MODELS[0], 'dry_highP')}")
    text = ("- **Dry melts under pressure, up to 3 GPa:** KC91, the only model with a pressure "
            f"term ({_cell(summary, 'KC91', 'dry_highP')}).")
    shown = [ref for ref in _SERIES if ref in series]
    if shown:
        def drift(ref, model):
            a, b = series[ref][model]
            return f"{signed(a)} → {signed(b)}"

        parts = [f"within {ref} KC91's residual goes {drift(ref, 'KC91')} while Borisov18's "
                 f"goes {drift(ref, 'Borisov18')}, ONeill18's {drift(ref, 'ONeill18')} and this "
                 f"model's {drift(ref, MODELS[0])}" for ref in shown]
        text += (" From the lowest to the highest pressure of a study "
                 f"([below](#dry-melts-under-pressure)), {'; '.join(parts)}. KC91 alone follows "
                 "the measured pressure trend, its residual a constant offset within each series; "
                 f"the others' smaller averages ({cells}) are errors at low and at high pressure "
                 "cancelling.")
    if _REDUCED_SERIES in series:
        one_bar = dry_one_bar(residuals)
        text += (f" {_REDUCED_SERIES}, reduced basalts, is missed by every model at 1 bar too "
                 f"(KC91 {_study(one_bar, _REDUCED_SERIES, 'KC91')}): it does not rank them.")
    return text


def _hydrous(residuals, summary):
    cells = ", ".join(f"{m} {_cell(summary, m, 'hydrous')}" for m in MODELS[1:])
    return ("- **Hydrous melts:** nothing here tests a model on them independently "
            "([below](#against-the-experiments)). The published models, anhydrous fits applied to "
            f"the anhydrous composition, give {cells}. This model's "
            f"{_cell(summary, MODELS[0], 'hydrous')} is a water term without experimental "
            "support and a pressure term cancelling "
            "([below](#pressure-and-water-in-this-model)): take a published model, and this "
            "model's hydrous results as what they are, outside its domain.")


def section(summary, residuals, compilation):
    present = set(summary["set"])
    if not compilation or not {"dry_1bar", "dry_highP", "hydrous"} <= present:
        return ranking_by_set(summary)
    ranked = studies.ranking(residuals)
    main = main_sets(residuals)
    # The models' spread per experiment of the main sets, as Fe3_FeT_spread and DFMQ_spread
    # give it: max − min over the five models.
    spread = main.groupby("row")[["Fe3_FeT_calc", "logfO2_calc"]].agg(lambda v: v.max() - v.min())
    lines = [
        "Residuals are Δlog10(Fe3+/Fe2+) at the experiments' fO2, bias ± sd (n). A residual of "
        "0.1 is about 0.03 in Fe3+/ΣFe near 0.15, and 0.4–0.5 log units of fO2 on the published "
        "models' slopes (0.2–0.25 in log10(Fe3+/Fe2+) per log unit of fO2).",
        "",
        _one_bar(residuals, ranked),
        _natural(ranked, summary),
        _oxidised(residuals),
        _under_pressure(residuals, summary),
        _hydrous(residuals, summary),
        "- **Slags, melts above 3 GPa, suspect data (the `out_` sets):** no model here was "
        "calibrated for them; their residuals are in the tables for completeness.",
        "- **Always:** read `outside_calibration` and, with `--models all`, the spread columns "
        "beside any one model's value. Over the main sets' experiments the five models differ "
        f"by a median of {plain(spread['Fe3_FeT_calc'].median())} in Fe3+/ΣFe at the imposed "
        f"fO2 and of {plain(spread['logfO2_calc'].median(), 1)} log units in the fO2 of the "
        "measured iron: the disagreement between calibrations, which no single model's error "
        "bar shows. Above about 2 GPa a ΔQFM also depends on which of Frost's (1991) quartz "
        "fits is taken, by 0.3–0.8 log units ([models.md](models.md#frost-1991-buffers)).",
    ]
    return "\n".join(lines)
