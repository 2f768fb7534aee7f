"""The models' own errors as the C++ source models/model_error_table.cpp: the tables of
meltredox._model_error, made from the experiments, written once as data below the doors.

Every number is written in the shortest text that reads back as the same double (Python's repr),
so that the compiled table holds the bits measured here."""

import math

from . import _model_error as me

_SIDES = {0: "CalibrationSide::inside", 1: "CalibrationSide::outside", None: "CalibrationSide::any"}
_BANDS = {0: "FugacityBand::reduced", 1: "FugacityBand::middle", 2: "FugacityBand::oxidised",
          None: "FugacityBand::any"}
_PER_LINE = 4


def _number(value):
    value = float(value)
    if not math.isfinite(value):
        raise ValueError(f"a model error table holds finite numbers only, not {value!r}")
    text = repr(value)
    return "0.0" if text == "-0.0" else text


def _identifier(model):
    return "".join(c.lower() if c.isalnum() else "_" for c in model)


def _domain(domain):
    numbers = [_number(q) for q in domain.quantiles]
    lines = [f"    {{{_SIDES[domain.side]},",
             f"     {_BANDS[domain.band]},",
             f'     "{domain.name(plain=True)}",',
             f"     {domain.experiments},",
             f"     {domain.studies},",
             f"     {_number(domain.location)},",
             f"     {_number(domain.scale)},",
             "     {{"]
    for start in range(0, len(numbers), _PER_LINE):
        lines.append("         " + ", ".join(numbers[start:start + _PER_LINE]) + ",")
    lines.append("     }}},")
    return lines


def source(tables, source_name, experiments, studies):
    """The C++ text of `tables` ({model: ModelError}, in the order of the models), made from
    `experiments` experiments of `studies` studies in the main sets of `source_name`."""
    lines = [
        "// The models' own errors: each domain's quantiles of the residual",
        "// r = log10(Fe3+/Fe2+) calculated - measured at the experiment's fO2, measured on the",
        f"// {experiments} experiments of {studies} studies in the main sets of {source_name}",
        "// (docs/models.md, \"Each model's own error\"). Made by",
        "//   python -m meltredox.validate validation/experiments.csv --out DIR",
        "//       --model-error-table models/model_error_table.cpp",
        "// Do not edit: change the program and make it again; a test checks that the program",
        "// makes this file byte for byte.",
        "",
        '#include "models/model_error.hpp"',
        "",
        "namespace meltredox::models {",
        "",
        "namespace {",
        "",
        "// clang-format off",
    ]
    for model, table in tables.items():
        lines.append(f"constexpr ModelErrorDomain {_identifier(model)}[] = {{")
        for domain in table.domains:
            lines.extend(_domain(domain))
        lines.append("};")
        lines.append("")
    lines.append("constexpr ModelErrorTable tables[] = {")
    for model in tables:
        lines.append(f'    {{"{model}", {_identifier(model)}}},')
    lines.append("};")
    low, high = me.BAND_EDGES
    lines += [
        "// clang-format on",
        "",
        f"constexpr ModelErrorData data{{{_number(low)}, {_number(high)}, tables}};",
        "",
        "}  // namespace",
        "",
        "const ModelErrorData& model_error_data() {",
        "  return data;",
        "}",
        "",
        "}  // namespace meltredox::models",
        "",
    ]
    return "\n".join(lines)
