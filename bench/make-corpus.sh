#!/usr/bin/env bash
# Makes kox's benchmark corpora from text that every Debian machine with a C
# compiler and Python carries, so that a fresh clone can measure itself. Two
# sets, made alike from different texts, and two source files:
#
#   prose.txt     50 MiB of prose and comment blocks
#   mail.txt      20 MiB of the same, quoted as a mail thread at 1 to 3 levels
#   para-4.txt    one paragraph of ordinary prose words, no blank line: 4 MiB
#   para-16.txt   the same, 16 MiB
#   para-32.txt   the same, 32 MiB
#   utf8.txt      16 MiB of UTF-8 prose in Latin with accents, Cyrillic,
#                 Greek and CJK scripts
#
#   long-*.txt    the long set: the same six files made from technical text
#                 with longer words (identifiers, paths, options, addresses
#                 and URLs), longer sections of more lines, a share of mail
#                 quoted at 1 to 5 levels in prose, mail quoted at 1 to 5
#                 levels, and UTF-8 paragraphs twice as long
#
#   source-c.txt  about 1 MiB of C: whole headers of the C library
#   source-py.txt about 1 MiB of Python: whole modules of its library
#
#   MANIFEST      the generator's checksum, then size and checksum of each file
#   STATISTICS    per file: the mean word, the mean section in bytes (a run
#                 of lines that are not blank, newlines included) and the
#                 mean number of lines in a section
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
# and for the long set, of each source only the sections of three lines or
# more:
#
#   technical prose: the Debian and upstream change logs and news files
#     (changelog.Debian.gz, changelog.gz, NEWS.Debian.gz, NEWS.gz) of every
#     package of priority required, important or standard, each distinct
#     text once; the documentation of CMake's modules (cmake-data); the
#     Python language reference's topics (pydoc_data in libpython3.N-stdlib);
#     the documentation of Perl's modules (the newest perl-modules-5.N).
#   comment blocks: the comment blocks of the C++ library's headers, runs of
#     // lines among them (the newest libstdc++-N-dev).
#   UTF-8 prose: the translated messages of the packages of priority
#     required, important or standard other than the eight above (apt,
#     login, the C library's messages, man-db, wget and others, as
#     installed) in Dutch, Finnish, Hungarian, Swedish, Italian, Brazilian
#     Portuguese, Catalan, Slovak, Serbian, Belarusian, Greek, Japanese,
#     simplified Chinese and Korean, joined into paragraphs of 600
#     characters instead of 300.
#
# One round of the base corpus is the prose and comment blocks once: 7.6 MB
# on Debian 12, 38% prose and 62% comment blocks (a third of those Python
# docstrings, which are prose too); the 50 and 20 MiB corpora repeat rounds
# and end at the first blank line after the size is reached. The UTF-8
# corpus repeats a round of all the messages once, 5.5 MB on Debian 12; by
# bytes, half of it is ASCII (the Latin languages' plain letters, and the
# option names and format directives that all messages hold), 23% Cyrillic,
# 19% CJK, 5% accented Latin letters and 2% Greek.
#
# One round of the long corpus is 14.6 MB on Debian 12: 66% change logs
# (indented lists, many with tabs), 11% C++ comment blocks, 4% CMake
# documentation, 3% Python reference, and 16% Perl documentation quoted as
# mail at five levels down to one, ">>>>> " and so on. The long mail is the
# whole round, Perl documentation too, quoted in the same way; the long
# paragraphs hold the words of the prose sources (every run of printable
# ASCII with a letter in it), spread evenly, so any length holds them in
# the same shares. The long UTF-8 round is 2.2 MB: 60% ASCII, 21% CJK, 10%
# Cyrillic, 5% Greek and 4% accented Latin letters.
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
# only the last three lines are printed. With the argument "lines", runs of
# at least three lines that open with // (C++ and Doxygen's ///) count as
# blocks too.
c_comment_blocks() {
  xargs -d '\n' awk -v line_comments="${1:-}" '
    function block_done(   i) {
      if (n >= 3 && !(rest in seen)) {
        seen[rest] = 1
        for (i = 1; i <= n; i++) print block[i]
        print ""
      }
    }
    FNR == 1 { n = 0; inside = 0; run = 0 }
    line_comments && !inside && /^[ \t]*\/\// {
      if (!run) { run = 1; n = 0; rest = "" }
      block[++n] = $0
      if (n > 1) rest = rest $0 "\n"
      next
    }
    run { run = 0; block_done() }
    !inside && /^[ \t]*\/\*/ && !/\*\// { inside = 1; n = 0; rest = "" }
    inside {
      block[++n] = $0
      if (n > 1) rest = rest $0 "\n"
      if (index($0, "*/")) {
        inside = 0
        block_done()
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

# Each distinct file once, in the given order, uncompressed when it is
# compressed with gzip; blank lines between files.
distinct_files() {
  while IFS= read -r f; do echo "$(zcat -f "$f" | md5sum | cut -c1-32) $f"; done |
    awk '!seen[substr($0, 1, 32)]++ { print substr($0, 34) }' |
    while IFS= read -r f; do zcat -f "$f"; echo; done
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

# Paragraphs quoted as a mail thread, at the levels that LEVELS lists for
# each message's paragraphs in turn; a blank line inside a message carries
# the lower of its neighbours' quote marks, as mail programs quote it, and
# messages are parted by a blank line. The marks are "> " per level, or
# with the argument "packed" one ">" per level and a space. So under the
# levels "3 3 2 2 1 1" the paragraphs a, b, c, d, e, f become
#     > > > a        > > b        > d
#     > > >          >            > e     (each a line of its own)
#     > > > b        > c          >
#     > >            > >          > f
# read down column by column, and a blank line; packed, the first column
# reads ">>> a", ">>>", ">>> b", ">>".
quote_as_mail() {
  awk -v levels_text="$1" -v packed="${2:-}" '
    function marks(level,   s) {
      s = ""
      while (level-- > 0) s = s (packed ? ">" : "> ")
      return packed && s != "" ? s " " : s
    }
    BEGIN { count = split(levels_text, levels, " ") }
    /^[ \t\r\f\v]*$/ { if (started) pending = 1; next }
    {
      if (pending) {
        pending = 0
        previous = levels[paragraph % count + 1]
        ++paragraph
        level = levels[paragraph % count + 1]
        if (paragraph % count == 0) print ""
        else { m = marks(previous < level ? previous : level); print substr(m, 1, length(m) - 1) }
      }
      started = 1
      print marks(levels[paragraph % count + 1]) $0
    }'
}

# The translations of the message catalogs given after the first two
# arguments (paths of the form .../locale/LANGUAGE/LC_MESSAGES/NAME.mo,
# LANGUAGE one of the second argument's words), as paragraphs of prose: per
# language, the catalogs' messages in order, each distinct message once and
# only those with at least four letters, joined until a paragraph holds as
# many characters as the first argument says (300, say), then
# filled greedily into lines of at most 66 columns (a character of an East
# Asian wide script counts 2, a combining mark 0; a longer word, as CJK
# text without spaces makes, is cut between characters). The languages
# take turns paragraph by paragraph, in the second argument's order, so
# that any part of the corpus mixes the scripts. Text in another encoding
# than UTF-8, as the catalog's header names it, is converted.
message_paragraphs() {
  python3 - "$@" <<'EOF'
import codecs, re, struct, sys, unicodedata

length = int(sys.argv[1])
languages = sys.argv[2].split()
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
for path in sys.argv[3:]:
    language = path.split('/')[-3]
    for text in translations(path):
        text = space.sub(' ', text).strip(' ')
        if text in seen[language] or sum(c.isalpha() for c in text) < 4:
            continue
        if any(unicodedata.category(c) == 'Cc' for c in text):
            continue
        seen[language].add(text)
        words[language] += text.split(' ')
        if sum(len(w) + 1 for w in words[language]) >= length:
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

# The sections (runs of lines that are not blank) of at least MIN lines,
# each followed by a blank line; shorter ones, such as headings, one-line
# entries and signatures, are left out.
long_sections() {
  awk -v min="$1" '
    function section_done(   i) {
      if (n >= min) { for (i = 1; i <= n; i++) print line[i]; print "" }
      n = 0
    }
    /^[ \t\r\f\v]*$/ { section_done(); next }
    { line[++n] = $0 }
    END { section_done() }'
}

# The documentation of Perl modules: each block from a line that opens it
# (=head1, =pod, =item and the like; the whole of a .pod file) up to the
# =cut line that closes it, which is left out; a blank line before each
# file.
pod_text() {
  xargs -d '\n' awk '
    FNR == 1 { print ""; pod = FILENAME ~ /\.pod$/ }
    /^=cut/ { pod = 0; next }
    /^=[a-zA-Z]/ { pod = 1 }
    pod'
}

# The reStructuredText documentation of CMake's modules: the lines inside
# the bracket comments that open with "#[==[.rst:" and close with "#]==]",
# with any number of "=", each comment followed by a blank line.
cmake_docs() {
  xargs -d '\n' awk '
    FNR == 1 { inside = 0 }
    inside && /^#\]=*\]/ { inside = 0; print ""; next }
    inside { print; next }
    /^#\[=*\[\.rst:/ { inside = 1 }'
}

# The Python language reference's topics, as the interpreter's help shows
# them, from the module pydoc_data/topics.py given as argument (a literal
# dictionary, read without running it): in the order of their names, each
# followed by a blank line.
python_topics() {
  python3 - "$1" <<'EOF'
import ast, sys
tree = ast.parse(open(sys.argv[1], encoding='utf-8').read())
topics = next(ast.literal_eval(node.value) for node in tree.body
              if isinstance(node, ast.Assign) and getattr(node.targets[0], 'id', '') == 'topics')
for name in sorted(topics):
    sys.stdout.buffer.write((topics[name].rstrip('\n') + '\n\n').encode('utf-8'))
EOF
}

# The words of technical prose: every run of printable ASCII characters
# that holds a letter (identifiers, paths, options, addresses and URLs as
# much as plain words), filled greedily into lines of at most 66 columns
# with no blank line, as prose_word_lines fills them; a word longer than
# that is a line of its own.
technical_word_lines() {
  awk '
    {
      for (i = 1; i <= NF; i++) {
        if ($i !~ /[A-Za-z]/ || $i ~ /[^!-~]/) continue
        if (line != "" && length(line) + 1 + length($i) > 66) { print line; line = "" }
        line = line == "" ? $i : line " " $i
      }
    }
    END { if (line != "") print line }'
}

# The lines of the FILEs merged so that each file's lines are spread
# evenly over the whole: line k of a file of n lines takes the place
# (k - 1/2) / n, and lines of equal place come in the order of the files.
# So the files "a b c d" and "1 2" give a 1 b c 2 d.
spread_lines() {
  awk '
    BEGIN { for (f = 1; f < ARGC; f++) file[ARGV[f]] = f }
    { f = file[FILENAME]; line[f, ++count[f]] = $0 }
    END {
      for (f = 1; f < ARGC; f++) next_line[f] = 1
      for (;;) {
        best = 0
        for (f = 1; f < ARGC; f++)
          if (next_line[f] <= count[f]) {
            place = (next_line[f] - 0.5) / count[f]
            if (!best || place < best_place) { best = f; best_place = place }
          }
        if (!best) break
        print line[best, next_line[best]++]
      }
    }' "$@"
}

# The files listed on standard input, whole and in order, until LIMIT bytes
# are printed; a file that does not end in a newline gets one.
whole_files_to() {
  local limit=$1 total=0 f size
  while IFS= read -r f && [ "$total" -lt "$limit" ]; do
    size=$(wc -c <"$f")
    cat "$f"
    if [ "$size" -gt 0 ] && [ "$(tail -c 1 "$f" | od -An -tx1 | tr -d ' ')" != 0a ]; then
      echo
      size=$((size + 1))
    fi
    total=$((total + size))
  done
  [ "$total" -ge "$limit" ] || die "the files give $total bytes, fewer than $limit"
}

# The statistics that set the cost of a corpus, counted in bytes: the mean
# word (a run of characters other than spaces and tabs, quote marks and
# comment leaders included), the mean section (a run of lines that are not
# blank, their newlines included) and the mean number of lines in a
# section.
corpus_statistics() {
  awk '
    /^[ \t\r\f\v]*$/ { inside = 0; next }
    {
      if (!inside) { sections++; inside = 1 }
      lines++
      bytes += length($0) + 1
      n = split($0, w, /[ \t]+/)
      for (k = 1; k <= n; k++) if (w[k] != "") { words++; word_bytes += length(w[k]) }
    }
    END {
      printf "%.2f %.1f %.2f\n", words ? word_bytes / words : 0, sections ? bytes / sections : 0,
        sections ? lines / sections : 0
    }'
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

# The newest installed package whose name matches the extended regular
# expression PATTERN (anchored), by version order of the names.
newest_package() {
  dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 2>/dev/null |
    awk -v pattern="^($1)\$" '$1 == "ii" && $2 ~ pattern { sub(/:.*/, "", $2); print $2 }' | sort -V | tail -n 1
}

python_version=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 'libpython3.*-stdlib' 2>/dev/null |
  awk '$1 == "ii" { sub(/^libpython/, "", $2); sub(/-stdlib$/, "", $2); print $2 }' | sort -V | tail -n 1)
[ -n "$python_version" ] || die "no libpython3.N-stdlib package is installed; the Python standard library gives comment blocks"
perl_modules=$(newest_package 'perl-modules-5\.[0-9]+')
[ -n "$perl_modules" ] || die "no perl-modules-5.N package is installed; it gives the documentation of Perl's modules"
cxx_headers=$(newest_package 'libstdc\+\+-[0-9]+-dev')
[ -n "$cxx_headers" ] || die "no libstdc++-N-dev package is installed; it gives C++ headers with comment blocks"

# The installed packages of priority required, important or standard.
standard_packages=$(dpkg-query -W -f '${db:Status-Abbrev} ${Priority} ${Package}\n' |
  awk '$1 == "ii" && ($2 == "required" || $2 == "important" || $2 == "standard") { sub(/:.*/, "", $3); print $3 }' |
  sort -u)
# The files of /usr/share/doc/PACKAGE/ named by the arguments, for each
# standard package, in order, when they are regular files.
standard_docs() {
  local p name f
  while IFS= read -r p; do
    for name in "$@"; do
      f=/usr/share/doc/$p/$name
      if [ -f "$f" ] && [ ! -L "$f" ]; then echo "$f"; fi
    done
  done <<<"$standard_packages"
}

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
copyrights=$(standard_docs copyright)
[ -n "$copyrights" ] || die "no copyright file of a package of priority required, important or standard in /usr/share/doc"
languages="de fr es pl cs tr vi ru uk bg el ja zh_CN zh_TW ko"
catalog_packages="coreutils diffutils findutils grep sed tar dpkg bash"
catalogs=$(for p in $catalog_packages; do
  package_files "$p" "^/usr/share/locale/(${languages// /|})/LC_MESSAGES/[^/]*\.mo\$" "translated messages"
done | sort)

changelogs=$(standard_docs changelog.Debian.gz changelog.gz NEWS.Debian.gz NEWS.gz | sort)
[ -n "$changelogs" ] || die "no changelog of a package of priority required, important or standard in /usr/share/doc"
cxx_header_files=$(package_files "$cxx_headers" '^/usr/include/' "C++ headers with comment blocks")
cmake_modules=$(package_files cmake-data '^/usr/share/cmake-[0-9.]+/Modules/.*\.cmake$' "the documentation of CMake's modules")
perl_files=$(package_files "$perl_modules" '^/usr/share/perl/.*\.(pm|pod)$' "the documentation of Perl's modules")
python_reference=$(package_files "libpython$python_version-stdlib" '/pydoc_data/topics\.py$' "the Python language reference")
long_languages="nl fi hu sv it pt_BR ca sk sr be el ja zh_CN ko"
long_catalogs=$(while IFS= read -r p; do
  if [[ " $catalog_packages " == *" $p "* ]]; then continue; fi
  dpkg-query -L "$p" | grep -E "^/usr/share/locale/(${long_languages// /|})/LC_MESSAGES/[^/]*\.mo\$" || true
done <<<"$standard_packages" | sort |
  while IFS= read -r f; do if [ -f "$f" ] && [ ! -L "$f" ]; then echo "$f"; fi; done)
[ -n "$long_catalogs" ] || die "no translated messages in packages of priority required, important or standard beyond the essential ones"
c_sources=$(package_files libc6-dev '^/usr/include/.*\.h$' "C headers")
python_sources=$(package_files "libpython$python_version-stdlib" '^/usr/lib/python3[.0-9]*/.*\.py$' "Python modules")

printf '%s\n' "$licences" | distinct_files >"$work/licences.txt"
printf '%s\n' "$headers" | c_comment_blocks >"$work/c.txt"
printf '%s\n' "$info_manuals" | while IFS= read -r f; do zcat "$f"; echo; done >"$work/info.txt"
printf '%s\n' "$python_modules" | python_comment_blocks >"$work/python.txt"
printf '%s\n' "$copyrights" | distinct_files >"$work/copyright.txt"
printf '%s\n' "$changelogs" | distinct_files | long_sections 3 >"$work/changelogs.txt"
printf '%s\n' "$cxx_header_files" | c_comment_blocks lines >"$work/cxx.txt"
printf '%s\n' "$cmake_modules" | cmake_docs | long_sections 3 >"$work/cmake.txt"
printf '%s\n' "$perl_files" | pod_text | long_sections 3 >"$work/pod.txt"
python_topics "$python_reference" | long_sections 3 >"$work/topics.txt"
for part in licences c info python copyright changelogs cxx cmake pod topics; do
  [ -s "$work/$part.txt" ] || die "no text was extracted for $part"
done
# Prose and comment blocks alternate, as they do in a mixed stream of text.
cat "$work/licences.txt" "$work/c.txt" "$work/info.txt" "$work/python.txt" \
  "$work/copyright.txt" >"$work/round.txt"
cat "$work/licences.txt" "$work/info.txt" "$work/copyright.txt" | prose_word_lines >"$work/words.txt"
mapfile -t catalog_files <<<"$catalogs"
message_paragraphs 300 "$languages" "${catalog_files[@]}" >"$work/utf8-round.txt"
# The long round: the same alternation with a share of mail quoted at five
# levels down to one, in the packed style.
quote_as_mail "5 4 3 3 2 2 1 1" packed <"$work/pod.txt" >"$work/pod-mail.txt"
cat "$work/changelogs.txt" "$work/cxx.txt" "$work/cmake.txt" "$work/topics.txt" \
  "$work/pod-mail.txt" >"$work/long-round.txt"
cat "$work/changelogs.txt" "$work/cxx.txt" "$work/cmake.txt" "$work/topics.txt" \
  "$work/pod.txt" | quote_as_mail "5 4 3 3 2 2 1 1" packed >"$work/long-mail-round.txt"
# The sources' words are spread evenly, so that a paragraph of any length
# holds them in the same shares.
for part in changelogs cmake topics pod; do
  technical_word_lines <"$work/$part.txt" >"$work/$part-words.txt"
done
spread_lines "$work/changelogs-words.txt" "$work/cmake-words.txt" "$work/topics-words.txt" \
  "$work/pod-words.txt" >"$work/long-words.txt"
mapfile -t catalog_files <<<"$long_catalogs"
message_paragraphs 600 "$long_languages" "${catalog_files[@]}" >"$work/long-utf8-round.txt"

mib=$((1024 * 1024))
repeat_to "$work/round.txt" $((50 * mib)) >"$work/prose.txt"
quote_as_mail "3 3 2 2 1 1" <"$work/round.txt" >"$work/mail-round.txt"
repeat_to "$work/mail-round.txt" $((20 * mib)) >"$work/mail.txt"
for n in 4 16 32; do
  repeat_to "$work/words.txt" $((n * mib)) >"$work/para-$n.txt"
done
repeat_to "$work/utf8-round.txt" $((16 * mib)) >"$work/utf8.txt"
repeat_to "$work/long-round.txt" $((50 * mib)) >"$work/long-prose.txt"
repeat_to "$work/long-mail-round.txt" $((20 * mib)) >"$work/long-mail.txt"
for n in 4 16 32; do
  repeat_to "$work/long-words.txt" $((n * mib)) >"$work/long-para-$n.txt"
done
repeat_to "$work/long-utf8-round.txt" $((16 * mib)) >"$work/long-utf8.txt"
whole_files_to "$mib" <<<"$c_sources" >"$work/source-c.txt"
whole_files_to "$mib" <<<"$python_sources" >"$work/source-py.txt"

files="prose mail para-4 para-16 para-32 utf8 long-prose long-mail long-para-4 long-para-16 long-para-32 long-utf8 source-c source-py"
{
  echo "generator $(md5sum <"$0" | cut -c1-32)"
  for f in $files; do
    echo "$f.txt $(wc -c <"$work/$f.txt") $(md5sum <"$work/$f.txt" | cut -c1-32)"
  done
} >"$work/MANIFEST"
for f in $files; do
  echo "$f.txt $(corpus_statistics <"$work/$f.txt")"
done >"$work/STATISTICS"
for f in $files; do mv "$work/$f.txt" "$out/$f.txt"; done
mv "$work/STATISTICS" "$out/STATISTICS"
mv "$work/MANIFEST" "$out/MANIFEST"
