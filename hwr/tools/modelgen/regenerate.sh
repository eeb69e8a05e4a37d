#!/bin/sh
# Regenerates the built-in model sets from a build tree that holds
# khwr_features: tools/modelgen/regenerate.sh <build dir>
# Needs the Hershey fonts of Debian's hershey-fonts-data.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
[ -d /usr/share/hershey-fonts ] || { echo "install hershey-fonts-data" >&2; exit 1; }
ninja -C "$build" khwr_features
"${PYTHON:-python3}" "$here/gen_models.py" "$build/hwr/tools/khwr_features" "$here/../../core/src/models"
