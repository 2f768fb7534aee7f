"""Builds the extension meltredox._core with the project's own CMake build (see pyproject.toml).

The library is compiled exactly as the C++ build compiles it (the same flags, so the same bits);
only the Python module's target is built. CMAKE_ARGS adds options to the configure step, e.g.
CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++".
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(meltredox VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DMELTREDOX_BUILD_TESTS=OFF",
            "-DMELTREDOX_BUILD_PYTHON=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", "meltredox_python", "-j", jobs],
            check=True,
        )
        built = next((build_dir / "python" / "meltredox").glob("_core*"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


# setuptools' working files go beside the CMake build, not into the source folders.
work = ROOT / "build" / "python-setuptools"
work.mkdir(parents=True, exist_ok=True)

setup(
    version=project_version(),
    ext_modules=[Extension("meltredox._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(work)}, "egg_info": {"egg_base": str(work)}},
)
