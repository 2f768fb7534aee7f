"""Builds the extension meltredox._core with the project's own CMake build (see pyproject.toml).

The library is compiled exactly as the C++ build compiles it (the same flags, so the same bits);
only the Python module's target is built, without the console and the batch program. It needs a
C++20 compiler, CMake and pybind11 (the Python package's CMake files, or Debian's pybind11-dev);
Dragonbox and fast_float are used where CMake finds them, and the standard library's number
conversions, which give the same text, where it does not. CMAKE_ARGS adds options to the
configure step, e.g. CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++"; CMAKE_BUILD_PARALLEL_LEVEL sets
the build's jobs.
"""

import os
import platform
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


def pybind11_arguments():
    """pybind11's CMake files from its Python package, where it is installed (a build with
    isolation installs it, as pyproject.toml declares); else CMake looks for them itself (Debian's
    pybind11-dev)."""
    try:
        import pybind11
    except ImportError:
        return []
    return [f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]


def macos_arguments():
    """std::to_chars of a double, the numbers' fallback where Dragonbox is not found, is in the
    macOS C++ library from macOS 13.3 on."""
    if sys.platform != "darwin":
        return []
    target = os.environ.get("MACOSX_DEPLOYMENT_TARGET") or platform.mac_ver()[0] or "13.3"
    if tuple(int(x) for x in target.split(".")[:2] if x.isdigit()) < (13, 3):
        target = "13.3"
    os.environ["MACOSX_DEPLOYMENT_TARGET"] = target  # the wheel's tag too
    return [f"-DCMAKE_OSX_DEPLOYMENT_TARGET={target}"]


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DMELTREDOX_BUILD_TESTS=OFF",
            "-DMELTREDOX_BUILD_FRONT_ENDS=OFF",
            "-DMELTREDOX_BUILD_PYTHON=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
            *pybind11_arguments(),
            *macos_arguments(),
        ]
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(8, os.cpu_count() or 1)))
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", "meltredox_python", "--config",
             "Release", "-j", jobs],
            check=True,
        )
        # A generator of several configurations (Visual Studio, Xcode) puts it one folder down.
        built = next(path for path in (build_dir / "python" / "meltredox").rglob("_core*")
                     if path.suffix in (".so", ".pyd", ".dylib"))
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
