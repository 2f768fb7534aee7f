#!/usr/bin/python3
"""The Python package's source archive builds a wheel with what pyproject.toml declares and
nothing else, and reads everything it declares.

The build runs as pip runs it with build isolation, but offline: in a virtual environment that
sees no installed package but those the build asks for (the declared requirements and what the
setuptools backend adds of its own, linked in from Debian's), through the backend's hooks. An
audit hook records every module the build imports and every program it starts; CMake's cache
says which pybind11 it used. Then:

- every module imported is the standard library's or a requirement's (declared, the backend's
  own, or a dependency of one of them): nothing undeclared was read;
- every declared requirement was read: each Python one imported, each program (cmake) run, and
  pybind11's CMake files those of the pybind11 package, not another copy on the machine.

Extra arguments are passed to CMake (CMAKE_ARGS), e.g. -DCMAKE_DISABLE_FIND_PACKAGE_dragonbox=ON
to build with a C++20 compiler, CMake and pybind11 alone. Prints the wheel's path.

Usage: build_requirements.py SDIST WORK_DIR [CMAKE_ARGUMENT...]
"""

import importlib.metadata as metadata
import json
import os
import re
import shlex
import subprocess
import sys
import tarfile
import tomllib
from pathlib import Path

# Started in the isolated interpreter by a .pth file: the files of every module imported and every
# program started, written out when the interpreter ends. Each build step is a process of its own, as pip runs them.
AUDIT = r'''
import atexit, json, os, sys
_programs = set()
def _audit(event, arguments):
    if event == "subprocess.Popen":
        program = arguments[0] if arguments[0] is not None else arguments[1][0]
        _programs.add(os.path.basename(os.fsdecode(program)))
def _write():
    files = sorted({getattr(m, "__file__", None) or "" for m in list(sys.modules.values())} - {""})
    with open(os.environ["MELTREDOX_AUDIT_LOG"], "a", encoding="utf-8") as log:
        log.write(json.dumps({"files": files, "programs": sorted(_programs)}) + "\n")
if os.environ.get("MELTREDOX_AUDIT_LOG"):
    sys.addaudithook(_audit)
    atexit.register(_write)
'''

HOOK = r'''
import json, sys
import setuptools.build_meta as backend
hook, out = sys.argv[1], sys.argv[2]
result = backend.get_requires_for_build_wheel() if hook == "requires" else backend.build_wheel(out)
print(json.dumps(result))
'''


def name_of(requirement):
    return re.match(r"[A-Za-z0-9._-]+", requirement).group(0).lower().replace("_", "-")


def distribution_files(name):
    """The top-level entries of an installed distribution, and its metadata folder."""
    dist = metadata.distribution(name)
    folder = Path(dist._path)  # the .dist-info or .egg-info folder
    tops = set()
    for entry in (dist.read_text("top_level.txt") or "").split():
        tops.add(entry)
    for file in dist.files or []:
        first = str(file).split("/")[0]
        if first != ".." and not first.endswith((".dist-info", ".egg-info")):
            tops.add(first.removesuffix(".py"))
    paths = [folder]
    for top in sorted(tops):
        for candidate in (folder.parent / top, folder.parent / f"{top}.py"):
            if candidate.exists():
                paths.append(candidate)
    return paths


def provide(names, site):
    for name in names:
        for path in distribution_files(name):
            link = site / path.name
            if not link.exists():
                link.symlink_to(path)


