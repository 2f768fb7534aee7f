#!/usr/bin/env python3
"""Runs the library (through the oracle_cases program) and the independent Python reference on
the same melts and requires every quantity to be equal bit for bit (a NaN equals any NaN).

Usage: compare_with_reference.py ORACLE_CASES_BINARY [--cases N] [--seed S]
"""

import argparse
import math
import random
import struct
import subprocess
import sys

import reference_model as ref

NNO, FMQ, FUGACITY = 1, 2, 3


def melt(**fields):
    m = dict.fromkeys(ref.MELT_FIELDS, 0.0)
    m.update(fields)
    return m


BASALT = dict(h2o_total_wt=1.0, sio2_wt=50.0, tio2_wt=1.5, al2o3_wt=15.0, feo_total_wt=10.0,
              fe2o3_wt=1.6, feo_wt=8.4, mno_wt=0.2, mgo_wt=8.0, cao_wt=11.0, na2o_wt=2.5,
              k2o_wt=0.5, p2o5_wt=0.2, pressure_kbar=1.0, temperature_k=1473.15)


def plausible_melt(rng):
    """A natural-looking hydrous melt, basalt to rhyolite, at crustal to upper-mantle
    conditions."""
    total_iron = rng.uniform(0.2, 18.0)
    ferric_share = rng.uniform(0.02, 0.6)
    return melt(
        pressure_kbar=rng.choice([rng.uniform(0.001, 30.0), rng.uniform(0.0, 5.0)]),
        temperature_k=rng.uniform(1000.0, 1800.0),
        h2o_total_wt=rng.choice([0.0, rng.uniform(0.0, 8.0), rng.uniform(0.0, 1.0)]),
        sio2_wt=rng.uniform(35.0, 78.0),
        tio2_wt=rng.uniform(0.0, 4.0),
        al2o3_wt=rng.uniform(8.0, 22.0),
        feo_total_wt=total_iron,
        fe2o3_wt=total_iron * ferric_share * 160.0 / 144.0,
        feo_wt=total_iron * (1.0 - ferric_share),
        mno_wt=rng.uniform(0.0, 0.5),
        mgo_wt=rng.uniform(0.0, 25.0),
        cao_wt=rng.uniform(0.0, 16.0),
        na2o_wt=rng.uniform(0.0, 8.0),
        k2o_wt=rng.uniform(0.0, 8.0),
        p2o5_wt=rng.uniform(0.0, 2.0),
        delta_nno=rng.uniform(-6.0, 6.0),
        delta_fmq=rng.uniform(-6.0, 6.0),
    )


def typed(m):
    """The same melt as a user types it: a few decimals, each read as the nearest double."""
    return {k: float("%.3g" % v) if abs(v) < 1 else round(v, 2) for k, v in m.items()}


def edge_cases():
    """Conditions at and beyond the edge of the model's range: each must run without a crash and
    give the reference's result, finite or not."""
    basalt = melt(**BASALT)
    cases = []
    variations = [
        dict(h2o_total_wt=0.0),
        dict(pressure_kbar=0.0),
        dict(pressure_kbar=0.001),
        dict(pressure_kbar=0.0005),
        dict(pressure_kbar=-1.0),
        dict(pressure_kbar=100.0),
        dict(pressure_kbar=1000.0),
        dict(temperature_k=300.0),
        dict(temperature_k=1.0),
        dict(temperature_k=0.0),
        dict(temperature_k=-1000.0),
        dict(delta_nno=-12.0, delta_fmq=-12.0),
        dict(delta_nno=12.0, delta_fmq=12.0),
        dict(delta_nno=-400.0, delta_fmq=-400.0),
        dict(delta_nno=400.0, delta_fmq=400.0),
        dict(feo_total_wt=0.0, fe2o3_wt=0.0, feo_wt=0.0),
        dict(fe2o3_wt=0.0),
        dict(feo_wt=0.0),
        dict(fe2o3_wt=-1.6),
        dict(feo_wt=-8.4),
        dict(mgo_wt=-8.0),
        dict(sio2_wt=0.0),
        dict(h2o_total_wt=30.0),
        dict(h2o_total_wt=-1.0),
        dict(sio2_wt=-50.0),
        dict(pressure_kbar=math.nan),
        dict(temperature_k=math.inf),
        dict(delta_nno=math.nan, delta_fmq=math.nan),
    ]
    for change in variations:
        m = dict(basalt)
        m.update(change)
        cases += [(NNO, m), (FMQ, m), (FUGACITY, m)]
    extremes = [
        melt(sio2_wt=100.0, pressure_kbar=1.0, temperature_k=1473.15),
        melt(sio2_wt=100.0, feo_total_wt=10.0, fe2o3_wt=1.0, feo_wt=9.0, pressure_kbar=1.0,
             temperature_k=1473.15),
        melt(mgo_wt=50.0, cao_wt=50.0, feo_total_wt=10.0, fe2o3_wt=1.0, feo_wt=9.0,
             pressure_kbar=1.0, temperature_k=1473.15),
        melt(pressure_kbar=1.0, temperature_k=1473.15),
        melt(),
        melt(h2o_total_wt=100.0, pressure_kbar=1.0, temperature_k=1473.15),
        melt(na2o_wt=60.0, k2o_wt=40.0, sio2_wt=1.0, feo_total_wt=1.0, fe2o3_wt=1.0,
             feo_wt=1.0, pressure_kbar=1.0, temperature_k=1473.15),
        melt(sio2_wt=1e-300, mgo_wt=100.0, feo_total_wt=1e-300, fe2o3_wt=1e-300, feo_wt=1e-300,
             pressure_kbar=1.0, temperature_k=1473.15),
        melt(sio2_wt=1e300, mgo_wt=1e300, feo_total_wt=1e300, fe2o3_wt=1e300, feo_wt=1e300,
             pressure_kbar=1.0, temperature_k=1473.15),
    ]
    # Negative silica: the polymerisation has no physical root and the Newton iteration runs
    # into its step limit, so sixty chaotic estimates must agree to the bit.
    for sio2, mgo in ((-5.0, 20.0), (-10.0, 40.0), (-20.0, 60.0), (-40.0, 20.0)):
        extremes.append(melt(sio2_wt=sio2, mgo_wt=mgo, cao_wt=20.0, na2o_wt=8.0, h2o_total_wt=2.0,
                             feo_total_wt=10.0, fe2o3_wt=1.0, feo_wt=9.0, pressure_kbar=1.0,
                             temperature_k=1473.15))
    for m in extremes:
        cases += [(NNO, m), (FMQ, m), (FUGACITY, m)]
    return cases


