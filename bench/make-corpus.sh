#!/usr/bin/env bash
# Makes kox's benchmark corpora from text that every Debian machine with a C
# compiler and Python carries, so that a fresh clone can measure itself:
#
#   prose.txt     50 MiB of prose and comment blocks
#   mail.txt      20 MiB of the same, quoted as a mail thread at 1 to 3 levels
#   para-4.txt    one paragraph of ordinary prose words, no blank line: 4 MiB
#   para-16.txt   the same, 16 MiB
#   para-32.txt   the same, 32 MiB
#   utf8.txt      16 MiB of UTF-8 prose in Latin with accents, Cyrillic,
#                 Greek and CJK scripts
#   MANIFEST      the generator's checksum, then size and checksum of each file
#
#   bench/make-corpus.sh OUT_DIR
#
# The sources are taken from named Debian packages through dpkg's file lists,
# in sorted order, so packages installed by hand change nothing and two
# machines of one kind make the same bytes:
#
#   prose: the licence texts (base-files); the GNU manuals in Info format of
#     coreutils, diffutils, findutils, grep, gzip and sed; the copyright files
#     of every package of priority required, important or standard, each
#     distinct text once.
#   comment blocks: the comment blocks of the C library's and the kernel's
#     headers (libc6-dev, linux-libc-dev); the comment blocks and docstrings
#     of the Python standard library (the newest libpython3.N-stdlib and
#     -minimal).
#   UTF-8 prose: the translated messages of coreutils, diffutils, findutils,
#     grep, sed, tar, dpkg and bash (all essential packages) in German,
#     French, Spanish, Polish, Czech, Turkish, Vietnamese, Russian,
#     Ukrainian, Bulgarian, Greek, Japanese, Chinese (simplified and
#     traditional) and Korean, read from their message catalogs by python3.
#
# One round of the corpus is the prose and comment blocks once: 7.6 MB on
# Debian 12, 38% prose and 62% comment blocks (a third of those Python
# docstrings, which are prose too); the 50 and 20 MiB corpora repeat rounds
# and end at the first blank line after the size is reached. The UTF-8
# corpus repeats a round of all the messages once, 5.5 MB on Debian 12; by
# bytes, half of it is ASCII (the Latin languages' plain letters, and the
# option names and format directives that all messages hold), 23% Cyrillic,
# 19% CJK, 5% accented Latin letters and 2% Greek.
set -euo pipefail
export LC_ALL=C

die() {
  echo "make-corpus: $*" >&2
  exit 1
}

[ $# -eq 1 ] || die "usage: make-corpus.sh OUT_DIR"
out=$1
command -v dpkg-query >/dev/null || die "dpkg-query not found: the corpora are made from Debian's packages"
for tool in awk zcat md5sum python3; do
  command -v "$tool" >/dev/null || die "$tool not found"
done

installed() {
  [ "$(dpkg-query -W -f '${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]
}

# Prints the regular files (no symbolic links) of PACKAGE that match the
# extended regular expression PATTERN, sorted; fails when the package is
# missing or has no such file.
package_files() {
  local package=$1 pattern=$2 why=$3 files
  installed "$package" || die "package $package is not installed; it gives $why"
  files=$(dpkg-query -L "$package" | grep -E "$pattern" | sort |
    while IFS= read -r f; do if [ -f "$f" ] && [ ! -L "$f" ]; then echo "$f"; fi; done)
  [ -n "$files" ] || die "package $package has no file matching $pattern; it gives $why"
  printf '%s\n' "$files"
}

# Comment blocks of C sources: a comment that opens on a line of its own and
# spans at least three lines, then a blank line. A block whose lines after
# the first were printed before (a licence header that differs only in its
# years) is printed once. For example, of
#     int x;            /* one line */
#     /* Frees the
#        buffer and
#        the record.  */
# only the last three lines are printed.
c_comment_blocks() {
  xargs -d '\n' awk '
    FNR == 1 { n = 0; inside = 0 }
    !inside && /^[ \t]*\/\*/ && !/\*\// { inside = 1; n = 0; rest = "" }
    inside {
      block[++n] = $0
      if (n > 1) rest = rest $0 "\n"
      if (index($0, "*/")) {
        inside = 0
        if (n >= 3 && !(rest in seen)) {
          seen[rest] = 1
          for (i = 1; i <= n; i++) print block[i]
          print ""
        }
      }
    }'
}

# Comment blocks of Python modules (runs of at least two comment lines, not
# the #! line nor a coding line) and docstrings of at least three lines whose
# quotes open a line (so strings assigned to names are left out), each
# followed by a blank line.
python_comment_blocks() {
  xargs -d '\n' awk '
    function flush() {
      if (n >= 2) { for (i = 1; i <= n; i++) print block[i]; print "" }
      n = 0
    }
    FNR == 1 { n = 0; inside = 0 }
    inside {
      block[++n] = $0
      if (index($0, "\"\"\"")) { inside = 0; if (n >= 3) flush(); n = 0 }
      next
    }
    /^[ \t]*#/ && !/^#!/ && !/coding[:=]/ { block[++n] = $0; next }
    { flush() }
    /^[ \t]*[rRuU]?"""/ {
      rest = $0
      sub(/"""/, "", rest)
      if (!index(rest, "\"\"\"")) { inside = 1; n = 0; block[++n] = $0 }
    }'
}

