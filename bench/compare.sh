#!/usr/bin/env bash
# Measures kox side by side with GNU fmt and cat on the same corpora and
# prints the ratios that kox's speed and memory goals are stated in.
#
#   bench/compare.sh [-r REPETITIONS] [-s MB] [-i MB] [BUILD_DIR]
#
# BUILD_DIR (default: build) is configured when it has no CMake cache; kox is
# (re)built in it, and the corpora are made in BUILD_DIR/bench-corpora by
# make-corpus.sh, or reused while the generator is unchanged. There are two
# sets of them, made alike from different texts: the base set (prose.txt,
# mail.txt, para-N.txt, utf8.txt) and the long set (long-*.txt: longer
# words, longer sections with more lines, mail quoted up to five levels
# deep). Every ratio is given once for each set, and the rows of both sets
# stand together. Beside them: the source files source-c.txt and
# source-py.txt (1 MB each, C headers and Python modules) for x, and
# start-up on a paragraph of three lines.
#
# Every command runs REPETITIONS times (default 5), interleaved: one round
# runs each command once, in a fixed order, so a change in the machine's
# load touches all of them alike. A time is the user+system CPU seconds of
# the command's processes, read from the shell's children times
# (millisecond resolution; a run on a corpus includes /usr/bin/time's own
# millisecond); a peak is the peak resident memory that /usr/bin/time
# reports. The table of commands gives medians; a ratio is the median of
# the ratios of its two commands within each round, so that runs made
# close together are compared, and its verdict says by how much it is
# under or over its goal. Output goes to a file, not to /dev/null, so
# that writing costs what it costs in a pipe.
#
# Short runs are repeated within a measurement, without /usr/bin/time (no
# peak is taken): each source file 10 times in a row; and start-up is
# 1,000 runs of kox, fmt -w 72 and cat each on a paragraph of three lines
# (the first lines of para-4.txt) per round, made as 10 blocks of 100 runs
# of each command in turn (kox, fmt, cat, kox, ...), so that a change in
# the machine's load touches the three alike; the time is the CPU time of
# the 1,000 processes, start-up and exit included.
#
# Rows for switches that kox does not have yet (m and k, x) are measured
# only when kox takes their option words: each kox command is tried once
# on empty input first, and one that kox rejects with "Bad argument" is
# shown as "not available", as is every ratio that uses it.
#
# Instruction counts: where `perf stat -e instructions:u` counts here, each
# command runs once more under it on the same input (of a command of
# several runs, one run). -i MB counts them instead under valgrind
# (cachegrind, no cache simulation) on the first MB megabytes of each
# input, which takes minutes.
# Instruction ratios stand beside the time ratios, except where the two
# inputs differ in size.
#
# -s MB cuts every input to its first MB megabytes (at the end of a section,
# or of a line for a single paragraph or a source file), for a quick check
# that the script runs; the verdict of a row with a cut input then says
# "sample", since the goals are stated for the whole corpora.
#
# kox runs with KOXBODY=_a_A_0 (letters and digits are body characters, as
# users of prose set them; the goals are stated for it) and with KOXINIT,
# KOXPROTECT and KOXQUOTE unset. On the UTF-8 corpora the bytes 128 to 255
# are body characters as well, so that without u the bytes of letters in
# other scripts are body characters, as the letters themselves are by class
# under u, and the runs with and without u differ in u alone (without them,
# lines in Cyrillic that share words give prefixes and suffixes too wide
# for the width). Under u, listed bytes from 128 up count only for bytes
# that are not part of a character, and the corpora have none.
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
usage() { die "usage: compare.sh [-r REPETITIONS] [-s MB] [-i MB] [BUILD_DIR]"; }

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
reps=5 sample_mb="" count_mb=""
while getopts r:s:i: opt; do
  case $opt in
    r) reps=$OPTARG ;;
    s) sample_mb=$OPTARG ;;
    i) count_mb=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
[[ $reps =~ ^[1-9][0-9]*$ ]] || die "REPETITIONS must be a positive number"
[[ $sample_mb =~ ^([1-9][0-9]*)?$ ]] || die "the sample size must be a positive number of megabytes"
[[ $count_mb =~ ^([1-9][0-9]*)?$ ]] || die "the size to count instructions on must be a positive number of megabytes"
build=${1:-$root/build}

