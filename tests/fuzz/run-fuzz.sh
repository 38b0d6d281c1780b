#!/usr/bin/env bash
# Fuzzes the stream decoder, the import rules, the list file reader, the
# pool import and the strip list file reader with libFuzzer (address and
# undefined-behaviour sanitizers on), each for the given seconds, and fails on
# any crash, sanitizer report or leak.
#
#   tests/fuzz/run-fuzz.sh [seconds]     default 20, or $FUZZ_SECONDS
#
# libFuzzer comes with clang: without clang++ the run is skipped (exit 0).
# The clang build goes to $FUZZ_BUILD_DIR (default build-fuzz/ at the root)
# and only the fuzz targets are built there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-20}}"

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
    echo "fuzz: skipped, clang++ is not installed"
    exit 0
fi

# clang without its sanitizer and fuzzer runtimes cannot build the target either.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    echo "fuzz: skipped, clang's fuzzer runtime is not installed"
    exit 0
fi

build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTRIPMONITOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_stream_decoder fuzz_import_rules fuzz_list_file fuzz_pool_import \
    fuzz_strip_list_file >"$build/fuzz-build.log" 2>&1 || {
    cat "$build/fuzz-build.log"
    echo "fuzz: the clang build failed"
    exit 1
}

# Seeds: a few well-formed arrivals (first byte 0: no cuts), so the fuzzer
# starts from real messages rather than finding every type byte itself.
corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
seed() { printf "$2" >"$corpus/seed-$1"; }
seed scoreboard '\x00\x02\x00\x6b\x4e\x0c\x09\x01\x02\x01\x05\x00'
seed touch '\x00\x03\x00\x65\x02\x00'
seed clock '\x00\x04\x00\x00\x00\x07\x02\x01\xfe\x01\x00'
seed listpath '\x00\x06\x00\x00\x03\x00\x00\x00C:\\'
seed restbreak '\x00\x07\x30\x33\x3a\x30\x30'
z4='\x00\x00\x00\x00' # an empty socket string
# Two cuts: five bytes delivered nested, then three; format 5, two bouts to go.
seed boutinfo '\x02\x85\x03''\x01\x00\x05\x02\x00''\x08\x00\x00\x00\\\\PC1\\sh''\x01\x00\x00\x00A'\
"$z4$z4$z4$z4$z4"'\x01\x00\x00\x00B'"$z4$z4$z4$z4$z4"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Crash inputs land in the build folder, not in the working tree.
cd "$build"
"$build/tests/fuzz/fuzz_stream_decoder" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
echo "fuzz_stream_decoder: ${seconds} s without a crash or sanitizer report"

# Seeds for the import rules: a column map line, then export lines with
# quoted names, doubled quotes, inner commas and country values.
import_corpus="$build/fuzz-corpus-import"
mkdir -p "$import_corpus"
printf 'Last,First,Middle,Club,ClubAbrev,Country\n"Smith, John (Jack) Paul",,,"Club A, East",CA,USA\nO\x27neil,mary ann,,Club B,,FRA\n' \
    >"$import_corpus/seed-columns"
printf 'Country,Club,First,Last\r\nGreat Britain,"Thames ""Blades""",JEAN-LUC,de la o\r\n' >"$import_corpus/seed-crlf"
"$build/tests/fuzz/fuzz_import_rules" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$import_corpus"
echo "fuzz_import_rules: ${seconds} s without a crash or sanitizer report"

# Seeds for the list file reader: a list with a team tail, quoted commas and
# a value cut short by a quote.
list_corpus="$build/fuzz-corpus-list"
mkdir -p "$list_corpus"
{
    printf '"Smith"\r\n"John"\r\n"A"\r\n"J.Smith"\r\n"FRA"\r\n"france.bmp"\r\n"Club A, East"\r\n"CA"\r\n'
    for _ in $(seq 1 120); do printf '""\r\n'; done
    printf '"7"\r\n"1"\r\n'
} >"$list_corpus/seed-team"
{
    for _ in $(seq 1 127); do printf '" x ",'; done
    printf '"The "Blades"""\r\n2.5\r\n'
} >"$list_corpus/seed-quotes"
"$build/tests/fuzz/fuzz_list_file" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$list_corpus"
echo "fuzz_list_file: ${seconds} s without a crash or sanitizer report"

# Seeds for the pool import: two fencers with the element names it reads,
# CDATA, an ID outside a fencer and an internal entity.
pool_corpus="$build/fuzz-corpus-pool"
mkdir -p "$pool_corpus"
cat >"$pool_corpus/seed-pool" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE P [<!ENTITY club "Club A">]>
<P><Event><Name>Epee</Name><ID>E1</ID></Event><Pool><Fencers>
<Fencer><ID>101</ID><NumInPool>1</NumInPool><FirstName>John</FirstName><MiddleName/><LastName><![CDATA[O'Neil]]></LastName>
<CountryCode>FRA</CountryCode><Club><ID>7</ID><Name>&club;</Name></Club></Fencer>
<Fencer><NumInPool>1</NumInPool><FirstName>Jane</FirstName><LastName>Doe
Smith</LastName><Club><Name>Fencer</Name></Club></Fencer>
</Fencers></Pool></P>
XML
"$build/tests/fuzz/fuzz_pool_import" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$pool_corpus"
echo "fuzz_pool_import: ${seconds} s without a crash or sanitizer report"

# Seeds for the strip list file reader: a file with its 17 records, and one
# whose HasCompetitors is 0, so the fuzzer starts past the header and table.
strip_corpus="$build/fuzz-corpus-strip"
mkdir -p "$strip_corpus"
zeros() { head -c "$1" /dev/zero; }
str() { printf "\\x$(printf %02x "${#1}")\\x00%s" "$1"; } # strings under 256 bytes
strip_header() {
    zeros 8; str ''; str 'Pool 1'; zeros 28; str ''; zeros 2; str ''; zeros 4; str ''; str ''
    printf "$1"; zeros 10; str ''; str ''; str ''; str ''; zeros 78; str ''; str ''; zeros 12
    zeros 4100
}
{
    strip_header '\x01\x00'
    for _ in $(seq 0 16); do
        str Smith; str John; str ''; str J.Smith; str FRA; str france.bmp; str 'Club A'; str CA
        printf '\x00\x00\x00\x00'; str 101
    done
} >"$strip_corpus/seed-records"
strip_header '\x00\x00' >"$strip_corpus/seed-none"
"$build/tests/fuzz/fuzz_strip_list_file" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$strip_corpus"
echo "fuzz_strip_list_file: ${seconds} s without a crash or sanitizer report"