# Each distinct file once, in the given order; blank lines between files.
distinct_files() {
  xargs -d '\n' md5sum | awk '!seen[substr($0, 1, 32)]++ { print substr($0, 35) }' |
    while IFS= read -r f; do cat "$f"; echo; done
}

# The words of prose that are ordinary words (letters, an apostrophe or
# hyphen inside, one closing stop or comma at most), filled greedily into
# lines of at most 66 columns with no blank line: one endless paragraph.
prose_word_lines() {
  awk '
    {
      for (i = 1; i <= NF; i++) {
        if ($i !~ /^[A-Za-z][A-Za-z'\''-]*[.,;:]?$/) continue
        if (line != "" && length(line) + 1 + length($i) > 66) { print line; line = "" }
        line = line == "" ? $i : line " " $i
      }
    }
    END { if (line != "") print line }'
}

# Paragraphs quoted as a mail thread: each message of six paragraphs has two
# at level three, two at level two and two at level one; a blank line inside
# a message carries the lower of its neighbours' quote marks, as mail
# programs quote it, and messages are parted by a blank line. So the
# paragraphs a, b, c, d, e, f become
#     > > > a        > > b        > d
#     > > >          >            > e     (each a line of its own)
#     > > > b        > c          >
#     > >            > >          > f
# read down column by column, and a blank line.
quote_as_mail() {
  awk '
    function marks(level,   s) { s = ""; while (level-- > 0) s = s "> "; return s }
    BEGIN { split("3 3 2 2 1 1", levels, " ") }
    /^[ \t\r\f\v]*$/ { if (started) pending = 1; next }
    {
      if (pending) {
        pending = 0
        previous = levels[paragraph % 6 + 1]
        ++paragraph
        level = levels[paragraph % 6 + 1]
        if (paragraph % 6 == 0) print ""
        else { m = marks(previous < level ? previous : level); print substr(m, 1, length(m) - 1) }
      }
      started = 1
      print marks(levels[paragraph % 6 + 1]) $0
    }'
}

