#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one briefly on its
# seeds in fuzz/corpus/<target>/. A target that does not build, or that crashes, hangs or
# trips a sanitizer on what it is fed, fails the script.
# KQ_FUZZ_SECONDS sets the time each target runs (default 10). The seed is fixed, so a failure
# found in CI comes back on the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build-fuzz"
seconds=${KQ_FUZZ_SECONDS:-10}

# Every fuzz_*.cpp is a target of the same name: a source left out of the build fails here.
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKQ_FUZZ=ON -DKQ_BENCH=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
    seeds="$root/fuzz/corpus/$target"
    if [ ! -d "$seeds" ]; then
        echo "fuzz.sh: $target has no seeds in fuzz/corpus/$target" >&2
        exit 1
    fi
    # New inputs go to a scratch folder, so the seeds in the repository stay as they are.
    mkdir "$work/$target"
    if ! "$dir/bin/$target" -seed=1 -max_total_time="$seconds" -timeout=20 \
        -artifact_prefix="$dir/$target-" "$work/$target" "$seeds" >"$work/$target.log" 2>&1; then
        tail -n 40 "$work/$target.log" >&2
        echo "fuzz.sh: $target failed; the input that did it is in $dir/ ($target-*)" >&2
        exit 1
    fi
    echo "fuzz.sh: $target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log" || echo done)"
done
