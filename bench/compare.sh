#!/usr/bin/env bash
# Measures kox side by side with GNU fmt and cat on the same corpora and
# prints the ratios that kox's speed and memory goals are stated in.
#
#   bench/compare.sh [-r REPETITIONS] [BUILD_DIR]
#
# BUILD_DIR (default: build) is configured when it has no CMake cache; kox is
# (re)built in it, and the corpora are made in BUILD_DIR/bench-corpora by
# make-corpus.sh, or reused while the generator is unchanged. Every command
# runs REPETITIONS times (default 5), interleaved: one round runs each
# command once, in a fixed order, so a change in the machine's load touches
# all of them alike. A time is the median of the user+system CPU seconds of
# the runs, read from the shell's children times (millisecond resolution;
# they include /usr/bin/time's own millisecond); a peak is the median of the
# peak resident memory that /usr/bin/time reports. Output goes to a file,
# not to /dev/null, so that writing costs what it costs in a pipe.
#
# kox runs with KOXBODY=_a_A_0 (letters and digits are body characters, as
# users of prose set them; the goals are stated for it) and with KOXINIT,
# KOXPROTECT and KOXQUOTE unset. On the UTF-8 corpus the bytes 128 to 255
# are body characters as well, so that without u the bytes of letters in
# other scripts are body characters, as the letters themselves are by class
# under u, and the runs with and without u differ in u alone (without them,
# lines in Cyrillic that share words give prefixes and suffixes too wide
# for the width). Under u, listed bytes from 128 up count only for bytes
# that are not part of a character, and the corpus has none.
#
# A run that stops early at an error (with no body characters, words that
# the lines of a paragraph share can join its prefix and leave no room
# within the width) would make its time meaningless: every exit status is
# checked, and a run that ended in an error is shown with its message, and
# so is every ratio that uses it. All commands run with LC_ALL=C.
set -euo pipefail
export LC_ALL=C

die() {
  echo "compare: $*" >&2
  exit 1
}
usage() { die "usage: compare.sh [-r REPETITIONS] [BUILD_DIR]"; }

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
reps=5
while getopts r: opt; do
  case $opt in
    r) reps=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
[[ $reps =~ ^[1-9][0-9]*$ ]] || die "REPETITIONS must be a positive number"
build=${1:-$root/build}

for tool in cmake fmt cat awk md5sum; do
  command -v "$tool" >/dev/null || die "$tool not found"
done
[ -x /usr/bin/time ] || die "/usr/bin/time not found (Debian package time)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "building kox in $build" >&2
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; die "cannot configure $build"; }
fi
cmake --build "$build" --target kox -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; die "cannot build kox"; }
build=$(cd "$build" && pwd)
kox=$build/kox

corpora=$build/bench-corpora
names=(prose mail para-4 para-16 para-32 utf8)
corpora_current() {
  local line
  [ -f "$corpora/MANIFEST" ] || return 1
  line=$(head -n 1 "$corpora/MANIFEST")
  [ "$line" = "generator $(md5sum <"$here/make-corpus.sh" | cut -c1-32)" ] || return 1
  for n in "${names[@]}"; do
    [ "$(awk -v f="$n.txt" '$1 == f { print $2 }' "$corpora/MANIFEST")" = \
      "$(wc -c <"$corpora/$n.txt" 2>/dev/null || echo missing)" ] || return 1
  done
}
if corpora_current; then
  echo "reusing the corpora in $corpora" >&2
else
  echo "making the corpora in $corpora" >&2
  "$here/make-corpus.sh" "$corpora"
fi

export KOXBODY=_a_A_0
unset KOXINIT KOXPROTECT KOXQUOTE