def generate(count, seed):
    rng = random.Random(seed)
    cases = edge_cases()
    while len(cases) < count:
        m = plausible_melt(rng)
        if rng.random() < 0.25:
            m = typed(m)
        if rng.random() < 0.05:
            m["temperature_k"] = rng.uniform(200.0, 1000.0)
        if rng.random() < 0.05:
            m["pressure_kbar"] = rng.uniform(30.0, 200.0)
        if rng.random() < 0.03:
            m[rng.choice(["fe2o3_wt", "feo_wt", "mgo_wt", "al2o3_wt", "sio2_wt"])] *= -1.0
        cases.append((rng.choice([NNO, FMQ, FUGACITY]), m))
    return cases


def reference_quantities(calculation, m):
    """The reference's values under the names the oracle program prints."""
    if calculation == FUGACITY:
        r = ref.oxygen_fugacity(m)
    else:
        r = ref.iron_redox_state(m, "NNO" if calculation == NNO else "FMQ")
    e = r["evaluation"]
    q = {"calculation": calculation}
    for name, value in zip(ref.OXIDE_NAMES, e["oxide_mole"]):
        q["x_" + name] = value
    for key in ("modifier_sum", "former_sum", "k_pol"):
        q[key] = e[key]
    root, outcome, steps, _ = e["newton"]
    q.update(newton_root=root, newton_outcome=outcome, newton_steps=steps)
    for prefix, species in (("initial_", e["species_before_hydroxyl"]), ("", e["species"])):
        q[prefix + "o_bridging"], q[prefix + "o_non_bridging"], q[prefix + "o_free"] = species
    for key in ("hydroxyl", "structural_term", "gross_cation_total", "cation_total",
                "anion_total", "free_oxygen_fraction", "k18", "k19", "k20", "k21",
                "redox_denominator"):
        q[key] = e[key]
    for key in ("log_fo2_nno", "log_fo2_fmq", "log_fo2", "ferrous_ferric_ratio", "fe2o3_wt",
                "feo_wt", "delta_nno", "delta_fmq"):
        q[key] = r[key]
    # The library's molar Fe3+/(Fe2+ + Fe3+), from the same ratio.
    q["ferric_fraction"] = ref.div(1.0, 1.0 + r["ferrous_ferric_ratio"])
    return q


def parse_line(line):
    q = {}
    for token in line.split():
        name, _, text = token.partition("=")
        if name in ("calculation", "newton_steps"):
            q[name] = int(text)
        elif name == "newton_outcome":
            q[name] = text
        else:
            q[name] = float.fromhex(text)
    return q


def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        if math.isnan(a) or math.isnan(b):
            return math.isnan(a) and math.isnan(b)
        return struct.pack("<d", a) == struct.pack("<d", b)
    return a == b


def show(value):
    return value.hex() if isinstance(value, float) else str(value)


def case_line(calculation, m):
    return " ".join([str(calculation)] + [float(m[k]).hex() for k in ref.MELT_FIELDS])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--cases", type=int, default=4000)
    parser.add_argument("--seed", type=int, default=20050583)
    args = parser.parse_args()

    cases = generate(args.cases, args.seed)
    stdin = "".join(case_line(c, m) + "\n" for c, m in cases)
    run = subprocess.run([args.binary], input=stdin, capture_output=True, text=True, check=False)
    if run.returncode != 0:
        print("oracle program failed (exit %d): %s" % (run.returncode, run.stderr))
        return 1
    lines = run.stdout.splitlines()
    if len(lines) != len(cases):
        print("oracle program answered %d of %d cases" % (len(lines), len(cases)))
        return 1

    failures = 0
    compared = 0
    for (calculation, m), line in zip(cases, lines):
        library = parse_line(line)
        expected = reference_quantities(calculation, m)
        if set(library) != set(expected):
            print("quantity names differ: %s" % sorted(set(library) ^ set(expected)))
            return 1
        differing = [k for k in expected if not same(library[k], expected[k])]
        compared += len(expected)
        if differing:
            failures += 1
            if failures <= 10:
                print("case: " + case_line(calculation, m))
                for k in differing:
                    print("  %-22s library %-24s reference %s" %
                          (k, show(library[k]), show(expected[k])))
    print("%d cases, %d quantities compared bit for bit" % (len(cases), compared))
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
