#!/usr/bin/env bash
# Fuzzes the stream decoder, the import rules, the list file reader, the
# pool import and the strip list file reader with libFuzzer (address and
# undefined-behaviour sanitizers on), each for the given seconds, and fails on
# any crash, sanitizer report or leak.
#
#   tests/fuzz/run-fuzz.sh [seconds]     default 20, or $FUZZ_SECONDS
#
# Each target starts from its committed corpus (tests/fuzz/corpus/<target>/)
# and the inputs the build generates for it; what the fuzzer adds goes to a
# scratch folder in the build, never into the working tree. The normal build
# replays the same corpora in ctest (<target>_replay).
#
# libFuzzer comes with clang. Without clang++ or its fuzzer runtime the run
# is skipped (exit 0), except under CI ($STRIPMONITOR_CI set), where that is
# a failure. The clang build goes to $FUZZ_BUILD_DIR (default build-fuzz/ at
# the root) and only the fuzz targets are built there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-20}}"

# Each target and the longest input it is given: room for the shapes that
# matter to it (a socket string or strip list string at its longest, a list
# line of 64 KB, a pool file nested 100,000 deep; the 8 MB pool file of
# entities in attributes runs cut to its first megabyte, which still expands
# to far more text than the reader takes). The import rules stay at
# 16 KB: their harness checks the flattening of quoted fields against the
# rule as first written, which rescans its line once per field, and longer
# lines of many fields take seconds each under the sanitizers.
# An input counts as hung only after 60 s, far beyond what a busy machine
# makes of a slow one; inputs over 10 s are reported, not failed.
targets=(fuzz_stream_decoder fuzz_import_rules fuzz_list_file fuzz_pool_import fuzz_strip_list_file)
declare -A max_len=(
    [fuzz_stream_decoder]=81920
    [fuzz_import_rules]=16384
    [fuzz_list_file]=81920
    [fuzz_pool_import]=1048576
    [fuzz_strip_list_file]=81920
)

cannot_fuzz() {
    if [[ -n "${STRIPMONITOR_CI:-}" ]]; then
        echo "fuzz: FAILED, $1 (CI needs clang and libclang-rt-14-dev)" >&2
        exit 1
    fi
    echo "fuzz: skipped, $1"
    exit 0
}

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
    cannot_fuzz "clang++ is not installed"
fi

# clang without its sanitizer and fuzzer runtimes cannot build the targets either.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    cannot_fuzz "clang's fuzzer runtime is not installed"
fi

build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTRIPMONITOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1 || {
    cat "$build/fuzz-build.log"
    echo "fuzz: the clang build failed" >&2
    exit 1
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
corpus="$root/tests/fuzz/corpus"
generated="$build/tests/fuzz/corpus-generated"
for target in "${targets[@]}"; do
    scratch="$build/fuzz-scratch/$target"
    rm -rf "$scratch"
    mkdir -p "$scratch" "$build/fuzz-artifacts"
    inputs=("$scratch" "$corpus/$target")
    [[ -d "$generated/$target" ]] && inputs+=("$generated/$target")
    log="$build/fuzz-artifacts/$target.log"
    # The full libFuzzer log stays in the build; the final stats are shown.
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=60 \
        -report_slow_units=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
        "${inputs[@]}" >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "fuzz: $target FAILED; its log and the input are in $build/fuzz-artifacts/" >&2
        exit 1
    fi
    grep -E '^(stat::|Done )' "$log" | sed "s/^/$target: /"
    echo "$target: ${seconds} s without a crash or sanitizer report" \
        "($(ls "$scratch" | wc -l) new inputs beside $(ls "$corpus/$target" | wc -l) committed)"
done
echo "fuzz: all ${#targets[@]} targets ran ${seconds} s each"
