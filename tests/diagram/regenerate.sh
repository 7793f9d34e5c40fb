#!/bin/sh
# Redraws the reference picture of the example diagram from a built tool; look at it before
# committing it. Usage: tests/diagram/regenerate.sh [BUILD_DIR]
set -e
cd "$(dirname "$0")/../.."
"${1:-build}/tools/pelmora/pelmora" diagram examples/substation.dia -o tests/diagram/substation.png
