#!/usr/bin/env bash
# Checks scripts/sample-data: folder tree, CSV format (CR LF, headers, quoting),
# generated sounds, the "never touch an existing tree" rule and how the
# documents folder is found without an argument.
# Exits 0 when everything holds, 1 with a "FAIL:" line on the first problem.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="$root/scripts/sample-data"
py=/usr/bin/python3

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -x "$script" ] || fail "$script is missing or not executable"

docs="$tmp/Documents"
out="$("$script" "$docs" 2>&1)" || fail "first run exited non-zero: $out"
data="$docs/CorvData"
[[ "$out" == *"$data"* ]] || fail "first run did not say where the tree was created: $out"

for d in graphics/pix/Fencer_Images graphics/pix/Club_Logos graphics/flags sounds Lists; do
  [ -d "$data/$d" ] || fail "folder $d missing"
done
leftover="$(find "$docs" -maxdepth 1 -name '.CorvData.*')"
[ -z "$leftover" ] || fail "staging folder left behind: $leftover"

# Line ends: every line ends in CR LF, no bare LF, no stray CR, last line ended.
check_crlf() {
  "$py" - "$1" <<'EOF' || fail "$(basename "$1"): line ends are not all CR LF"
import sys
b = open(sys.argv[1], "rb").read()
ok = b.endswith(b"\r\n") and b.count(b"\n") == b.count(b"\r\n") == b.count(b"\r")
sys.exit(0 if ok else 1)
EOF
}

check_header() {
  local file="$1" header="$2"
  local expected got
  expected="$(printf '%s\r\n' "$header" | od -An -c)"
  got="$(head -c $((${#header} + 2)) "$file" | od -An -c)"
  [ "$got" = "$expected" ] || fail "$(basename "$file"): first line is not '$header' + CR LF"
}

for f in fencers.csv clubs.csv countries.csv; do
  [ -s "$data/$f" ] || fail "$f missing or empty"
  check_crlf "$data/$f"
done
check_header "$data/fencers.csv" 'Last Name,First Name,Middle Name,Club Name,Club Abrev,Country'
check_header "$data/clubs.csv" 'Club Name,Club Abrev'

# Field-level checks need real CSV parsing because country names may be quoted.
"$py" - "$data" <<'EOF' || fail "CSV contents (see message above)"
import csv, re, sys
from pathlib import Path

data = Path(sys.argv[1])

def rows(name):
    # The program reads these as 8-bit text; ASCII keeps them unambiguous.
    raw = (data / name).read_bytes()
    try:
        text = raw.decode("ascii")
    except UnicodeDecodeError:
        sys.exit(f"{name}: not plain ASCII")
    return list(csv.reader(text.splitlines()))

def bad(msg):
    sys.exit(msg)

countries = rows("countries.csv")
codes, names = set(), set()
for n, r in enumerate(countries, 1):
    if len(r) != 3:
        bad(f"countries.csv line {n}: {len(r)} fields, expected 3: {r}")
    code, name, flag = r
    if not re.fullmatch(r"[A-Z]{3}", code):
        bad(f"countries.csv line {n}: '{code}' is not a three-letter code (header line?)")
    if flag != code.lower() + ".bmp":
        bad(f"countries.csv line {n}: flag '{flag}' does not match code {code}")
    if code in codes:
        bad(f"countries.csv: code {code} appears twice")
    if not name or name != name.strip():
        bad(f"countries.csv line {n}: bad name '{name}'")
    codes.add(code)
    names.add(name)
by_code = {r[0]: r[1] for r in countries}
if by_code.get("FRA") != "France":
    bad("countries.csv: FRA,France missing")
for c in ("ITA", "USA", "HUN"):
    if c not in by_code:
        bad(f"countries.csv: {c} missing")
# Names with a comma must have been quoted on disk, or the parse above fails.
if not any("," in n for n in names):
    bad("countries.csv: no quoted name with a comma, the quoting path is untested")

# Fencer and club rows must refer to things the program can resolve.
clubs = rows("clubs.csv")[1:]
club_names = set()
for n, r in enumerate(clubs, 2):
    if len(r) != 2 or not r[0] or not re.fullmatch(r"[A-Z0-9]+", r[1]):
        bad(f"clubs.csv line {n}: bad row {r}")
    club_names.add(r[0])

