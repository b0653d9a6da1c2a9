#!/usr/bin/env bash
# Measures what starting kox costs: many runs on a 3-line paragraph, side
# by side with GNU fmt and cat on the same input, so that the process
# start-up (loading, dynamic linking, initialisers) dominates.
#
#   bench/startup.sh [-n RUNS] [-r ROUNDS] KOX [KOX ...]
#
# Each round runs every command RUNS times (default 1000) in a row, in a
# fixed order: cat, fmt, then each KOX given (several builds can be
# compared in one go), so a change in the machine's load touches all of
# them alike. A time is the user+system CPU seconds of a round's RUNS
# children, read from the shell's own `times` before and after (the forks
# of the loop are counted alike for every command); the table gives the
# median over ROUNDS rounds (default 5), the least and the most, and each
# median divided by fmt's. Output goes to a file, as in a pipe. kox runs
# with KOXINIT, KOXBODY, KOXPROTECT and KOXQUOTE unset, everything with
# LC_ALL=C; every exit status is checked once before the rounds.
#
# The last line is machine-readable for bench/compare.sh:
#   startup <median kox s> <median fmt s> <median cat s> <kox/fmt>
# for the first KOX given.
set -euo pipefail
export LC_ALL=C
unset KOXINIT KOXBODY KOXPROTECT KOXQUOTE

die() {
  echo "startup: $*" >&2
  exit 1
}
usage() { die "usage: startup.sh [-n RUNS] [-r ROUNDS] KOX [KOX ...]"; }

runs=1000 rounds=5
while getopts n:r: opt; do
  case $opt in
    n) runs=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
[[ $runs =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] || die "RUNS and ROUNDS must be positive numbers"
for tool in fmt cat awk; do
  command -v "$tool" >/dev/null || die "$tool not found"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'The quick brown fox jumps over\nthe lazy dog, and then it runs\naway into the woods.\n' >"$work/in"

labels=(cat fmt) commands=("$(command -v cat)" "$(command -v fmt)")
for kox in "$@"; do
  [ -x "$kox" ] || die "$kox is not an executable"
  labels+=("$kox")
  commands+=("$kox")
done
for i in "${!commands[@]}"; do
  "${commands[i]}" <"$work/in" >"$work/out" || die "${labels[i]} failed on the sample"
done

# The user+system seconds of this shell's children between the `times`
# written to the two files; `times` must run in this shell, not in a
# subshell, to see its children.
child_seconds() {
  awk 'FNR == 2 {
      split($0, f, " ")
      for (k = 1; k <= 2; k++) { split(f[k], p, /[ms]/); t[FILENAME] += p[1] * 60 + p[2] }
    }
    END { printf "%.3f\n", t[ARGV[2]] - t[ARGV[1]] }' "$1" "$2"
}

: >"$work/results"
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds" >&2
  for i in "${!commands[@]}"; do
    command=${commands[i]}
    times >"$work/before"
    for ((n = 0; n < runs; n++)); do "$command" <"$work/in" >"$work/out"; done
    times >"$work/after"
    echo "$i $(child_seconds "$work/before" "$work/after")" >>"$work/results"
  done
done

stats() {
  awk -v i="$1" '
    $1 == i { v[++n] = $2 }
    END {
      for (j = 2; j <= n; j++) for (k = j; k > 1 && v[k - 1] > v[k]; k--) {
        t = v[k]; v[k] = v[k - 1]; v[k - 1] = t
      }
      m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%.3f %.3f %.3f\n", m, v[1], v[n]
    }' "$work/results"
}

echo "start-up: $runs runs on a 3-line paragraph per round, user+system CPU seconds,"
echo "medians of $rounds interleaved rounds; LC_ALL=C; load$(uptime | sed "s/.*load average//")"
printf '%-40s %8s %17s %8s\n' command "CPU s" "(min - max)" "/ fmt"
read -r fmt_median _ _ < <(stats 1)
medians=()
for i in "${!commands[@]}"; do
  read -r median low high < <(stats "$i")
  medians+=("$median")
  printf '%-40s %8.3f %8.3f - %6.3f %8.2f\n' "${labels[i]}" "$median" "$low" "$high" \
    "$(awk -v a="$median" -v b="$fmt_median" 'BEGIN { print (b > 0 ? a / b : 0) }')"
done
echo "startup ${medians[2]} ${medians[1]} ${medians[0]} $(
  awk -v a="${medians[2]}" -v b="${medians[1]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
