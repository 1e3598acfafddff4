#!/usr/bin/env bash
# data/format.dat is exactly what tools/catalogue/make_catalogue.py writes,
# so the generator stays the one source of the catalogue.
set -euo pipefail
root=$1 out=$2
python3 "$root/tools/catalogue/make_catalogue.py" "$out"
cmp "$out" "$root/data/format.dat"
