"""Builds pelmora._pelmora with CMake and puts it, with the libraries it loads, in the package.

pyproject.toml holds the metadata; this file only adds the CMake build. Offline, with Debian's
python3-setuptools, python3-wheel, python3-pip and python3-venv, as the README shows:
    /usr/bin/python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation .
"""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# The scratch folder of the CMake build and of setuptools: build-wheel in the sources unless
# PELMORA_WHEEL_BUILD names another (the install test builds in its own build tree).
BUILD = pathlib.Path(os.environ.get("PELMORA_WHEEL_BUILD") or ROOT / "build-wheel").resolve()


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = BUILD / "cmake"
        stage = BUILD / "stage"
        shutil.rmtree(stage, ignore_errors=True)
        jobs = os.environ.get("JOBS", "4")
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
             "-DPELMORA_TESTS=OFF", "-DPELMORA_PYTHON=ON", "-DPELMORA_PYTHON_WHEEL=ON",
             f"-DPython3_EXECUTABLE={sys.executable}"],
            check=True)
        subprocess.run(["cmake", "--build", str(build), "-j", jobs, "--target", "_pelmora"],
                       check=True)
        subprocess.run(["cmake", "--install", str(build), "--prefix", str(stage),
                        "--component", "python"], check=True)
        # The module and the libraries beside it, which it finds through $ORIGIN.
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        # A library goes in once, under the name it is loaded by (its SONAME link).
        for f in (stage / "pelmora").iterdir():
            if f.name.startswith("_pelmora") or f.is_symlink():
                shutil.copy2(f, target / f.name, follow_symlinks=True)


setup(
    ext_modules=[Extension("pelmora._pelmora", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD / "setuptools")},
             "egg_info": {"egg_base": str(BUILD)}},
)
