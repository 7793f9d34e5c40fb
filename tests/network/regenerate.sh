#!/bin/sh
# Redraws the reference pictures of case9 and case118 from a built tool; look at them before
# committing them. Usage: tests/network/regenerate.sh [BUILD_DIR]
set -e
cd "$(dirname "$0")/../.."
tool="${1:-build}/tools/pelmora/pelmora"
common="--figures examples/Figure.TXT --voltage-colors examples/Transmission.Fig"
"$tool" network ../shared/cases/case9.m $common -o tests/network/case9.png
"$tool" network examples/case118.m $common -o tests/network/case118.png
