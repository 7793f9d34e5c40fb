#!/bin/sh
# `pip install .` as the README gives it: a virtual environment over Debian's packages, the
# sources built offline into it; then the Python suite against the installed package, run
# from a folder outside the sources, so that nothing of the build tree is imported.
# Arguments: the interpreter, the sources, a scratch folder. The environment is made anew each
# time; the CMake build in the scratch folder is kept, so a run after the first only rebuilds
# what changed.
set -eu
python=$1 source=$2 work=${3:?a scratch folder}
rm -rf "$work/venv" "$work/home" "$work/run"
mkdir -p "$work/home" "$work/run"
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" PIP_NO_CACHE_DIR=1 PIP_NO_INDEX=1
export PELMORA_WHEEL_BUILD="$work/build"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install -q --no-build-isolation "$source"
cd "$work/run"
site=$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
"$work/venv/bin/python" - "$site" <<'PY'
import sys, pelmora
assert pelmora.__file__.startswith(sys.argv[1] + "/pelmora/"), pelmora.__file__
PY
exec "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$source/tests/python"