# The translations of the message catalogs given as arguments (paths of the
# form .../locale/LANGUAGE/LC_MESSAGES/NAME.mo, LANGUAGE one of the first
# argument's words), as paragraphs of prose: per language, the catalogs'
# messages in order, each distinct message once and only those with at
# least four letters, joined until a paragraph holds 300 characters, then
# filled greedily into lines of at most 66 columns (a character of an East
# Asian wide script counts 2, a combining mark 0; a longer word, as CJK
# text without spaces makes, is cut between characters). The languages
# take turns paragraph by paragraph, in the first argument's order, so
# that any part of the corpus mixes the scripts. Text in another encoding
# than UTF-8, as the catalog's header names it, is converted.
message_paragraphs() {
  python3 - "$@" <<'EOF'
import codecs, re, struct, sys, unicodedata

languages = sys.argv[1].split()
space = re.compile('[ \t\n\r\f\v]+')

def translations(path):
    data = open(path, 'rb').read()
    order = {0x950412DE: '<', 0xDE120495: '>'}.get(struct.unpack_from('<I', data)[0])
    if order is None:
        sys.exit('make-corpus: %s is not a message catalog' % path)
    count, originals, translated = struct.unpack_from(order + '3I', data, 8)
    pairs = []
    for i in range(count):
        length, offset = struct.unpack_from(order + '2I', data, originals + 8 * i)
        original = data[offset:offset + length]
        length, offset = struct.unpack_from(order + '2I', data, translated + 8 * i)
        pairs.append((original, data[offset:offset + length]))
    charset = 'utf-8'
    for original, text in pairs:
        found = re.search(rb'charset=([-\w]+)', text) if original == b'' else None
        if found:
            try:
                charset = codecs.lookup(found.group(1).decode('ascii')).name
            except LookupError:
                pass
    # Of plural forms, the first.
    return [text.split(b'\0')[0].decode(charset, 'replace') for original, text in pairs if original and text]

def columns(c):
    if unicodedata.combining(c) or unicodedata.category(c) in ('Mn', 'Me', 'Cf'):
        return 0
    return 2 if unicodedata.east_asian_width(c) in ('W', 'F') else 1

def fill(words, width=66):
    lines, line, used = [], '', 0
    for word in words:
        pieces, piece, wide = [], '', 0
        for c in word:
            n = columns(c)
            if wide + n > width and piece:
                pieces.append((piece, wide))
                piece, wide = '', 0
            piece += c
            wide += n
        pieces.append((piece, wide))
        for piece, wide in pieces:
            if line and used + 1 + wide > width:
                lines.append(line)
                line, used = '', 0
            line, used = (line + ' ' + piece, used + 1 + wide) if line else (piece, wide)
    if line:
        lines.append(line)
    return '\n'.join(lines) + '\n'

paragraphs = {language: [] for language in languages}
seen = {language: set() for language in languages}
words = {language: [] for language in languages}
for path in sys.argv[2:]:
    language = path.split('/')[-3]
    for text in translations(path):
        text = space.sub(' ', text).strip(' ')
        if text in seen[language] or sum(c.isalpha() for c in text) < 4:
            continue
        if any(unicodedata.category(c) == 'Cc' for c in text):
            continue
        seen[language].add(text)
        words[language] += text.split(' ')
        if sum(len(w) + 1 for w in words[language]) >= 300:
            paragraphs[language].append(fill(words[language]))
            words[language] = []
for language in languages:
    if words[language]:
        paragraphs[language].append(fill(words[language]))
    if not paragraphs[language]:
        sys.exit('make-corpus: no message in language %s' % language)
out = []
for i in range(max(len(p) for p in paragraphs.values())):
    out += [p[i] for p in paragraphs.values() if i < len(p)]
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
EOF
}

# Prints FILE again and again until LIMIT bytes are printed, then on to the
# end of the paragraph (the next blank line, or the line itself when the
# file has none).
repeat_to() {
  local file=$1 limit=$2 size rounds args=()
  size=$(wc -c <"$file")
  [ "$size" -gt 0 ] || die "no text was extracted into $(basename "$file")"
  rounds=$((limit / size + 2))
  for ((i = 0; i < rounds; i++)); do args+=("$file"); done
  awk -v limit="$limit" -v blank_lines="$(grep -c '^$' "$file" || true)" '
    { print; total += length($0) + 1 }
    total >= limit && (blank_lines == 0 || $0 == "") { exit }' "${args[@]}"
}

mkdir -p "$out"
work=$(mktemp -d "$out/.making.XXXXXX")
trap 'rm -rf "$work"' EXIT