def main():
    sdist, work = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    cmake_arguments = sys.argv[3:]
    work.mkdir(parents=True, exist_ok=True)
    with tarfile.open(sdist) as archive:
        for member in archive.getmembers():
            if member.name.startswith("/") or ".." in Path(member.name).parts or not (
                    member.isfile() or member.isdir()):
                sys.exit(f"{sdist}: {member.name} is not a plain file of the archive")
        archive.extractall(work / "src")
    source = next((work / "src").iterdir())
    declared = [name_of(r) for r in
                tomllib.loads((source / "pyproject.toml").read_text())["build-system"]["requires"]]
    programs = {"cmake"}  # the declared requirements that are programs, on PATH
    python_declared = [name for name in declared if name not in programs]

    # An environment that sees no installed package, with a folder of links to the ones given.
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(work / "env")], check=True)
    python = work / "env" / "bin" / "python"
    site_packages = Path(subprocess.run(
        [python, "-c", "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
        capture_output=True, text=True, check=True).stdout.strip())
    given = work / "given"
    given.mkdir()
    (site_packages / "_build_audit.py").write_text(AUDIT)
    (site_packages / "build.pth").write_text(f"{given}\nimport _build_audit\n")
    provide(python_declared, given)

    log = work / "audit.jsonl"
    environment = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
    environment.update(MELTREDOX_AUDIT_LOG=str(log), PYTHONNOUSERSITE="1",
                       CMAKE_ARGS=shlex.join(cmake_arguments))
    environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "6")

    def hook(name):
        run = subprocess.run([python, "-c", HOOK, name, str(work / "wheel")], cwd=source,
                             env=environment, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"the build's {name} hook failed:\n{run.stdout[-4000:]}\n{run.stderr[-4000:]}")
        return json.loads(run.stdout.strip().splitlines()[-1])

    # The backend's own requirements (wheel, for an older setuptools), as pip installs them.
    backend_own = [name_of(r) for r in hook("requires")]
    provide([name for name in backend_own if name not in declared], given)
    (work / "wheel").mkdir()
    wheel = work / "wheel" / hook("wheel")

    seen = [json.loads(line) for line in log.read_text().splitlines()]
    files = set().union(*(set(s["files"]) for s in seen))
    started = set().union(*(set(s["programs"]) for s in seen))
    # Each module file by where it lies: the standard library, the environment's own audit hook,
    # a given distribution (by its link in `given`), or anywhere else, which is undeclared.
    stdlib = Path(subprocess.run([python, "-c", "import sysconfig; print(sysconfig.get_paths()['stdlib'])"],
                                 capture_output=True, text=True, check=True).stdout.strip())
    owners = {}
    for name in set(python_declared) | set(backend_own):
        for path in distribution_files(name):
            owners[path.name] = name
    used = set()
    problems = []
    for file in sorted(files):
        path = Path(file)
        if path.is_relative_to(stdlib) or path.name == "_build_audit.py":
            continue
        if path.is_relative_to(given):
            used.add(owners[path.relative_to(given).parts[0]])
            continue
        if path.is_relative_to(source):
            continue  # setup.py itself
        problems.append(f"the build imported {file}, which no requirement provides")
    for name in python_declared:
        if name not in used:
            problems.append(f"{name} is declared but the build never imported it")
    for program in programs & set(declared):
        if program not in started:
            problems.append(f"{program} is declared but the build never ran it")
    for program in started - (programs & set(declared)):
        problems.append(f"the build ran {program}, which is not declared")
    # pybind11's CMake files come from the declared package (setup.py hands CMake its folder), not
    # from a copy that CMake found on the machine.
    cache = next((work / "src").rglob("CMakeCache.txt")).read_text()
    cmake_dir = re.search(r"^pybind11_DIR:[A-Z]+=(.*)$", cache, re.M).group(1)
    if not Path(cmake_dir).is_relative_to(given):
        problems.append(f"CMake used pybind11 from {cmake_dir}, which no requirement provides")
    if problems:
        sys.exit("build requirements: " + "; ".join(problems))
    print(f"build requirements: declared {', '.join(declared)}; the backend added "
          f"{', '.join(backend_own) or 'nothing'}; imported {', '.join(sorted(used))}; "
          f"ran {', '.join(sorted(started))}", file=sys.stderr)
    print(wheel)


if __name__ == "__main__":
    main()
