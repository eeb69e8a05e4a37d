#!/bin/sh
# Regenerates the Hangul recogniser's jamo models, correction table and size
# and join tables from a build tree that holds khwr_jamo_models:
#   tools/modelgen/hangul/regenerate.sh <build dir>
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
py=${PYTHON:-python3}
src="$here/../../../hangul/src"
ninja -C "$build" khwr_jamo_models
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$py" "$here/gen_jamo_ink.py" "$work/train.ink" 6 7
"$build/hwr/tools/khwr_jamo_models" "$work/train.ink" "$work/models.txt" "$work/measures.txt"
"$py" "$here/gen_jamo_models.py" "$work/models.txt" "$work/measures.txt" \
  "$src/jamo_model_data.cpp" "$src/syllable_size_data.cpp"
