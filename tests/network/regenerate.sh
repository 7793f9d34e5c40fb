#!/bin/sh
# Redraws the reference pictures of case9 and case118 from a built tool; look at them before
# committing them. Usage: tests/network/regenerate.sh [BUILD_DIR]; case9 comes from the public
# cases, in PELMORA_CASES_DIR or else shared/cases beside the checkout.
set -e
cd "$(dirname "$0")/../.."
tool="${1:-build}/tools/pelmora/pelmora"
common="--figures examples/Figure.TXT --voltage-colors examples/Transmission.Fig"
cases="${PELMORA_CASES_DIR:-$(dirname "$(pwd)")/shared/cases}"
"$tool" network "$cases/case9.m" $common -o tests/network/case9.png
"$tool" network examples/case118.m $common -o tests/network/case118.png
