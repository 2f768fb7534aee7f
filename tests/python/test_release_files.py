"""The version is written once (CMakeLists.txt) and every file that names it agrees; no guide
states a version of meltredox by hand; CITATION.cff is what the programs' references make."""

import os
import re
import subprocess
import sys
from pathlib import Path

import meltredox

ROOT = Path(__file__).resolve().parents[2]


def project_line(name):
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    if name == "VERSION":
        return re.search(r"^project\(meltredox VERSION ([0-9.]+)", text, re.M).group(1)
    return re.search(rf"^set\({name} ([^ )]+)\)", text, re.M).group(1)


def changelog_versions():
    text = (ROOT / "CHANGELOG.md").read_text(encoding="utf-8")
    return re.findall(r"^## ([0-9]+\.[0-9]+\.[0-9]+) \(([0-9-]+)\)$", text, re.M)


def test_every_version_and_date_is_the_one_of_cmakelists():
    version, date = project_line("VERSION"), project_line("MELTREDOX_RELEASE_DATE")
    assert meltredox.__version__ == version
    assert changelog_versions()[0] == (version, date), "CHANGELOG.md's first entry"
    cff = (ROOT / "CITATION.cff").read_text(encoding="utf-8")
    assert f'\nversion: "{version}"\n' in cff and f'\ndate-released: "{date}"\n' in cff
    assert "\nlicense: " + project_line("MELTREDOX_LICENSE") + "\n" in cff
    batch = os.environ["MELTREDOX_BATCH"]
    assert subprocess.run([batch, "--version"], capture_output=True, text=True,
                          check=True).stdout == f"meltredox-batch {version}\n"
    cited = subprocess.run([batch, "--cite"], capture_output=True, text=True, check=True).stdout
    assert f"version {version} ({date})" in cited


def test_no_guide_states_a_version_by_hand():
    """Every version the changelog names, and any 'meltredox X.Y.Z', in the README, the guides,
    the package's metadata, the page and the Python package's texts."""
    versions = {v for v, _ in changelog_versions()}
    assert len(versions) >= 3
    files = [ROOT / "README.md", ROOT / "pyproject.toml", ROOT / "setup.py",
             *sorted((ROOT / "docs").glob("*.md")), *sorted((ROOT / "web" / "page").glob("*")),
             *sorted((ROOT / "python" / "meltredox").glob("*.py"))]
    stated = re.compile(r"(?<![\w.])(" + "|".join(re.escape(v) for v in versions) +
                        r")(?![\w.])|meltredox[ _-]v?[0-9]+\.[0-9]+\.[0-9]+", re.I)
    found = []
    for path in files:
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if stated.search(line):
                found.append(f"{path.relative_to(ROOT)}:{number}: {line.strip()}")
    assert not found, "versions stated by hand:\n" + "\n".join(found)


def test_citation_file_is_what_the_references_make():
    run = subprocess.run([sys.executable, str(ROOT / "scripts" / "citation-cff"), "--check"],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
