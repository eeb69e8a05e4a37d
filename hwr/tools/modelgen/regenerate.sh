#!/bin/sh
# Regenerates the built-in model sets from a build tree that holds
# khwr_features and khwr_marks: tools/modelgen/regenerate.sh <build dir>
# Needs the Hershey fonts of Debian's hershey-fonts-data.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
py=${PYTHON:-python3}
models="$here/../../core/src/models"
[ -d /usr/share/hershey-fonts ] || { echo "install hershey-fonts-data" >&2; exit 1; }
ninja -C "$build" khwr_features
"$py" "$here/gen_models.py" "$build/hwr/tools/khwr_features" "$models"
# The confusion marks: measured on the training and validation ink with the
# new templates built in, then written into their information bytes.
ninja -C "$build" khwr_marks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$py" "$here/gen_training_ink.py" "$work/train.ink" Alnum
"$py" "$here/gen_training_ink.py" "$work/train_greek.ink" Greek
"$py" "$here/gen_training_ink.py" "$work/train_latinexa.ink" LatinExA
"$py" "$here/gen_training_ink.py" "$work/train_cyrillic.ink" Cyrillic
"$py" "$here/gen_validation.py" "$work/val.ink" 6
"$py" "$here/gen_validation.py" "$work/val2.ink" 6 1.8
"$py" "$here/gen_validation.py" "$work/val3.ink" 6 1.3 0.3
# Syllables and lone jamo of two training-side Hangul hands, against whose
# lists the penalty mark is measured.
"$py" "$here/hangul/gen_jamo_ink.py" --validation "$work/hangul_a.ink" 1 21
"$py" "$here/hangul/gen_jamo_ink.py" --validation "$work/hangul_b.ink" 1 22
"$build/hwr/tools/khwr_marks" "$here/marks.txt" "$here/MARK-REPORT.txt" \
  "$work/train.ink" "$work/train_greek.ink" "$work/train_latinexa.ink" "$work/train_cyrillic.ink" "$work/val.ink" "$work/val2.ink" "$work/val3.ink" \
  "$work/hangul_a.ink" "$work/hangul_b.ink"
"$py" "$here/apply_marks.py" "$here/marks.txt" "$models"
