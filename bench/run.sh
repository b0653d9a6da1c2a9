#!/usr/bin/env bash
# Measures kox's throughput and peak memory on the shared benchmark corpus.
#   bench/run.sh [BUILD_DIR] [SIZE_MB]
# Prints, per run: options, seconds, MB/s, peak resident KB, exit status
# (a run may end early at an error such as "Cannot justify.").
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
size=${2:-50}
make_corpus=${KOX_CORPUS_SCRIPT:-$here/../../shared/bench/make-corpus.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_corpus" "$size" > "$work/plain.txt"
"$make_corpus" --mail "$size" > "$work/mail.txt"

# Letters and digits as body characters, as users of prose and comments
# set them; with no body characters most of the corpus's sections would
# stop at a width error, since their shared words would join the prefix.
export KOXBODY=_a_A_0
unset KOXINIT KOXPROTECT KOXQUOTE

run() {
  local corpus=$1; shift
  local start end
  start=$(date +%s.%N)
  local status=0
  /usr/bin/time -f '%M' -o "$work/rss" "$build/kox" "$@" < "$work/$corpus" > "$work/out" || status=$?
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v mb="$size" -v rss="$(cat "$work/rss")" -v opts="$corpus $*" \
    -v st="$status" 'BEGIN { t = e - s; printf "%-28s %6.2f s %7.1f MB/s %8d KB  exit %d\n", opts, t, mb / t, rss, st }'
}

run plain.txt
run plain.txt w200 j
run plain.txt w60 f g
run mail.txt q i e
run mail.txt w60 r