for tool in cmake fmt cat awk md5sum; do
  command -v "$tool" >/dev/null || die "$tool not found"
done
[ -x /usr/bin/time ] || die "/usr/bin/time not found (Debian package time)"
if [ -n "$count_mb" ]; then
  command -v valgrind >/dev/null || die "valgrind not found: -i counts instructions with it"
fi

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
names=(prose mail para-4 para-16 para-32 utf8
  long-prose long-mail long-para-4 long-para-16 long-para-32 long-utf8 source-c source-py)
corpora_current() {
  local line
  [ -f "$corpora/MANIFEST" ] && [ -f "$corpora/STATISTICS" ] || return 1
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

# Prints the first LIMIT bytes of FILE and on to the end of the section
# (the next blank line), or with a third argument 1 to the end of the line.
cut_to() {
  awk -v limit="$2" -v whole_lines="${3:-0}" '
    { print; total += length($0) + 1 }
    total >= limit && (whole_lines || $0 ~ /^[ \t\r\f\v]*$/) { exit }' "$1"
}
# A single paragraph or a source file is cut at a line's end.
cut_at_lines() { [[ $1 == *para-* || $1 == source-* ]] && echo 1 || echo 0; }

# The inputs the runs read: the corpora, or under -s their samples; and
# the paragraph of three lines for start-up.
inputs_dir=$corpora
if [ -n "$sample_mb" ]; then
  inputs_dir=$work/sample
  mkdir "$inputs_dir"
  for n in "${names[@]}"; do
    cut_to "$corpora/$n.txt" $((sample_mb * 1048576)) "$(cut_at_lines "$n")" >"$inputs_dir/$n.txt"
  done
fi
head -n 3 "$corpora/para-4.txt" >"$work/three-lines.txt"
size_of() {
  if [ "$1" = three-lines ]; then wc -c <"$work/three-lines.txt"; else wc -c <"$inputs_dir/$1.txt"; fi
}
# Whether the input NAME is a sample cut shorter than its corpus.
is_sample() {
  [ "$1" != three-lines ] && [ "$(size_of "$1")" != "$(awk -v f="$1.txt" '$1 == f { print $2 }' "$corpora/MANIFEST")" ]
}
path_of() {
  if [ "$1" = three-lines ]; then echo "$work/three-lines.txt"; else echo "$inputs_dir/$1.txt"; fi
}

export KOXBODY=_a_A_0
unset KOXINIT KOXPROTECT KOXQUOTE
high_bytes=$(for ((b = 128; b < 256; b++)); do printf '_x%02X' "$b"; done)

# The runs, in the order each round makes them: a name to refer to it by, a
# label, the input, environment assignments (NAME=value words before the
# command) and the command, kept quoted for eval. With -n RUNS BLOCKS first,
# one measurement is RUNS runs in a row, and a round makes BLOCKS
# measurements, interleaved with the other runs that have blocks.
declare -A run
labels=() inputs=() envs=() commands=() runs=() blocks=()
add() {
  local n=1 b=1 assignments=""
  if [ "$1" = -n ]; then n=$2 b=$3; shift 3; fi
  run[$1]=${#labels[@]}
  labels+=("$2")
  inputs+=("$3")
  shift 3
  while [[ $1 =~ ^[A-Z_]+= ]]; do
    assignments+="${1%%=*}=$(printf '%q' "${1#*=}") "
    shift
  done
  envs+=("$assignments")
  commands+=("$(printf '%q ' "$@")")
  runs+=("$n")
  blocks+=("$b")
}
# The corpus sets: the name of each set and the prefix of its files.
sets=(base long)
declare -A prefix=([base]="" [long]="long-")
for set in "${sets[@]}"; do
  p=${prefix[$set]}
  add "$set.cat" cat "${p}prose" cat
  add "$set.fmt" "fmt -w 72" "${p}prose" fmt -w 72
  add "$set.kox" kox "${p}prose" "$kox"
  add "$set.fit" "kox f" "${p}prose" "$kox" f
  add "$set.w200" "kox w200" "${p}prose" "$kox" w200
  add "$set.w200j" "kox w200 j" "${p}prose" "$kox" w200 j
  add "$set.guess" "kox g" "${p}prose" "$kox" g
  add "$set.prose_u" "kox u" "${p}prose" "$kox" u
  add "$set.structure" "kox m k" "${p}prose" "$kox" m k
  add "$set.cat_mail" cat "${p}mail" cat
  add "$set.fmt_mail" "fmt -w 72 -p '>'" "${p}mail" fmt -w 72 -p '>'
  add "$set.quote" "kox q" "${p}mail" "$kox" q
  add "$set.cat_para32" cat "${p}para-32" cat
  add "$set.para4" kox "${p}para-4" "$kox"
  add "$set.para16" kox "${p}para-16" "$kox"
  add "$set.para32" kox "${p}para-32" "$kox"
  add "$set.w9999" "kox w9999" "${p}para-4" "$kox" w9999
  add "$set.cat_utf8" cat "${p}utf8" cat
  add "$set.utf8" kox "${p}utf8" "KOXBODY=_a_A_0$high_bytes" "$kox"
  add "$set.utf8_u" "kox u" "${p}utf8" "KOXBODY=_a_A_0$high_bytes" "$kox" u
done
for language in c py; do
  add -n 10 1 "$language.kox" "kox, 10 runs" "source-$language" "$kox"
  add -n 10 1 "$language.source" "kox x, 10 runs" "source-$language" "$kox" x
done
add -n 100 10 start.kox "kox, 1000 runs" three-lines "$kox"
add -n 100 10 start.fmt "fmt -w 72, 1000 runs" three-lines fmt -w 72
add -n 100 10 start.cat "cat, 1000 runs" three-lines cat

# Each kox command once on empty input: one whose option words kox rejects
# is not available, and is not run.
unavailable=()
for i in "${!labels[@]}"; do
  unavailable[i]=""
  [[ ${commands[i]} == *kox* ]] || continue
  eval "${envs[i]} ${commands[i]}" </dev/null >"$work/out" 2>"$work/err" && continue
  unavailable[i]=$(cat "$work/out" "$work/err" | grep -a -m 1 -o 'Bad argument: .*' || true)
done

# Runs command I once in round R: RUNS times in a row, under /usr/bin/time
# when RUNS is 1; appends "I R seconds peak_kb status" to the results and
# keeps the first error message of each command. The seconds come from the
# shell's own `times`, which must run in this shell, not in a subshell, to
# see its children. The status is /usr/bin/time's or the shell's: the
# command's, or 128 + N when signal N ended it.
measure() {
  local i=$1 r=$2 peak=0 status=0 input k
  input=$(path_of "${inputs[i]}")
  times >"$work/before"
  if [ "${runs[i]}" = 1 ]; then
    eval "${envs[i]} /usr/bin/time -q -f %M -o \"\$work/time\" ${commands[i]}" \
      <"$input" >"$work/out" 2>"$work/err" || status=$?
  else
    for ((k = 0; k < runs[i]; k++)); do
      eval "${envs[i]} ${commands[i]}" <"$input" >"$work/out" 2>"$work/err" || { status=$? && break; }
    done
  fi
  times >"$work/after"
  if [ "${runs[i]}" = 1 ]; then peak=$(tail -n 1 "$work/time"); fi
  awk -v i="$i" -v r="$r" -v peak="$peak" -v status="$status" '
    function seconds(line,   f, p, k, t) {
      split(line, f, " ")
      for (k = 1; k <= 2; k++) { split(f[k], p, /[ms]/); t += p[1] * 60 + p[2] }
      return t
    }
    FNR == 2 { t[++n] = seconds($0) }
    END { printf "%d %d %.3f %d %d\n", i, r, t[2] - t[1], peak, status }' \
    "$work/before" "$work/after" >>"$work/results"
  if [ "$status" != 0 ] && [ ! -f "$work/message.$i" ]; then
    { grep -a -A 1 '^kox error:$' "$work/out" | tail -n 1 || true; head -n 1 "$work/err"; } |
      head -n 1 >"$work/message.$i"
  fi
}

load_before=$(uptime)
most_blocks=1
for i in "${!labels[@]}"; do
  if [ "${blocks[i]}" -gt "$most_blocks" ]; then most_blocks=${blocks[i]}; fi
done
: >"$work/results"
for ((r = 1; r <= reps; r++)); do
  echo "round $r of $reps" >&2
  for i in "${!labels[@]}"; do
    if [ -z "${unavailable[i]}" ] && [ "${blocks[i]}" = 1 ]; then measure "$i" "$r"; fi
  done
  for ((b = 1; b <= most_blocks; b++)); do
    for i in "${!labels[@]}"; do
      if [ -z "${unavailable[i]}" ] && [ "${blocks[i]}" -gt 1 ] && [ "${blocks[i]}" -ge "$b" ]; then
        measure "$i" "$r"
      fi
    done
  done
done
load_after=$(uptime)

# Per command and round: the seconds of its measurements added up, the
# largest peak and the last non-zero status.
awk '
  { key = $1 " " $2; if (!(key in s)) order[++n] = key; s[key] += $3; if ($4 > m[key]) m[key] = $4; if ($5 != 0) bad[key] = $5 }
  END { for (k = 1; k <= n; k++) printf "%s %.3f %d %d\n", order[k], s[order[k]], m[order[k]], bad[order[k]] + 0 }' \
  "$work/results" >"$work/rounds"

# Per command: the median seconds, the least and the most (the median sorts
# the array in place), the median peak and the last non-zero status.
seconds=() low=() high=() peak=() failed=()
for i in "${!labels[@]}"; do
  seconds[i]=0 low[i]=0 high[i]=0 peak[i]=0 failed[i]=0
  [ -z "${unavailable[i]}" ] || continue
  read -r 'seconds[i]' 'low[i]' 'high[i]' 'peak[i]' 'failed[i]' < <(awk -v i="$i" '
    function median(v, n,   j, k, t) {
      for (j = 2; j <= n; j++) for (k = j; k > 1 && v[k - 1] > v[k]; k--) {
        t = v[k]; v[k] = v[k - 1]; v[k - 1] = t
      }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 == i { ++n; s[n] = $3; m[n] = $4; if ($5 != 0) bad = $5 }
    END {
      ms = median(s, n)
      printf "%.3f %.3f %.3f %d %d\n", ms, s[1], s[n], median(m, n), bad
    }' "$work/rounds")
done

# Instruction counts, one run of each command that ran without an error:
# under perf on its input, or under valgrind on its first -i megabytes.
counter=none
if [ -n "$count_mb" ]; then
  counter=valgrind
elif command -v perf >/dev/null &&
  perf stat -x, -e instructions:u -o "$work/perf" -- true 2>/dev/null &&
  awk -F, '$3 ~ /^instructions/ && $1 ~ /^[0-9]+$/ { found = 1 } END { exit !found }' "$work/perf"; then
  counter=perf
fi
instructions=()
for i in "${!labels[@]}"; do
  instructions[i]=""
  if [ "$counter" = none ] || [ -n "${unavailable[i]}" ] || [ "${failed[i]}" != 0 ]; then continue; fi
  input=$(path_of "${inputs[i]}")
  if [ "$counter" = valgrind ]; then
    echo "counting the instructions of ${labels[i]} on ${inputs[i]}.txt" >&2
    cut_to "$input" $((count_mb * 1048576)) "$(cut_at_lines "${inputs[i]}")" >"$work/count-input"
    eval "${envs[i]} valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null" \
      "--log-file=\"\$work/valgrind\" ${commands[i]}" <"$work/count-input" >"$work/out" 2>"$work/err" || continue
    instructions[i]=$(awk '/ I +refs:/ { gsub(/,/, "", $NF); print $NF }' "$work/valgrind")
  else
    eval "${envs[i]} perf stat -x, -e instructions:u -o \"\$work/perf\" -- ${commands[i]}" \
      <"$input" >"$work/out" 2>"$work/err" || continue
    instructions[i]=$(awk -F, '$3 ~ /^instructions/ && $1 ~ /^[0-9]+$/ { print $1 }' "$work/perf")
  fi
done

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
case $counter in
  perf) echo "instructions: perf stat -e instructions:u, one run of each command on its input" ;;
  valgrind) echo "instructions: valgrind --tool=cachegrind, one run of each command on the first $count_mb MB of its input" ;;
  *) echo "instructions: not counted (perf cannot count them here; -i MB counts them under valgrind)" ;;
esac
if [ "$counter" != none ]; then echo "(for a command of several runs, the instructions of one run)"; fi
if [ -n "$sample_mb" ]; then
  echo "SAMPLES: every input is cut to its first $sample_mb MB; no verdict is given on a sample"
fi
echo
echo "corpus                bytes  md5           word B  section B  lines/section"
for n in "${names[@]}"; do
  awk -v f="$n.txt" -v bytes="$(size_of "$n")" '
    FILENAME == ARGV[1] && $1 == f { md5 = substr($3, 1, 12) }
    FILENAME == ARGV[2] && $1 == f { stats = sprintf("%6.2f  %9.1f  %13.2f", $2, $3, $4) }
    END { printf "%-17s %9d  %s  %s\n", f, bytes, md5, stats }' "$corpora/MANIFEST" "$corpora/STATISTICS"
done
if [ -n "$sample_mb" ]; then echo "(checksums and statistics are of the whole files)"; fi
echo
printf '%-22s %-17s %8s %17s %8s %9s %15s  %s\n' command input "CPU s" "(min - max)" "MB/s" "peak KB" instructions status
for i in "${!labels[@]}"; do
  outcome=ok
  if [ -n "${unavailable[i]}" ]; then
    outcome="not available (${unavailable[i]})"
  elif [ "${failed[i]}" != 0 ]; then
    outcome="exit ${failed[i]}: $(cat "$work/message.$i" 2>/dev/null)"
  fi
  input="${inputs[i]}.txt"
  if [ -n "${unavailable[i]}" ]; then
    printf '%-22s %-17s %8s %17s %8s %9s %15s  %s\n' "${labels[i]}" "$input" - - - - - "$outcome"
    continue
  fi
  printf '%-22s %-17s %8.3f %8.3f - %6.3f %8s %9s %15s  %s\n' "${labels[i]}" "$input" \
    "${seconds[i]}" "${low[i]}" "${high[i]}" \
    "$(awk -v b="$(size_of "${inputs[i]}")" -v n="${runs[i]}" -v blocks="${blocks[i]}" -v s="${seconds[i]}" \
      'BEGIN { if (s > 0 && b * n * blocks >= 1048576) printf "%.1f", b * n * blocks / 1048576 / s; else printf "-" }')" \
    "$([ "${runs[i]}" = 1 ] && echo "${peak[i]}" || echo -)" "${instructions[i]:--}" "$outcome"
done

# The median over the rounds of the ratio of the named runs' seconds (or
# peaks under -m) within each round.
ratio() {
  local column=3
  if [ "$1" = -m ]; then column=4; shift; fi
  awk -v a="${run[$1]}" -v b="${run[$2]}" -v c="$column" '
    function median(v, n,   j, k, t) {
      for (j = 2; j <= n; j++) for (k = j; k > 1 && v[k - 1] > v[k]; k--) {
        t = v[k]; v[k] = v[k - 1]; v[k - 1] = t
      }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 == a { x[$2] = $c }
    $1 == b { y[$2] = $c }
    END {
      for (r in x) if ((r in y) && y[r] > 0) v[++n] = x[r] / y[r]
      print n ? median(v, n) : 0
    }' "$work/rounds"
}
# The ratio of the named runs' instruction counts, or nothing.
instruction_ratio() {
  local a=${instructions[run[$1]]} b=${instructions[run[$2]]}
  [ -n "$a" ] && [ -n "$b" ] || return 0
  awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b }'
}
# One line of the goal table: text, the corpus set, the measured value,
# the instruction ratio (or nothing), the goal (the value's upper bound,
# or - for none), a note, and the runs it depends on.
row() {
  local text=$1 set=$2 value=$3 counted=$4 goal=$5 note=$6 verdict name i shown
  shift 6
  verdict=""
  if [ "$goal" != - ]; then
    verdict=$(awk -v v="$value" -v g="$goal" 'BEGIN {
      if (v <= g) printf "met, %.0f%% under", (g - v) / g * 100
      else printf "not met, %.0f%% over", (v - g) / g * 100
    }')
  fi
  shown=$(printf '%.2f' "$value")
  for name in "$@"; do
    i=${run[$name]}
    if [ "$goal" != - ] && is_sample "${inputs[i]}"; then verdict=sample; fi
    if [ -n "${unavailable[i]}" ]; then
      verdict="not available: ${labels[i]} (${unavailable[i]})"
      shown=- counted=""
      break
    fi
    if [ "${failed[i]}" != 0 ]; then
      verdict="meaningless: ${labels[i]} on ${inputs[i]}.txt ended in an error"
    fi
  done
  if [ "$goal" = - ]; then goal=""; else goal="<= $goal"; fi
  printf '%-48s %-5s %8s %7s  %-7s %-7s %s\n' "$text" "$set" "$shown" "${counted:--}" "$goal" "$note" "$verdict"
}

echo
for set in "${sets[@]}"; do
  p=${prefix[$set]}
  echo "cat, the floor of reading and writing ($set): ${seconds[run[$set.cat]]} s on ${p}prose.txt," \
    "${seconds[run[$set.cat_mail]]} s on ${p}mail.txt, ${seconds[run[$set.cat_para32]]} s on ${p}para-32.txt," \
    "${seconds[run[$set.cat_utf8]]} s on ${p}utf8.txt"
done
echo
printf '%-48s %-5s %8s %7s  %-15s %s\n' ratio set measured instr goal verdict
# Each row of the goals, once for each set: text, goal, note, the two runs
# whose time ratio it is.
time_rows=(
  "prose: kox defaults / fmt -w 72|0.5||kox|fmt"
  "prose: kox f / kox defaults|2||fit|kox"
  "prose: kox w200 j / kox w200|1.5|keep|w200j|w200"
  "prose: kox g / kox defaults|1.2|keep|guess|kox"
  "prose: kox u / kox defaults|1.2||prose_u|kox"
  "prose: kox m k / kox defaults|1.25||structure|kox"
  "UTF-8: kox u / kox|2||utf8_u|utf8"
  "mail: kox q / fmt -w 72 -p '>'|0.5||quote|fmt_mail"
)
for line in "${time_rows[@]}"; do
  IFS='|' read -r text goal note a b <<<"$line"
  for set in "${sets[@]}"; do
    row "$text" "$set" "$(ratio "$set.$a" "$set.$b")" "$(instruction_ratio "$set.$a" "$set.$b")" \
      "$goal" "$note" "$set.$a" "$set.$b"
  done
done
for set in "${sets[@]}"; do
  row "one paragraph: 32 MB time / 4 MB time" "$set" "$(ratio "$set.para32" "$set.para4")" "" 8.8 linear \
    "$set.para32" "$set.para4"
done
for set in "${sets[@]}"; do
  row "one 32 MB paragraph: peak memory / input size" "$set" \
    "$(awk -v k="${peak[run[$set.para32]]}" -v b="$(size_of "${prefix[$set]}para-32")" 'BEGIN { print k * 1024 / b }')" \
    "" 6 "" "$set.para32"
done
for set in "${sets[@]}"; do
  row "one 4 MB paragraph: kox w9999 / kox (w72)" "$set" "$(ratio "$set.w9999" "$set.para4")" \
    "$(instruction_ratio "$set.w9999" "$set.para4")" 1.5 "" "$set.w9999" "$set.para4"
done
for set in "${sets[@]}"; do
  row "prose: kox peak memory in MB (not a ratio)" "$set" \
    "$(awk -v k="${peak[run[$set.kox]]}" 'BEGIN { print k / 1024 }')" "" 8 keep "$set.kox"
done
for set in "${sets[@]}"; do
  row "prose: peak memory, kox / fmt -w 72" "$set" "$(ratio -m "$set.kox" "$set.fmt")" "" - \
    "(fmt: $(awk -v k="${peak[run[$set.fmt]]}" 'BEGIN { printf "%.1f MB", k / 1024 }'))" "$set.kox" "$set.fmt"
done
for language in c py; do
  row "1 MB source file: kox x / kox defaults" "$language" "$(ratio "$language.source" "$language.kox")" \
    "$(instruction_ratio "$language.source" "$language.kox")" 1.5 "" "$language.source" "$language.kox"
done
row "start-up, 1000 runs: kox / fmt -w 72" "3 ln" "$(ratio start.kox start.fmt)" \
  "$(instruction_ratio start.kox start.fmt)" 1 "" start.kox start.fmt
row "start-up, 1000 runs: kox / cat" "3 ln" "$(ratio start.kox start.cat)" \
  "$(instruction_ratio start.kox start.cat)" - "" start.kox start.cat