fencers = rows("fencers.csv")[1:]
if len(fencers) < 10:
    bad(f"fencers.csv: only {len(fencers)} fencers")
for n, r in enumerate(fencers, 2):
    if len(r) != 6 or not r[0] or not r[1]:
        bad(f"fencers.csv line {n}: bad row {r}")
    if r[3] and r[3] not in club_names:
        bad(f"fencers.csv line {n}: club '{r[3]}' not in clubs.csv")
    if r[5] not in names:
        bad(f"fencers.csv line {n}: country '{r[5]}' not in countries.csv")
if not any(r[2] for r in fencers):
    bad("fencers.csv: no fencer with a middle name")
if not any(r[3] and not r[4] for r in fencers):
    bad("fencers.csv: no fencer with an empty club abbreviation")
if not any(" " in r[0] for r in fencers):
    bad("fencers.csv: no fencer with a multi-word last name")
EOF

sounds=(on_saber.wav buzz1.wav fence.wav halt.wav cash1.wav cash2.wav pop.wav
        voltage.wav bell1.wav Blip.wav off_saber.wav ding.wav)
for s in "${sounds[@]}"; do
  [ -f "$data/sounds/$s" ] || fail "sound $s missing"
done
"$py" -c '
import hashlib, sys, wave
seen = {}
for path in sys.argv[1:]:
    try:
        with wave.open(path, "rb") as w:
            ch, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
    except (wave.Error, EOFError) as e:
        sys.exit(f"{path}: not a valid RIFF/WAVE file: {e}")
    if ch != 1 or width != 2 or frames == 0:
        sys.exit(f"{path}: channels={ch} bytes/sample={width} frames={frames}")
    if not 0.2 <= frames / rate <= 0.8:
        sys.exit(f"{path}: length {frames / rate:.3f} s out of range")
    digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
    if digest in seen:
        sys.exit(f"{path}: identical to {seen[digest]}")
    seen[digest] = path
' "${sounds[@]/#/$data/sounds/}" || fail "sound files (see message above)"
[ ! -e "$data/sounds/sounds.kub" ] || fail "sounds.kub must not be written"

# A second run must leave an existing tree exactly as it is.
listing() {
  (cd "$docs" && find . -print0 | sort -z | xargs -0 stat -c '%n %s %Y %a' \
    && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
# A file the user added must survive too, not just the generated ones.
echo "user edit" >>"$data/Lists/keep.txt"
before="$(listing)"
out="$("$script" "$docs" 2>&1)" || fail "second run exited non-zero: $out"
after="$(listing)"
[ "$before" = "$after" ] || fail "second run changed the existing tree"
[[ "$out" == *exist* ]] || fail "second run did not say the tree exists: $out"

# Without an argument: no user-dirs entry means $HOME/Documents, like the program.
home="$tmp/home"
mkdir -p "$home"
out="$(env -u XDG_CONFIG_HOME HOME="$home" "$script" 2>&1)" || fail "run without argument failed: $out"
[ -f "$home/Documents/CorvData/countries.csv" ] || fail "without user-dirs the tree is not in \$HOME/Documents"

if command -v xdg-user-dir >/dev/null 2>&1; then
  home2="$tmp/home2"
  mkdir -p "$home2/.config"
  # shellcheck disable=SC2016 # the file holds a literal $HOME, as xdg-user-dirs writes it
  printf 'XDG_DOCUMENTS_DIR="$HOME/Papers"\n' >"$home2/.config/user-dirs.dirs"
  out="$(env -u XDG_CONFIG_HOME HOME="$home2" "$script" 2>&1)" || fail "run with user-dirs failed: $out"
  [ -f "$home2/Papers/CorvData/countries.csv" ] || fail "configured XDG documents folder was not used"
  [ ! -e "$home2/Documents" ] || fail "\$HOME/Documents created although user-dirs names another folder"
elif [ -n "${STRIPMONITOR_CI:-}" ]; then
  fail "xdg-user-dir is not installed (package xdg-user-dirs): the user-dirs case is needed under CI"
else
  echo "SKIP: the user-dirs case, xdg-user-dir is not installed (package xdg-user-dirs)"
fi

echo "PASS: sample-data"
