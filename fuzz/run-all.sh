#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds
# (default 10), seeded with the matching test fixtures. A finding stops with an error and
# leaves the crashing input in build-fuzz/findings/.
set -euo pipefail
seconds=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCORCH_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$build/findings"
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  short=${name#fuzz_}
  corpus="$build/corpus/$short"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/$short" ] && seeds+=("$root/fuzz/seeds/$short")
  [ -d "$root/tests/fixtures/$short" ] && seeds+=("$root/tests/fixtures/$short")
  # The Ogg comment packet crosses pages only past 64 KB (libogg's header pages hold up to
  # 255 segments), and the last page may begin 64 KB before the end, so the Ogg readers get
  # longer inputs.
  max_len=65536
  case "$short" in oggvorbis | opus | oggflac) max_len=262144 ;; esac
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len="$max_len" -dict="$root/fuzz/scorch.dict" \
      -artifact_prefix="$build/findings/$name-" -print_final_stats=0 "$corpus" "${seeds[@]}" \
      >"$build/$name.log" 2>&1; then
    echo "FINDING in $name:"; tail -40 "$build/$name.log"; status=1
  fi
done
exit $status