# The runs, in the order each round makes them: a name to refer to it by, a
# label, the corpus, and the command, kept quoted for eval.
declare -A run
labels=() inputs=() commands=()
add() {
  run[$1]=${#labels[@]}
  labels+=("$2")
  inputs+=("$3")
  shift 3
  commands+=("$(printf '%q ' "$@")")
}
add cat cat prose cat
add fmt "fmt -w 72" prose fmt -w 72
add kox kox prose "$kox"
add fit "kox f" prose "$kox" f
add w200 "kox w200" prose "$kox" w200
add w200j "kox w200 j" prose "$kox" w200 j
add guess "kox g" prose "$kox" g
add prose_u "kox u" prose "$kox" u
add cat_mail cat mail cat
add fmt_mail "fmt -w 72 -p '>'" mail fmt -w 72 -p '>'
add quote "kox q" mail "$kox" q
add cat_para32 cat para-32 cat
add para4 kox para-4 "$kox"
add para16 kox para-16 "$kox"
add para32 kox para-32 "$kox"
add w9999 "kox w9999" para-4 "$kox" w9999
high_bytes=$(for ((b = 128; b < 256; b++)); do printf '_x%02X' "$b"; done)
add cat_utf8 cat utf8 cat
add utf8 kox utf8 env "KOXBODY=_a_A_0$high_bytes" "$kox"
add utf8_u "kox u" utf8 env "KOXBODY=_a_A_0$high_bytes" "$kox" u

# Runs command I once: appends "I seconds peak_kb status" to the results and
# keeps the first error message of each command. The seconds come from the
# shell's own `times`, which must run in this shell, not in a subshell, to
# see its children. The status is /usr/bin/time's: the command's, or 128 +
# N when signal N ended it.
measure() {
  local i=$1 peak status=0
  times >"$work/before"
  eval "/usr/bin/time -q -f %M -o \"\$work/time\" ${commands[i]}" \
    <"$corpora/${inputs[i]}.txt" >"$work/out" 2>"$work/err" || status=$?
  times >"$work/after"
  peak=$(tail -n 1 "$work/time")
  awk -v i="$i" -v peak="$peak" -v status="$status" '
    function seconds(line,   f, p, k, t) {
      split(line, f, " ")
      for (k = 1; k <= 2; k++) { split(f[k], p, /[ms]/); t += p[1] * 60 + p[2] }
      return t
    }
    FNR == 2 { t[++n] = seconds($0) }
    END { printf "%d %.3f %d %d\n", i, t[2] - t[1], peak, status }' \
    "$work/before" "$work/after" >>"$work/results"
  if [ "$status" != 0 ] && [ ! -f "$work/message.$i" ]; then
    { grep -a -A 1 '^kox error:$' "$work/out" | tail -n 1 || true; head -n 1 "$work/err"; } |
      head -n 1 >"$work/message.$i"
  fi
}

load_before=$(uptime)
for ((r = 1; r <= reps; r++)); do
  echo "round $r of $reps" >&2
  for i in "${!labels[@]}"; do measure "$i"; done
done
load_after=$(uptime)

# Per command: the median seconds, the least and the most (the median sorts
# the array in place), the median peak and the last non-zero status.
seconds=() low=() high=() peak=() failed=()
for i in "${!labels[@]}"; do
  read -r 'seconds[i]' 'low[i]' 'high[i]' 'peak[i]' 'failed[i]' < <(awk -v i="$i" '
    function median(v, n,   j, k, t) {
      for (j = 2; j <= n; j++) for (k = j; k > 1 && v[k - 1] > v[k]; k--) {
        t = v[k]; v[k] = v[k - 1]; v[k - 1] = t
      }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 == i { ++n; s[n] = $2; m[n] = $3; if ($4 != 0) bad = $4 }
    END {
      ms = median(s, n)
      printf "%.3f %.3f %.3f %d %d\n", ms, s[1], s[n], median(m, n), bad
    }' "$work/results")
done

size_of() { awk -v f="$1.txt" '$1 == f { print $2 }' "$corpora/MANIFEST"; }

echo "kox against GNU fmt and cat: user+system CPU seconds and peak resident memory,"
echo "medians of $reps interleaved runs; KOXBODY=_a_A_0, LC_ALL=C"
# The compiler flags kox was built with, as the Makefile generator records
# them; else the build type in the cache.
flags=$(sed -n 's/^CXX_FLAGS = //p' "$build/CMakeFiles/koxlib.dir/flags.make" 2>/dev/null || true)
[ -n "$flags" ] || flags="build type $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build/CMakeCache.txt")"
echo "kox: $("$kox" version | head -n 1), commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)$(
  git -C "$root" diff --quiet HEAD 2>/dev/null || echo ' (with changes)'); $flags"
echo "fmt: $(fmt --version | head -n 1); Debian $(cat /etc/debian_version 2>/dev/null || echo unknown); $(nproc) cores, $(
  awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "load before:$load_before"
echo "load after: $load_after"
echo
echo "corpus        bytes      md5"
for n in "${names[@]}"; do
  awk -v f="$n.txt" '$1 == f { printf "%-12s %9d  %s\n", f, $2, substr($3, 1, 12) }' "$corpora/MANIFEST"
done
echo
printf '%-18s %-12s %8s %17s %8s %9s  %s\n' command corpus "CPU s" "(min - max)" "MB/s" "peak KB" status
for i in "${!labels[@]}"; do
  outcome=ok
  if [ "${failed[i]}" != 0 ]; then
    outcome="exit ${failed[i]}: $(cat "$work/message.$i" 2>/dev/null)"
  fi
  printf '%-18s %-12s %8.3f %8.3f - %6.3f %8.1f %9d  %s\n' "${labels[i]}" "${inputs[i]}.txt" \
    "${seconds[i]}" "${low[i]}" "${high[i]}" \
    "$(awk -v b="$(size_of "${inputs[i]}")" -v s="${seconds[i]}" 'BEGIN { print (s > 0 ? b / 1048576 / s : 0) }')" \
    "${peak[i]}" "$outcome"
done

# One line of the goal table: text, the measured ratio, the goal (the
# ratio's upper bound, or - for none), a note, and the runs it depends on.
ratio_line() {
  local text=$1 value=$2 goal=$3 note=$4 verdict name
  shift 4
  if [ "$goal" = - ]; then
    verdict=""
  else
    verdict=$(awk -v v="$value" -v g="$goal" 'BEGIN { print (v <= g ? "met" : "not met") }')
  fi
  for name in "$@"; do
    local i=${run[$name]}
    if [ "${failed[i]}" != 0 ]; then
      verdict="meaningless: ${labels[i]} on ${inputs[i]}.txt ended in an error"
    fi
  done
  if [ "$goal" = - ]; then goal=""; else goal="<= $goal"; fi
  printf '%-50s %8.2f  %-7s %-7s %s\n' "$text" "$value" "$goal" "$note" "$verdict"
}
# The ratio of the named runs' medians (seconds, or peaks under -m).
ratio() {
  local of=seconds
  if [ "$1" = -m ]; then of=peak; shift; fi
  local a="${of}[${run[$1]}]" b="${of}[${run[$2]}]"
  awk -v a="${!a}" -v b="${!b}" 'BEGIN { print (b > 0 ? a / b : 0) }'
}

echo
echo "cat, the floor of reading and writing: ${seconds[run[cat]]} s on prose.txt," \
  "${seconds[run[cat_mail]]} s on mail.txt, ${seconds[run[cat_para32]]} s on para-32.txt," \
  "${seconds[run[cat_utf8]]} s on utf8.txt"
echo
printf '%-50s %8s  %-15s %s\n' ratio measured goal verdict
ratio_line "50 MB corpus: kox defaults / fmt -w 72" "$(ratio kox fmt)" 0.5 "" kox fmt
ratio_line "50 MB corpus: kox f / kox defaults" "$(ratio fit kox)" 2 "" fit kox
ratio_line "50 MB corpus: kox w200 j / kox w200" "$(ratio w200j w200)" 1.5 keep w200j w200
ratio_line "50 MB corpus: kox g / kox defaults" "$(ratio guess kox)" 1.2 keep guess kox
ratio_line "50 MB corpus: kox u / kox defaults" "$(ratio prose_u kox)" 1.2 "" prose_u kox
ratio_line "UTF-8 corpus: kox u / kox" "$(ratio utf8_u utf8)" 2 "" utf8_u utf8
ratio_line "20 MB mail: kox q / fmt -w 72 -p '>'" "$(ratio quote fmt_mail)" 0.5 "" quote fmt_mail
ratio_line "one paragraph: 32 MB time / 4 MB time" "$(ratio para32 para4)" 8.8 linear para32 para4
ratio_line "one 32 MB paragraph: peak memory / input size" \
  "$(awk -v k="${peak[run[para32]]}" -v b="$(size_of para-32)" 'BEGIN { print k * 1024 / b }')" 6 "" para32
ratio_line "one 4 MB paragraph: kox w9999 / kox (w72)" "$(ratio w9999 para4)" 1.5 "" w9999 para4
ratio_line "50 MB corpus: kox peak memory in MB (not a ratio)" \
  "$(awk -v k="${peak[run[kox]]}" 'BEGIN { print k / 1024 }')" 8 keep kox
ratio_line "50 MB corpus: peak memory, kox / fmt -w 72" "$(ratio -m kox fmt)" - \
  "(fmt: $(awk -v k="${peak[run[fmt]]}" 'BEGIN { printf "%.1f MB", k / 1024 }'))" kox fmt