python_version=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 'libpython3.*-stdlib' 2>/dev/null |
  awk '$1 == "ii" { sub(/^libpython/, "", $2); sub(/-stdlib$/, "", $2); print $2 }' | sort -V | tail -n 1)
[ -n "$python_version" ] || die "no libpython3.N-stdlib package is installed; the Python standard library gives comment blocks"

info_manuals=$(for p in coreutils diffutils findutils grep gzip sed; do
  package_files "$p" '^/usr/share/info/.*\.info(-[0-9]+)?\.gz$' "its manual in Info format"
done)
licences=$(package_files base-files '^/usr/share/common-licenses/' "the licence texts")
headers=$(for p in libc6-dev linux-libc-dev; do
  package_files "$p" '^/usr/include/.*\.h$' "C headers with comment blocks"
done)
python_modules=$(for p in "libpython$python_version-minimal" "libpython$python_version-stdlib"; do
  package_files "$p" '^/usr/lib/python3[.0-9]*/.*\.py$' "Python modules with comment blocks"
done)
copyrights=$(dpkg-query -W -f '${db:Status-Abbrev} ${Priority} ${Package}\n' |
  awk '$1 == "ii" && ($2 == "required" || $2 == "important" || $2 == "standard") { sub(/:.*/, "", $3); print $3 }' |
  sort -u | while IFS= read -r p; do
    f=/usr/share/doc/$p/copyright
    if [ -f "$f" ] && [ ! -L "$f" ]; then echo "$f"; fi
  done)
[ -n "$copyrights" ] || die "no copyright file of a package of priority required, important or standard in /usr/share/doc"
languages="de fr es pl cs tr vi ru uk bg el ja zh_CN zh_TW ko"
catalogs=$(for p in coreutils diffutils findutils grep sed tar dpkg bash; do
  package_files "$p" "^/usr/share/locale/(${languages// /|})/LC_MESSAGES/[^/]*\.mo\$" "translated messages"
done | sort)

printf '%s\n' "$licences" | distinct_files >"$work/licences.txt"
printf '%s\n' "$headers" | c_comment_blocks >"$work/c.txt"
printf '%s\n' "$info_manuals" | while IFS= read -r f; do zcat "$f"; echo; done >"$work/info.txt"
printf '%s\n' "$python_modules" | python_comment_blocks >"$work/python.txt"
printf '%s\n' "$copyrights" | distinct_files >"$work/copyright.txt"
for part in licences c info python copyright; do
  [ -s "$work/$part.txt" ] || die "no text was extracted for $part"
done
# Prose and comment blocks alternate, as they do in a mixed stream of text.
cat "$work/licences.txt" "$work/c.txt" "$work/info.txt" "$work/python.txt" \
  "$work/copyright.txt" >"$work/round.txt"
cat "$work/licences.txt" "$work/info.txt" "$work/copyright.txt" | prose_word_lines >"$work/words.txt"
mapfile -t catalog_files <<<"$catalogs"
message_paragraphs "$languages" "${catalog_files[@]}" >"$work/utf8-round.txt"

mib=$((1024 * 1024))
repeat_to "$work/round.txt" $((50 * mib)) >"$work/prose.txt"
quote_as_mail <"$work/round.txt" >"$work/mail-round.txt"
repeat_to "$work/mail-round.txt" $((20 * mib)) >"$work/mail.txt"
for n in 4 16 32; do
  repeat_to "$work/words.txt" $((n * mib)) >"$work/para-$n.txt"
done
repeat_to "$work/utf8-round.txt" $((16 * mib)) >"$work/utf8.txt"

{
  echo "generator $(md5sum <"$0" | cut -c1-32)"
  for f in prose mail para-4 para-16 para-32 utf8; do
    echo "$f.txt $(wc -c <"$work/$f.txt") $(md5sum <"$work/$f.txt" | cut -c1-32)"
  done
} >"$work/MANIFEST"
for f in prose mail para-4 para-16 para-32 utf8; do mv "$work/$f.txt" "$out/$f.txt"; done
mv "$work/MANIFEST" "$out/MANIFEST"
