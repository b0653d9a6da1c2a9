#include "analysis/structure.h"

#include <cstring>
#include <type_traits>

#include "support/block_markers.h"
#include "support/byte_class.h"
#include "support/byte_pairs.h"
#include "support/text_steps.h"

namespace kox {

namespace {

using Byte = unsigned char;

// One line as the rules read it. A line's leader is its prefix without
// the spaces that end it; its indentation is the spaces from there to its
// first other byte. E.g. [#     with x] measured with the prefix [#     ]
// has the leader [#], start 6 and indentation 5.
struct View {
  const char* text = nullptr;
  long length = 0;
  long lead = 0;            // end of the leader
  long start = 0;           // the first byte after it that is not a space, or `end`
  long end = 0;             // end of the body: before the suffix, without trailing spaces
  long indent = 0;          // start - lead
  long depth = 0;           // indent, and the spaces before the leader when it has any: the
                            // indentation that code is measured by
  bool star_led = false;    // the leader ends in a comment's star
  bool read_state = false;  // whether a [*] made view_of() read the state

  Byte at(long i) const { return i < end ? static_cast<Byte>(text[i]) : 0; }
  // The bytes from `start` match `word`.
  bool starts_with(const char* word) const {
    const long n = static_cast<long>(std::strlen(word));
    return end - start >= n && std::memcmp(text + start, word, static_cast<std::size_t>(n)) == 0;
  }
};

// Rule 1, list items: a marker (see list_marker()) after the indentation,
// and a space after it. E.g. [1. one] has a marker of 2 bytes, [(iv) x] of
// 4, [• x] of 3 bytes and 1 column; [-x], [A. B. Cole] and [e.g. this]
// have none. The space must have text after it (`end` drops trailing
// spaces), so [- ] alone is no item.
Marker marker_and_space(const char* text, long pos, long end) {
  const Marker marker = list_marker(text, pos, end);
  if (marker.bytes == 0 || pos + marker.bytes >= end || text[pos + marker.bytes] != ' ') return {};
  return marker;
}

// The column of a bullet that stands alone on its line after spaces
// ([  -]), or -1 when the line is not one.
long lone_bullet_column(const TextLine& line) {
  long pos = 0;
  while (pos < line.length && line.text[pos] == ' ') ++pos;
  long end = line.length;
  while (end > pos && line.text[end - 1] == ' ') --end;
  if (end != pos + 1) return -1;
  const char c = line.text[pos];
  return c == '-' || c == '*' || c == '+' ? pos : -1;
}

// Most lines begin with a word, which is no marker but a lower-case letter
// followed by [.] or [)]: settled here, without the call.
inline Marker item_marker(const char* text, long pos, long end) {
  const auto c = static_cast<Byte>(pos < end ? text[pos] : 0);
  if (byte_is_upper(c)) return {};
  if (byte_is_lower(c) && (pos + 1 >= end || (text[pos + 1] != '.' && text[pos + 1] != ')'))) {
    return {};
  }
  return marker_and_space(text, pos, end);
}

// A [*] that only spaces precede on its line, at least one, leads a line
// of a C comment rather than marking an item: inside a comment that a
// [/*] line opened, or, where none was seen, in an odd column (one right
// of the [/] of an opener indented as code is: [ * x], [     * x]) on a
// line that no prose line of the section comes before. A list item to its
// left makes it a bullet again: [* a] then [  * b] is a nested list. E.g.
// with no comment open: [ * x] first in its section a leader; [* x],
// [  * x] (a changelog's entries) and [ * x] after [See:] bullets. Outside
// a known comment only a text whose every line so far began with a star
// or a slash can be a piece of a comment: after a line such as [Title] or
// [Read this:] the stars are bullets.
bool star_leads(const char* text, long pos, const StructureState& state) {
  if (pos == 0 || (state.item_column >= 0 && pos > state.item_column)) return false;
  if (!state.in_comment && !(pos % 2 == 1 && state.star_may_lead && state.star_text)) return false;
  for (long i = 0; i < pos; ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

// Keeps StructureState::star_text: a line with a body whose first byte
// after spaces is neither a star nor a slash ends it.
void follow_star_text(const TextLine& line, StructureState& state) {
  if (!state.star_text) return;  // it never comes back
  long i = 0;
  while (i < line.length && line.text[i] == ' ') ++i;
  if (i < line.length && line.text[i] != '*' && line.text[i] != '/') state.star_text = false;
}

// Follows C comments from line to line: a body beginning [/*] opens one
// unless a [*/] follows on the line; a line holding [*/] closes it.
void follow_comment(const TextLine& line, long start, StructureState& state) {
  // Most lines neither continue nor open a comment.
  if (!state.in_comment && !(start < line.length && line.text[start] == '/')) return;
  auto closes = [&](long from) {
    const char* end = line.text + line.length;
    return from < line.length && find_pair(line.text + from, end, '*', '/') != end;
  };
  if (state.in_comment) {
    state.in_comment = !closes(start);
  } else if (start + 1 < line.length && line.text[start] == '/' && line.text[start + 1] == '*') {
    state.in_comment = !closes(start + 2);
  }
}

// Whether the last word of a leader, [token, lead), belongs to the body
// though every line of the run shares it: a list marker ([- a], [- b]
// share [- ]), doctest prompts, a fence, HTML. E.g. [>>> a = 1], [>>> b = 2].
bool token_opens_body(const char* text, long token, long lead, long length,
                      const StructureState& state) {
  const long n = lead - token;
  const Marker marker = item_marker(text, token, length);
  if (marker.bytes == n) return text[token] != '*' || !star_leads(text, token, state);
  if (n == 3 &&
      (std::memcmp(text + token, ">>>", 3) == 0 || std::memcmp(text + token, "...", 3) == 0)) {
    return true;
  }
  // HTML ([<!--] that lines share with their [-->]) is Markdown's too.
  if (n >= 2 && text[token] == '<' &&
      (text[token + 1] == '!' || text[token + 1] == '/' ||
       byte_is_letter(static_cast<Byte>(text[token + 1])))) {
    return true;
  }
  return n >= 3 && (text[token] == '`' || text[token] == '~') && text[token + 1] == text[token] &&
         text[token + 2] == text[token];
}

// The rules read a line from its leader on, which is mostly the measured
// prefix without its trailing spaces. Where the prefix ends inside a word
// (the doc tag [\param] whose [\] the lines share) or in a word that
// belongs to the body, the leader ends before that word; where the body
// begins with a comment's star, the leader takes it. E.g. with the prefix
// [- ] on [- a]: leader [], start 0; with the prefix [] on [ * a]: leader
// [ *], start 3.
View view_of(const TextLine& line, const LineInfo& info, const StructureState& state) {
  View v;
  v.text = line.text;
  v.length = line.length;
  const char* text = line.text;
  const long prefix =
      info.prefix_len < 0 ? 0 : (info.prefix_len < line.length ? info.prefix_len : line.length);
  long body_end = line.length - info.suffix_len;
  if (body_end < prefix) body_end = prefix;
  long lead = prefix;
  while (lead > 0 && text[lead - 1] == ' ') --lead;
  bool glued = lead == prefix && lead > 0 && prefix < line.length && text[prefix] != ' ';
  long spaces_end = prefix;  // [lead, spaces_end) are spaces
  if (glued && !byte_is_alnum(static_cast<Byte>(text[prefix - 1]))) {
    // More of the mark that ends the prefix belongs to the leader: the
    // sections's [//] and a line's [///].
    long more = prefix;
    while (more < body_end && text[more] == text[prefix - 1]) ++more;
    if (more == body_end || text[more] == ' ') {
      lead = more;
      spaces_end = more;
      glued = false;
    }
  }
  // A word glued to the body goes back to it. So does the last token of
  // the leader that opens a body (a list marker, a fence, a doctest
  // prompt), with all after it: lines [* \[a] - x] and [* \[b] - y] share
  // the prefix [* \[], and so do [* \[ ] a] and [* \[ ] b] the prefix
  // [* \[ ]; each is a list item. The state is read for a star alone,
  // where a token, the start or the leader's end holds one.
  if (glued) {
    long token = lead;
    while (token > 0 && text[token - 1] != ' ') --token;
    v.read_state = text[token] == '*';
    lead = token;
    while (lead > 0 && text[lead - 1] == ' ') --lead;
    spaces_end = lead;
  }
  for (long token_end = lead; token_end > 0;) {
    long token = token_end;
    while (token > 0 && text[token - 1] != ' ') --token;
    v.read_state = v.read_state || text[token] == '*';
    if (token_opens_body(text, token, token_end, line.length, state)) {
      lead = token;
      while (lead > 0 && text[lead - 1] == ' ') --lead;
      spaces_end = lead;
      break;
    }
    token_end = token;
    while (token_end > 0 && text[token_end - 1] == ' ') --token_end;
  }
  while (body_end > lead && text[body_end - 1] == ' ') --body_end;
  long start = spaces_end < body_end ? spaces_end : body_end;
  while (start < body_end && text[start] == ' ') ++start;
  v.read_state = v.read_state || (start < body_end && text[start] == '*');
  if (start < body_end && text[start] == '*' && (start + 1 == body_end || text[start + 1] == ' ') &&
      star_leads(text, start, state)) {
    lead = start + 1;
    start = lead;
    while (start < body_end && text[start] == ' ') ++start;
  }
  v.lead = lead;
  v.start = start;
  v.end = body_end;
  v.indent = start - lead;
  long before = 0;
  while (before < lead && text[before] == ' ') ++before;
  v.depth = v.indent + (before < lead ? before : 0);
  v.read_state = v.read_state || (lead > 0 && text[lead - 1] == '*');
  v.star_led = lead > 0 && text[lead - 1] == '*' && star_leads(text, lead - 1, state);
  return v;
}

// A character beyond ASCII that is no letter or digit but is written as
// text is, punctuation and symbols ([‘], [—], [€], [✓]); the marks that
// draw (box drawing and blocks, U+2500 to U+259F) and bullets ([•], [·],
// [∙], [⁃]) are not. A line of [‘ ’ – … €] that re-flowing set apart is
// prose on the next run as on this one.
bool written_mark(const char* p, const char* end) {
  if (static_cast<unsigned char>(*p) < 0xC0) return false;  // ASCII, or within a character
  const char32_t c = utf8_decode(p, end).code_point;
  return c != kInvalidByte && !(c >= 0x2500 && c <= 0x259F) && c != 0x2022 && c != 0x00B7 &&
         c != 0x2219 && c != 0x2043;
}

// Rule 12, lines without text: no letter, digit or body character between
// the leader and the end of the body. E.g. [/**], [ */], [#], [--],
// [* * *], [    """] and [===] have none; [-- a] has one. A letter or
// digit beyond ASCII is text whatever the body characters are, in the
// byte mode too, where its bytes are read as UTF-8 for this alone: a line
// of Cyrillic words is prose there as well, so that whether a line passes
// through never hangs on where the last run broke the lines. So is
// punctuation beyond ASCII, but not box drawing ([───]) or bullets ([•])
// (see written_mark()).
template <class Stepper>
bool has_text(const View& v, const CharTable& body_chars) {
  const char* end = v.text + v.end;
  for (const char* p = v.text + v.start; p < end; p += Stepper::step(p, end).length) {
    if (Utf8Stepper::letter_class(p, end) != CharClass::none ||
        Stepper::is_member(body_chars, p, end) || written_mark(p, end)) {
      return true;
    }
  }
  return false;
}

// The columns of [begin, end).
template <class Stepper>
long columns_of(const char* begin, const char* end) {
  long columns = 0;
  for (const char* p = begin; p < end;) {
    const CharStep step = Stepper::step(p, end);
    columns += step.width;
    p += step.length;
  }
  return columns;
}

// Rule 2, fences: three or more backticks or tildes after the
// indentation; after backticks the info string holds none. The block runs
// to a fence of the same byte, at least as long, with nothing after it.
// E.g. [```sh] opens a block of length 3 that [````] closes and [``` x]
// does not; [``` a`b] opens nothing.
long fence_run(const View& v, Byte c) {
  long i = v.start;
  while (i < v.end && static_cast<Byte>(v.text[i]) == c) ++i;
  return i - v.start;
}

bool opens_fence(const View& v, StructureState& state) {
  const Byte c = v.at(v.start);
  if (c != '`' && c != '~') return false;
  const long run = fence_run(v, c);
  if (run < 3) return false;
  if (c == '`' && std::memchr(v.text + v.start + run, '`',
                              static_cast<std::size_t>(v.end - v.start - run)) != nullptr) {
    return false;
  }
  state.fence_char = static_cast<char>(c);
  state.fence_length = run;
  return true;
}

// A list item whose text is a fence opens it: [* ```] and [1. ~~~ sh].
bool item_opens_fence(const View& v, StructureState& state) {
  const Marker marker = item_marker(v.text, v.start, v.end);
  if (marker.bytes == 0) return false;
  View text = v;
  text.start = v.start + marker.bytes;
  while (text.start < text.end && v.text[text.start] == ' ') ++text.start;
  return opens_fence(text, state);
}

bool closes_fence(const View& v, const StructureState& state) {
  const long run = fence_run(v, static_cast<Byte>(state.fence_char));
  return run >= state.fence_length && v.start + run == v.end;
}

// Rule 2, doctest: [>>>] then a space or the end. E.g. [>>> add(1, 2)]
// and [>>>] start one; [>>>> x] and [>>>x] do not.
bool starts_doctest(const View& v) {
  return v.starts_with(">>>") && (v.start + 3 == v.end || v.at(v.start + 3) == ' ');
}

// Mail quoted three deep is no doctest: when [>] is a quote character and
// every line with a body starts with [>], both at its first byte and
// after its leader. E.g. [>>> quoted] and [>>> text] are mail, while
// [> >>> f()] and [> 3] (a quoted docstring) are not, nor is an indented
// [    >>> f()].
bool quoted_mail(const TextLine* first, const LineInfo* info, long count,
                 const StructureOptions& options, const StructureState& state) {
  if (!options.quote_chars.contains('>')) return false;
  for (long k = 0; k < count; ++k) {
    if (info[k].flags & LINE_BODILESS) continue;
    if (first[k].length == 0 || first[k].text[0] != '>') return false;
    const View v = view_of(first[k], info[k], state);
    if (v.at(v.start) != '>') return false;
  }
  return true;
}

// Rule 3, pipe tables: a line holding [|], then a delimiter line of [|],
// [-], [:] and spaces with at least one [|] and one [-], then the lines
// holding [|]. E.g. [| a | b |], [|---|:-:|], [| 1 | 2 |]; or [a | b],
// [--- | ---]. The delimiter is read to the end of the line, so that a
// border [|] that the lines share as a suffix still counts.
bool holds_bar(const TextLine& line) {
  return std::memchr(line.text, '|', static_cast<std::size_t>(line.length)) != nullptr;
}

// Whether `word` stands anywhere on the line.
bool holds(const TextLine& line, const char* word) {
  const long n = static_cast<long>(std::strlen(word));
  for (long i = 0; i + n <= line.length; ++i) {
    if (std::memcmp(line.text + i, word, static_cast<std::size_t>(n)) == 0) return true;
  }
  return false;
}

bool is_delimiter(const View& v) {
  long end = v.length;
  while (end > v.lead && v.text[end - 1] == ' ') --end;
  bool bar = false;
  bool dash = false;
  for (long i = v.lead; i < end; ++i) {
    const char c = v.text[i];
    if (c == '|') {
      bar = true;
    } else if (c == '-') {
      dash = true;
    } else if (c != ':' && c != ' ') {
      return false;
    }
  }
  return bar && dash;
}

// Rule 3, column-aligned text: lines with inner gaps of two spaces or
// more whose gaps end at one column. E.g. [-h, --help     show help] and
// [-v, --verbose  be loud] both have a gap ending at column 17. A line
// keeps the first few of its gaps, counted in columns from the line start.
// Two spaces after [.], [!] or [?] end a sentence and make no gap, so
// that prose written that way never lines up by chance. Nor do the spaces
// before a box's right border, the marks without a letter or digit that
// end the line: the lines of [ * Some text   *] and [ * in a box.   *]
// are prose in a box, whatever words end them.
struct Gaps {
  static constexpr int kMost = 8;
  long column[kMost];  // the first `count` are set
  int count = 0;
};

// Whether a line that begins with `c` may be a drawing: a mark, but not
// one that begins many lines of prose, a list item or a quote ([*], [(],
// [[], [-], [>], quotes). Most lines begin with a letter.
bool begins_drawing(Byte c) {
  return c != 0 && c < 128 && !byte_is_alnum(c) && std::strchr("*([->\"'`", c) == nullptr;
}

// A line of a drawing, which no line of prose is, among those that
// begins_drawing() lets through: one with a gap (see gaps_of(), `gap`)
// and more marks than letters and digits, or one of three words or more,
// eight marks or more and no letter or digit (a word of marks alone,
// [`[\\-!"#$%&]`], is text that re-flowing set apart). E.g. ASCII art,
// [ \_\ \/\  __/], [\ \____/\ \__/.\_\] and [+------+     +-----+]; not
// [-h, --help   show help]. Bytes beyond ASCII count as neither.
bool is_drawing(const View& v, bool gap) {
  long marks = 0;
  long letters = 0;
  long spaces = 0;
  for (const char* p = v.text + v.start; p < v.text + v.end; ++p) {
    const auto c = static_cast<Byte>(*p);
    if (byte_is_alnum(c)) {
      // Without a gap, the first letter settles it: most lines that
      // begin with a mark are prose, [(see below)].
      if (!gap) return false;
      ++letters;
    } else if (c == ' ') {
      ++spaces;
    } else if (c < 128) {
      ++marks;
    }
  }
  return gap ? marks > letters : marks >= 8 && spaces >= 2;
}

bool ends_in_border(const char* p, const char* end) {
  for (; p < end; p += Utf8Stepper::step(p, end).length) {
    if (*p == ' ' || Utf8Stepper::letter_class(p, end) != CharClass::none) return false;
  }
  return true;
}

// Where a line's gaps may begin: after a list item's marker and a task
// box ([ ], [x]) with the spaces after them, which set off no column.
// E.g. [-  a  b] from 3, [* [ ]  a] from 7, [a  b] from 0.
long gaps_from(const View& v) {
  const Marker marker = item_marker(v.text, v.start, v.end);
  if (marker.bytes == 0) return v.start;
  long from = v.start + marker.bytes;
  while (from < v.end && v.text[from] == ' ') ++from;
  if (from + 3 <= v.end && v.text[from] == '[' && v.text[from + 2] == ']' &&
      (v.text[from + 1] == ' ' || v.text[from + 1] == 'x' || v.text[from + 1] == 'X')) {
    from += 3;
    while (from < v.end && v.text[from] == ' ') ++from;
  }
  return from;
}

template <class Stepper>
Gaps gaps_of(const View& v) {
  Gaps gaps;
  if (v.start >= v.end) return gaps;
  const char* end = v.text + v.end;
  // A gap needs two spaces side by side, which most lines lack.
  const char* pair = find_pair(v.text + v.start, end, ' ', ' ');
  if (pair == end) return gaps;
  const long from = gaps_from(v);
  if constexpr (std::is_same_v<Stepper, ByteStepper>) {
    // A byte is a column: from one pair of spaces to the next, whose run
    // ends before `end` (which drops trailing spaces) and after `from`.
    for (const char* p = v.text + from; gaps.count < Gaps::kMost;) {
      pair = find_pair(p, end, ' ', ' ');
      if (pair == end) break;
      p = pair + 2;
      while (*p == ' ') ++p;
      const char before = pair[-1];
      if (before != '.' && before != '!' && before != '?' && !ends_in_border(p, end)) {
        gaps.column[gaps.count++] = p - v.text;
      }
    }
    return gaps;
  }
  long column = columns_of<Stepper>(v.text, v.text + from);
  long spaces = 0;
  char before = 0;  // the byte before the spaces
  for (const char* p = v.text + from; p < end && gaps.count < Gaps::kMost;) {
    if (*p == ' ') {
      ++spaces;
      ++column;
      ++p;
      continue;
    }
    if (spaces >= 2 && before != '.' && before != '!' && before != '?' && !ends_in_border(p, end)) {
      gaps.column[gaps.count++] = column;
    }
    spaces = 0;
    const CharStep step = Stepper::step(p, end);
    before = p[step.length - 1];
    p += step.length;
    column += step.width;
  }
  return gaps;
}

// Both lists ascend, so one merge finds a shared column.
bool share_column(const Gaps& a, const Gaps& b) {
  int i = 0;
  int j = 0;
  while (i < a.count && j < b.count) {
    if (a.column[i] == b.column[j]) return true;
    if (a.column[i] < b.column[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

// Rule 4, ATX headings: one to six [#] then a space or the end, indented
// at most 3. The length of the run, or 0. E.g. [## Usage] gives 2,
// [#include] and [####### x] give 0.
long heading_level(const View& v) {
  if (v.indent > 3) return 0;
  long i = v.start;
  while (v.at(i) == '#') ++i;
  const long run = i - v.start;
  if (run > 6 || (i < v.end && v.at(i) != ' ')) return 0;
  return run;
}

// Rule 4, the other lines that pass through: a link reference definition
// [[id]: url] and an HTML block line ([<div>], [</p>], [<!-- x -->],
// [<?xml ...>]), both where they begin no paragraph; and the explicit
// markup of reStructuredText ([.. note::], [.. _label:]), whose next line
// is no argument of it. E.g. [[1]: http://x] and [[1]:http://x] pass,
// [[a] b], [<3 x], [<https://x>] and [...] do not.
bool markup_line(const View& v) {
  if (v.indent <= 3 && v.at(v.start) == '[') {
    long i = v.start + 1;
    while (i < v.end && v.at(i) != ']' && v.at(i) != '[') ++i;
    if (i > v.start + 1 && v.at(i) == ']' && v.at(i + 1) == ':') return true;
  }
  if (v.at(v.start) == '<') {
    const Byte after = v.at(v.start + 1);
    if (after == '/' || after == '!' || after == '?') return true;
    // A tag name, then what may follow it in a tag: not [<https://x>].
    long i = v.start + 1;
    while (byte_is_alnum(v.at(i)) || (i > v.start + 1 && v.at(i) == '-')) ++i;
    const Byte stop = v.at(i);
    return byte_is_letter(after) && (stop == ' ' || stop == '>' || stop == '/' || i == v.end);
  }
  return false;
}

// A link reference definition whose URL is on the next line: [[id]:]
// alone.
bool link_label_alone(const View& v) {
  return v.end - v.start >= 4 && v.at(v.start) == '[' && v.at(v.end - 1) == ':' &&
         v.at(v.end - 2) == ']' && markup_line(v);
}

// The closing tag of the raw block (see kRawBlocks) whose opening tag
// begins the line, or none. E.g. [<pre>] gives [</pre>]; [<p>] and
// [<prefix>] give none.
const char* raw_html_closer(const View& v) {
  for (const RawBlock& raw : kRawBlocks) {
    if (!v.starts_with(raw.open)) continue;
    const Byte after = v.at(v.start + static_cast<long>(std::strlen(raw.open)));
    if (after == 0 || after == ' ' || after == '>') return raw.close;
  }
  return nullptr;
}

bool explicit_markup(const View& v) {
  return v.starts_with(".. ") && v.at(v.start + 3) != ' ' && v.start + 3 < v.end;
}

// Rule 4, setext underlines: a line of [=] alone, of three [-] or more
// alone, or of [~] alone at least as wide as the title (three at least),
// which reStructuredText reads as an underline where Markdown would open
// a fence. E.g. under [Title]: [===], [---] and [~~~~~] underline; [--],
// [= =] and [~~~] do not.
bool underlines(const View& v, long title_columns) {
  const Byte c = v.at(v.start);
  if (c != '=' && c != '-' && c != '~') return false;
  const long run = fence_run(v, c);
  if (v.start + run != v.end) return false;
  if (c == '=') return true;
  return run >= 3 && (c == '-' || run >= title_columns);
}

// After a line ending in [::], or a directive for code ([.. code-block::
// python]), the lines indented deeper are literal. Other directives
// ([.. note::]) hold prose.
bool literal_directive_or_colons(const View& v) {
  if (v.starts_with(".. ")) return v.starts_with(".. code") || v.starts_with(".. sourcecode::");
  return v.end - v.start >= 2 && v.text[v.end - 1] == ':' && v.text[v.end - 2] == ':';
}

// Both end in [:] or begin with [.], which settles most lines at once.
inline bool introduces_literal(const View& v) {
  if (v.end <= v.start || (v.text[v.end - 1] != ':' && v.text[v.start] != '.')) return false;
  return literal_directive_or_colons(v);
}

// An alert's marker, which stands alone on the first line of a quote:
// [[!NOTE]], [[!WARNING]]; not [[!note] x] or [[!]].
bool is_alert(const View& v) {
  if (v.end - v.start < 4 || v.at(v.start) != '[' || v.at(v.start + 1) != '!' ||
      v.at(v.end - 1) != ']') {
    return false;
  }
  for (long i = v.start + 2; i < v.end - 1; ++i) {
    if (!byte_is_upper(v.at(i))) return false;
  }
  return true;
}

// A banner: a line framed by runs of three or more of one mark at both
// ends, the last run among the marks that close the line. It passes
// through as a heading does. E.g. [=== Title ===], [*** Note ***] and,
// after the leader [//], [===- Config.h - LTO --*- C++ -*-===//]; not
// [--- a/file] or [== x ==].
bool is_banner(const View& v) {
  const Byte c = v.at(v.start);
  if (c == 0 || c == ' ' || c >= 128 || byte_is_alnum(c)) return false;
  if (fence_run(v, c) < 3) return false;
  long tail = v.end;
  while (tail > v.start && v.at(tail - 1) < 128 && !byte_is_alnum(v.at(tail - 1))) --tail;
  if (tail == v.start) return false;
  long run = 0;
  for (long i = tail; i < v.end; ++i) {
    run = v.at(i) == c ? run + 1 : 0;
    if (run == 3) return true;
  }
  return false;
}

// Rule 6, trailers and mail headers: [Token: value], the token letters
// and digits with inner hyphens. E.g. [Signed-off-by: A <a@x>] (with a
// hyphen), [Subject: Hi]; not [a -b: c], [Note:] or [Args: ] alone.
// The end of the token, at its colon, or -1.
long token_end(const View& v, bool& hyphen) {
  long i = v.start;
  hyphen = false;
  if (!byte_is_alnum(v.at(i))) return -1;
  while (byte_is_alnum(v.at(i)) || (v.at(i) == '-' && byte_is_alnum(v.at(i + 1)))) {
    if (v.at(i) == '-') hyphen = true;
    ++i;
  }
  return v.at(i) == ':' ? i : -1;
}

bool trailer_form(const View& v, bool& hyphen) {
  const long colon = token_end(v, hyphen);
  // `end` drops trailing spaces, so a space before it has a value after it.
  return colon >= 0 && v.at(colon + 1) == ' ';
}

// Rule 6, a mail's header block: at the start of the text, a run of
// [Name: value] lines (the value may be empty, and an mbox's [From ] line
// may come first), with the lines indented under one of them that
// continue it. It is the whole section or two lines or more, so that a
// text opening with [Note: a b] and prose under it has none. E.g.
// [From: a], [Subject: b], [  c], [Hi,]: 3 lines; [net: fix x] alone (a
// commit's subject): 1. The number of its lines, or 0.
long header_end(const TextLine* first, const LineInfo* info, long count,
                const StructureState& state) {
  if (!state.text_start) return 0;
  long k = 0;
  for (; k < count && !(info[k].flags & LINE_BODILESS); ++k) {
    const View v = view_of(first[k], info[k], state);
    bool hyphen = false;
    const long colon = token_end(v, hyphen);
    // The first line has a value: [Args:] over [  a: one] is no header.
    const bool field = (colon >= 0 && (k > 0 || colon + 1 < v.end) &&
                        (colon + 1 == v.end || v.at(colon + 1) == ' ')) ||
                       (k == 0 && v.starts_with("From "));
    const bool folded = k > 0 && first[k].length > 0 && first[k].text[0] == ' ';
    if (!field && !folded) break;
  }
  return k == count || k >= 2 ? k : 0;
}

// Rule 7: a line holding one word and a colon, such as [Args:] or
// [Returns:]. E.g. [Raises:] is one, [See below:] and [a: b] are not.
// From `from`, the end of the word, or `from` itself when none is there.
long word_end(const View& v, long from) {
  long i = from;
  while (byte_is_alnum(v.at(i)) || v.at(i) == '_' || v.at(i) == '-') ++i;
  return i;
}

bool word_and_colon(const View& v) {
  // The colon must end the body, which settles most lines at once.
  if (v.end <= v.start || v.text[v.end - 1] != ':') return false;
  const long i = word_end(v, v.start);
  return i > v.start && v.at(i) == ':' && i + 1 == v.end;
}

// A label: one word and a colon, or two words and a colon. E.g.
// [Returns:], [IR output:], [See also:]; not [a b c:].
// The start of the last word, or -1.
long label_word(const View& v) {
  // The colon must end the body, which settles most lines at once.
  if (v.end <= v.start || v.text[v.end - 1] != ':') return -1;
  const long i = word_end(v, v.start);
  if (i == v.start) return -1;
  if (v.at(i) == ':' && i + 1 == v.end) return v.start;
  if (v.at(i) != ' ') return -1;
  const long j = word_end(v, i + 1);
  return j > i + 1 && v.at(j) == ':' && j + 1 == v.end ? i + 1 : -1;
}

// The labels that may be followed by code, indented any amount deeper:
// their last word is [Example], [Examples], [Usage] or [Output], either
// case first, e.g. [Example:], [IR output:]. Other sections ([Returns:])
// hold prose indented under them.
bool introduces_code(const View& v) {
  const long from = label_word(v);
  if (from < 0) return false;
  const long n = v.end - 1 - from;
  const char* word = v.text + from;
  auto equals = [&](const char* name) {
    const long m = static_cast<long>(std::strlen(name));
    return n == m && (word[0] | 0x20) == name[0] &&
           std::memcmp(word + 1, name + 1, static_cast<std::size_t>(m - 1)) == 0;
  };
  return equals("example") || equals("examples") || equals("usage") || equals("output");
}

// Rule 7, entries. Under a header (a [Word:] line, a prose line ending in
// [:] whose next line is deeper, or an underlined title) each entry
// [name: text] or [name (type): text] starts a paragraph, the name of
// letters, digits, [_], [.] and [*]; and a term whose definition is
// indented under it passes through. E.g. [Attributes:], [  width (default:
// 70)], [    the width], [  size: the size]: the term [width (default:
// 70)] passes through, [the width] and the entry [size: the size] start
// paragraphs. [a sentence: with words] is no entry. An entry's text
// starts after its colon and the spaces after it, and its later lines
// hang under that text as a list item's do. The text's start, or 0 for
// no entry: [  size: the size] gives 8; [x:] gives 2, the end.
long entry_text(const View& v) {
  long i = entry_name_end(v.text, v.start, v.end);
  if (i == v.start) return 0;
  if (v.at(i) == ' ' && v.at(i + 1) == '(') {
    i += 2;
    while (i < v.end && v.at(i) != ')' && v.at(i) != '(') ++i;
    if (v.at(i) != ')') return 0;
    ++i;
  }
  if (v.at(i) != ':' || (i + 1 < v.end && v.at(i + 1) != ' ')) return 0;
  ++i;
  while (v.at(i) == ' ') ++i;
  return i;
}

// Where an entry's later lines begin: under its text where the line after
// it begins there; else four characters in from its name, as Google's
// style for docstrings has them, so that a long name and type leave the
// text its room. E.g. [  mode (str): how], [              read] hang
// under [how]; [  mode (str): how], [      read] and a lone line hang at
// column 6. The offset in the entry's line, at most `entry`.
template <class Stepper>
long entry_hang(const View& v, long entry, const View& next, bool has_next) {
  if (has_next && next.start == entry && next.lead == v.lead) return entry;
  long hang = v.start;
  for (int n = 0; n < 4 && hang < entry; ++n) {
    hang += static_cast<long>(Stepper::step(v.text + hang, v.text + v.end).length);
  }
  return hang < entry ? hang : entry;
}

bool is_entry(const View& v) {
  return entry_text(v) > 0;
}

// Rule 7, doc tags (see doc_tag_at()) after the indentation: [@param x],
// [\return y], [:raises E:].
bool starts_doc_tag(const View& v) {
  // Settled here for the lines that begin with a letter, most of them.
  const Byte c = v.at(v.start);
  return (c == '@' || c == '\\' || c == ':') && doc_tag_at(v.text, v.start, v.end);
}

// Rule 6 over the whole section: the lines of [Token: value] form at its
// end, at one indentation, two or more of them, or one whose token holds
// a hyphen standing alone (after a blank line); not the entries under a
// [Word:] line less indented just before them. The index of the first, or
// `count` for none. E.g. [Fix it.], [Signed-off-by: A], [Acked-by: B]: 1;
// [Fix it.], [Signed-off-by: A]: none.
long trailer_start(const TextLine* first, const LineInfo* info, long count,
                   const StructureState& state) {
  long k = count;
  long indent = -1;
  bool hyphen = false;
  while (k > 0 && !(info[k - 1].flags & LINE_BODILESS)) {
    // A line without a [:] is no trailer, which settles most sections.
    const TextLine& line = first[k - 1];
    if (std::memchr(line.text, ':', static_cast<std::size_t>(line.length)) == nullptr) break;
    const View v = view_of(line, info[k - 1], state);
    bool has_hyphen = false;
    if (!trailer_form(v, has_hyphen) || (indent >= 0 && v.indent != indent)) break;
    indent = v.indent;
    hyphen = hyphen || has_hyphen;
    --k;
  }
  const long run = count - k;
  if (run == 0 || (run == 1 && (!hyphen || (k > 0 && !(info[k - 1].flags & LINE_BODILESS))))) {
    return count;
  }
  if (k > 0 && !(info[k - 1].flags & LINE_BODILESS)) {
    const View before = view_of(first[k - 1], info[k - 1], state);
    if (word_and_colon(before) && before.indent < indent) return count;
  }
  return k;
}

// Commented-out code: a line whose text is glued to the comment mark
// [#] or [//] that the lines of its section share, where another line
// sets its text off by a space. E.g. [# Not yet:] then [#x = f(y)]: the
// second passes through; [#a b] and [#c d] alone are prose.
bool glued_to_mark(const TextLine& line, const LineInfo& info) {
  const long prefix = info.prefix_len;
  if (prefix <= 0 || prefix >= line.length || line.text[prefix] == ' ') return false;
  const char mark = line.text[prefix - 1];
  return mark == '#' || (mark == '/' && prefix >= 2 && line.text[prefix - 2] == '/');
}

bool sets_off_text(const TextLine& line, const LineInfo& info) {
  const long prefix = info.prefix_len;
  return prefix > 0 && prefix < line.length &&
         (line.text[prefix] == ' ' || line.text[prefix - 1] == ' ');
}

// Rule 5, hard breaks: a body ending in [\] (not [\\]), or a line ending
// in two spaces or more. E.g. [one\] and [one  ] break; [a\\] does not.
bool ends_in_backslash(const View& v) {
  return v.end > v.start && v.text[v.end - 1] == '\\' &&
         !(v.end - 2 >= v.start && v.text[v.end - 2] == '\\');
}

bool ends_in_two_spaces(const TextLine& line) {
  return line.length >= 2 && line.text[line.length - 1] == ' ' && line.text[line.length - 2] == ' ';
}

// Rule 2, indented code: where code may start (after a blank line, a
// line ending in [::] or a label such as [Example:]), a line indented four
// columns deeper than the prose before it, or after [::] any amount
// deeper. E.g. after [Intro] at depth 0 and a blank line, [    x = 1] at
// depth 4 is code and [   x] at depth 3 is not.
bool code_at_depth(long depth, const StructureState& state) {
  return state.code_may_start && state.prose_indent >= 0 &&
         depth >= state.prose_indent + (state.literal ? 1 : 4);
}

// A leader that reaches past the measured prefix (a comment's star after
// it, more of its mark) becomes the line's prefix, with one space after it.
void take_leader(const View& v, LineInfo& record) {
  if (v.lead > record.prefix_len) {
    record.prefix_len = v.text[v.lead] == ' ' ? v.lead + 1 : v.lead;
  }
}

// After a line of prose or another line at its own depth (no code): code
// is measured from its depth, and a line at or left of the last list
// item's marker ends the list.
void follow_prose_depth(const View& v, StructureState& state) {
  state.prose_indent = v.depth;
  if (state.item_column >= 0 && v.start <= state.item_column) state.item_column = -1;
}

// What view_of() reads of the state, and only where a [*] makes it
// (View::read_state). The view of the next line, made ahead for the rules
// about neighbours, serves as the line's own view when it read none of
// the state or the state has not changed since.
struct ViewState {
  long item_column;
  bool in_comment;
  bool star_may_lead;
  bool star_text;
  bool operator==(const ViewState&) const = default;
};

ViewState view_state(const StructureState& state) {
  return {state.item_column, state.in_comment, state.star_may_lead, state.star_text};
}

// What a line plainly is by its own bytes and the next line's, where no
// block or run is open and the line is no code, trailer, mail header,
// aligned text or text glued to a comment mark: most lines are settled
// here without asking every rule.
//   prose: the body begins with no byte that opens a fence, a doctest, a
//     heading or markup, nor with a run of three marks (a banner), holds
//     text and does not end in [:] (no [Word:] header, label or field
//     list); the next line, if any, is no underline (one byte repeated
//     alone), and when the line holds a [|], the next begins with no byte
//     of a table's delimiter. No rule but those of prose can take it.
//   bare: a body without text that opens no fence, doctest or HTML block,
//     ends in no [:] and heads no table: it passes through, and no rule
//     changes more than a line without text does.
// E.g. [See the notes.] or [* Fix it] then [- More text] is prose; [ */]
// and [/**] are bare; [Title] then [=====], [Returns:], [# x], [*** Note
// ***], [<!--], [* ```] and [1986 | a year] then [--- | ---] are none.
enum class Plain : unsigned char { none, prose, bare };

template <class Stepper>
Plain plain_line(const TextLine& line, const View& v, const View* next,
                 const CharTable& body_chars) {
  const Byte c = v.at(v.start);
  if (c == '`' || c == '~' || c == '>' || c == '<') return Plain::none;
  if (v.end > v.start && v.text[v.end - 1] == ':') return Plain::none;
  // A list item whose text is a fence opens it: [* ```], [1. ~~~].
  long t = v.start;
  while (t < v.end && v.text[t] != ' ') ++t;
  while (t < v.end && v.text[t] == ' ') ++t;
  const Byte f = v.at(t);
  if ((f == '`' || f == '~') && v.at(t + 1) == f && v.at(t + 2) == f) return Plain::none;
  if (next != nullptr) {
    const Byte n = next->at(next->start);
    if (n == 0) return Plain::none;
    if ((n == '-' || n == '=' || n == '~') && fence_run(*next, n) == next->end - next->start) {
      return Plain::none;
    }
    if ((n == '|' || n == '-' || n == ':') && holds_bar(line)) return Plain::none;
  }
  if (byte_is_alnum(c)) return Plain::prose;
  // A letter or digit second, or after a space third ([- x]), settles
  // most of the others.
  const Byte second = v.at(v.start + 1);
  if (!byte_is_alnum(second) && !(second == ' ' && byte_is_alnum(v.at(v.start + 2))) &&
      !has_text<Stepper>(v, body_chars)) {
    return Plain::bare;
  }
  if (c == '#' || c == '[' || c == '.' || (v.at(v.start + 1) == c && v.at(v.start + 2) == c)) {
    return Plain::none;
  }
  return Plain::prose;
}

// Tells, line by line from the front of a section, whether a line holds a
// byte (`byte` alone) or a pair of bytes (`byte`, then `second`). Lines
// that follow each other in memory, one terminator between them (a
// section's lines are mostly stored so), are searched as one text, so
// that a section where the bytes are rare takes a search or two instead
// of one a line; the terminator matches neither byte. E.g. for [*/] over
// [ * a], [ * b */], [x]: asked for line 0, one search finds line 1, and
// lines 0 and 1 are answered from it; asked for line 2, a search from
// there finds nothing.
class LineFinder {
 public:
  LineFinder(const TextLine* first, long count, char byte, char second = 0)
      : first_(first), count_(count), byte_(byte), second_(second) {}

  // Whether line k holds the byte or pair; k never goes back.
  bool holds(long k) {
    if (k > found_) find_from(k);
    return k == found_;
  }

 private:
  const char* search(const char* from, const char* to) const {
    if (second_ == 0) {
      const void* at = std::memchr(from, byte_, static_cast<std::size_t>(to - from));
      return at == nullptr ? to : static_cast<const char*>(at);
    }
    return find_pair(from, to, byte_, second_);
  }

  // Sets found_ to the first line from k on that holds it, or count_.
  void find_from(long k) {
    while (k < count_) {
      if (k > last_) {
        last_ = k;
        while (last_ + 1 < count_ &&
               first_[last_ + 1].text == first_[last_].text + first_[last_].length + 1) {
          ++last_;
        }
      }
      const char* to = first_[last_].text + first_[last_].length;
      const char* at = search(first_[k].text, to);
      if (at != to) {
        while (at >= first_[k].text + first_[k].length) ++k;
        found_ = k;
        return;
      }
      k = last_ + 1;
    }
    found_ = count_;
  }

  const TextLine* first_;
  long count_;
  char byte_;
  char second_;
  long found_ = -1;  // the line found by the last search
  long last_ = -1;   // the last line of the lines one after another that it searched
};

// The runs of lines that pass through within a section.
enum class Run : unsigned char { none, code, doctest, table };

// A comment's leader that begins a line alone in its section: no other
// line shows that it is shared, so it is known by its marks ([//], [--],
// [::], [;], [%], up to four marks in all, then a space), and the lines that
// re-flowing makes keep it, with the spaces after it as a shared prefix
// keeps them. E.g. [//   a long remark] takes the prefix [//   ]. A [#]
// line reads as a heading, a star is found by view_of(), [>] is a quote.
void take_lone_leader(const TextLine& line, LineInfo& record) {
  const char* text = line.text;
  long pos = record.prefix_len;
  while (pos < line.length && text[pos] == ' ') ++pos;
  const char mark = pos < line.length ? text[pos] : 0;
  long end = pos;
  if (mark == '/' || mark == '-' || mark == ':') {
    if (pos + 1 >= line.length || text[pos + 1] != mark) return;
    end = pos + 2;
    while (end < line.length && (text[end] == mark || (mark == '/' && text[end] == '!'))) ++end;
  } else if (mark == ';' || mark == '%') {
    while (end < line.length && text[end] == mark) ++end;
  } else {
    return;
  }
  if (end >= line.length || text[end] != ' ' || end - pos > 4) return;
  while (end < line.length && text[end] == ' ') ++end;
  long last = line.length - record.suffix_len;
  while (last > end && text[last - 1] == ' ') --last;
  // A line that ends in its mark as well is framed by it, a banner:
  // [-- Setup --], [------ Date: parsing ------].
  if (last <= end || text[last - 1] == mark) return;
  record.prefix_len = static_cast<std::int32_t>(end);
}

// Whether a line is prose that continues its paragraph, on its bytes and
// the next line's alone, where no block, run, entry list, mail header or
// trailer is open (which the caller sees to): a sufficient condition,
// cheaper than asking the rules, which it never contradicts. The body
// begins with a letter that opens no list item ([a)], [e.g.] are left to
// the rules), ends in no [:] or [\], has no gap of two spaces, and the
// line holds no [|] (no table row); no hard break ends it, its depth opens
// no code and no comment mark has its text glued to it; the next line
// ends in no [=], [-] or [~], so it underlines nothing. `k` is the line's
// place in its section, and `bars` tells which lines hold a [|]. E.g.
// [The one user created] is such a line, [* Fix it], [Returns:], [a) x],
// [x  y] and [Title] over [=====] are not.
template <class Stepper>
bool continues_prose(const TextLine& line, const LineInfo& record, const View& v,
                     const TextLine* next, const LineInfo* next_record, bool spaced,
                     LineFinder& bars, long k, const StructureState& state) {
  const Byte c = v.at(v.start);
  if (!byte_is_upper(c) &&
      !(byte_is_lower(c) && v.at(v.start + 1) != '.' && v.at(v.start + 1) != ')')) {
    return false;
  }
  const char last = v.text[v.end - 1];
  if (last == ':' || last == '\\' || (next != nullptr && ends_in_two_spaces(line)) ||
      code_at_depth(v.depth, state) || (spaced && glued_to_mark(line, record)) || bars.holds(k)) {
    return false;
  }
  if (next != nullptr) {
    // The last byte of the next line's body, where view_of() ends it: an
    // underline is made of it alone.
    const long prefix = next_record->prefix_len < 0              ? 0
                        : next_record->prefix_len < next->length ? next_record->prefix_len
                                                                 : next->length;
    long e = next->length - next_record->suffix_len;
    if (e < prefix) e = prefix;
    while (e > 0 && next->text[e - 1] == ' ') --e;
    const char under = e > 0 ? next->text[e - 1] : ' ';
    if (under == '=' || under == '-' || under == '~') return false;
  }
  const char* end = v.text + v.end;
  return find_pair(v.text + v.start, end, ' ', ' ') == end || gaps_of<Stepper>(v).count == 0;
}

// One pass over the lines, each read a few times at most (as the line
// itself, as the next line of the one before, and by the section-wide
// checks for mail and trailers). Worked example, the comment block
//   0 [# For example::]       prose, ends in [::]: code may start, at
//                             any indentation deeper than 1
//   1 [#]                     vacant: a blank line
//   2 [#     with x() as s:]  indentation 5 > 1: code, verbatim
//   3 [#         f = 1]       still deeper than 1: verbatim
//   4 [#]                     vacant: the run goes on
//   5 [# All done.]           indentation 1: prose, starts a paragraph
//
// With kFast, lines of prose that go on (see continues_prose()) take a
// short way, other plain lines (see plain_line()) skip the other
// rules, and a line's view made ahead is kept; without, every rule is
// asked of every line, which the tests compare with.
template <class Stepper, bool kFast>
void mark_section(const TextLine* first, const TextLine* end, LineInfo* info,
                  const StructureOptions& options, StructureState& state) {
  const long count = end - first;
  if (count == 0) return;
  if (count == 1 && !(info[0].flags & (LINE_BODILESS | LINE_VERBATIM | LINE_INVISIBLE))) {
    take_lone_leader(first[0], info[0]);
  }
  state.star_may_lead = true;
  const bool mail = quoted_mail(first, info, count, options, state);
  const long trailers = trailer_start(first, info, count, state);
  const long headers = header_end(first, info, count, state);
  state.text_start = false;
  bool spaced = false;  // some line sets its text off from the prefix by a space
  for (long k = 0; k < count && !spaced; ++k) {
    spaced = !(info[k].flags & LINE_BODILESS) && sets_off_text(first[k], info[k]);
  }
  bool html_block = false;  // an HTML block began in this section: it runs to its end
  Run run = Run::none;
  long entry_min = -1;        // under a header: the least indentation of its entries; -1 outside
  bool starts_next = false;   // the next line with a body starts a paragraph
  bool in_paragraph = false;  // the line before is prose that the next line may continue
  bool previous_has_gaps = false;
  Gaps previous_gaps;
  bool underline_due = false;    // the line before was a title: an underline of [~] opens no fence
  bool destination_due = false;  // the line before was [[id]:] alone: this one holds its URL
  long code_threshold = 0;       // the depth that a run of code keeps
  // The line before, when it is prose: a [Word:] line after one of the
  // form [Name: value] heads a field list. Read only for such a line.
  bool previous_prose = false;
  View previous_view;  // its text, start and end, which that reads
  View ahead;          // under kFast: the view of line `ahead_of`, made ahead
  long ahead_of = -1;
  ViewState ahead_state{};
  // Under kFast: the lines that may close a comment, and those that hold a [|].
  LineFinder closers(first, count, '*', '/');
  LineFinder bars(first, count, '|');
  for (long k = 0; k < count; ++k) {
    LineInfo& record = info[k];
    // A line that the quote step inserted and hides was never read: it
    // ends no run (a doctest's output under [q i] goes on after it).
    if (record.flags & LINE_INVISIBLE) continue;
    const TextLine& line = first[k];
    const View v = kFast && ahead_of == k && (!ahead.read_state || ahead_state == view_state(state))
                       ? ahead
                       : view_of(line, record, state);
    if constexpr (kFast) {
      // Most lines of a text are prose that goes on: of all that follows
      // only what a line of prose changes is done.
      if (!(record.flags & LINE_BODILESS) && state.fence_char == 0 && run == Run::none &&
          entry_min < 0 && !html_block && !state.html_comment && !underline_due &&
          !destination_due && k < trailers && k >= headers &&
          continues_prose<Stepper>(line, record, v, k + 1 < count ? &first[k + 1] : nullptr,
                                   k + 1 < count ? &info[k + 1] : nullptr, spaced, bars, k,
                                   state)) {
        if (state.in_comment && closers.holds(k)) follow_comment(line, v.start, state);
        follow_star_text(line, state);
        state.star_may_lead = v.star_led;
        previous_has_gaps = false;
        in_paragraph = true;
        if (starts_next) record.flags |= LINE_STARTS_PARAGRAPH;
        starts_next = false;
        take_leader(v, record);
        follow_prose_depth(v, state);
        previous_prose = true;
        previous_view = v;
        state.literal = false;
        state.code_may_start = false;
        continue;
      }
    }
    if (!(kFast && state.in_comment && !closers.holds(k))) follow_comment(line, v.start, state);
    follow_star_text(line, state);
    state.star_may_lead = (record.flags & LINE_BODILESS) || v.star_led;
    auto pass_through = [&record] {
      record.flags = static_cast<unsigned char>((record.flags | LINE_VERBATIM) & ~LINE_BODILESS);
    };
    auto previous_field = [&] {
      bool hyphen = false;
      return previous_prose && trailer_form(previous_view, hyphen);
    };
    const bool ends_html_comment = state.html_comment && holds(line, state.html_closer);
    if (record.flags & LINE_BODILESS) {
      const bool vacant = record.repeat_char == ' ';
      // A line of one repeated byte within a fence, an HTML comment, code
      // or a doctest belongs to it, as Python's [...] and [>>>] do, and is
      // not drawn out as a rule. So does a thematic break outside any
      // leader ([---], [***], [___]), which Markdown reads as one.
      const bool rule_mark =
          record.repeat_char == '-' || record.repeat_char == '*' || record.repeat_char == '_';
      // Within a fence or HTML a line is as it stands even when the
      // section's affixes take all of it: [}] closing code after a line
      // that ends in [}] too.
      // So is a table's delimiter row between its bars ([| ----- |]).
      const bool raw = (state.fence_char != 0 && !closes_fence(v, state)) || state.html_comment ||
                       html_block || (run == Run::table && holds_bar(line));
      if (raw || (!vacant &&
                  ((run == Run::code && v.depth >= code_threshold) || run == Run::doctest ||
                   (!mail && starts_doctest(v)) || (v.lead == 0 && rule_mark && !underline_due)))) {
        pass_through();
        if (run == Run::none && starts_doctest(v)) run = Run::doctest;
      }
      if (ends_html_comment) state.html_comment = false;
      // A fence may stand on a line that is all one repeated byte.
      if (state.fence_char != 0) {
        if (closes_fence(v, state)) state.fence_char = 0;
        continue;
      }
      if (record.flags & LINE_VERBATIM) continue;
      const bool underline = underline_due;
      underline_due = false;
      if (underline) {
        // A heading's underline passes through with its title, not drawn
        // out as a rule: Markdown reads [Title] over [=====] as a heading.
        pass_through();
      }
      if (!underline && opens_fence(v, state)) continue;
      if (!(run == Run::code && vacant) && !(run == Run::table && holds_bar(line))) run = Run::none;
      entry_min = vacant ? -1 : (underline ? v.indent : entry_min);
      // A list item without text ([-] alone) ends with the blank line
      // after it, so code after that is as deep as from its marker's
      // column: [-], [], [    code] is code, as Markdown reads it.
      if (vacant && state.item_column >= 0 && run != Run::code) {
        const long bullet = lone_bullet_column(line);
        if (bullet >= 0) state.prose_indent = bullet;
      }
      state.code_may_start = true;
      previous_has_gaps = false;
      in_paragraph = false;
      continue;
    }
    const Gaps gaps = gaps_of<Stepper>(v);
    const bool drawing = begins_drawing(v.at(v.start)) && is_drawing(v, gaps.count > 0);
    bool aligned = previous_has_gaps && share_column(previous_gaps, gaps);
    const View next = k + 1 < count ? view_of(first[k + 1], info[k + 1], state) : View{};
    if constexpr (kFast) {
      ahead = next;
      ahead_of = k + 1;
      if (next.read_state) ahead_state = view_state(state);
    }
    if (!aligned && k + 1 < count && gaps.count > 0 && !(info[k + 1].flags & LINE_BODILESS)) {
      aligned = share_column(gaps, gaps_of<Stepper>(next));
    }
    // A line without gaps shares no column.
    previous_has_gaps = gaps.count > 0;
    if (previous_has_gaps) previous_gaps = gaps;
    // Back at a label's depth from the prose under it: [Request:], [    x],
    // [Reply:] make two labels.
    const bool back_to_label = entry_min >= 0 && v.indent < entry_min;
    if (back_to_label) entry_min = -1;
    const bool next_deeper =
        k + 1 < count && !(info[k + 1].flags & LINE_BODILESS) && next.indent > v.indent;
    const bool underline = underline_due;
    underline_due = false;
    const bool destination = destination_due;
    destination_due = false;

    bool verbatim = true;
    bool term = false;    // a term of a definition list, its definition indented under it
    bool header = false;  // a [Word:] line
    bool content = true;  // inside code or a table: the prose around it is unchanged
    const bool indented_code = code_at_depth(v.depth, state);
    const Plain plain =
        kFast && state.fence_char == 0 && run == Run::none && entry_min < 0 && !indented_code &&
                !destination && !drawing && k < trailers && k >= headers && !html_block &&
                !state.html_comment && !aligned && !(spaced && glued_to_mark(line, record))
            ? plain_line<Stepper>(line, v, k + 1 < count ? &next : nullptr, options.body_chars)
            : Plain::none;
    if (plain != Plain::none) {
      content = false;
      verbatim = plain == Plain::bare;
    } else if (state.fence_char != 0) {
      if (closes_fence(v, state)) {
        state.fence_char = 0;
        state.code_may_start = true;
      }
    } else if (k < headers || html_block || state.html_comment) {
      if (ends_html_comment) state.html_comment = false;
      // Code may follow a header block as it follows prose: deeper than
      // its least indented line. E.g. [Usage: run it], [], [    make x].
      if (k < headers && (k == 0 || v.depth < state.prose_indent)) state.prose_indent = v.depth;
    } else if (run == Run::doctest || (run == Run::table && holds_bar(line)) ||
               (run == Run::code && v.depth >= code_threshold)) {
    } else if (!underline && (opens_fence(v, state) || item_opens_fence(v, state))) {
      run = Run::none;
    } else if (holds_bar(line) && k + 1 < count && is_delimiter(next)) {
      // Before indented code: a table's bars may be its leader, so that
      // an empty first cell ([|      | npm |]) reads as deep indentation.
      run = Run::table;
    } else if (indented_code && !(entry_min >= 0 && is_entry(v))) {
      run = Run::code;
      code_threshold = state.prose_indent + (state.literal ? 1 : 4);
    } else if (!mail && starts_doctest(v)) {
      run = Run::doctest;
    } else {
      run = Run::none;
      content = false;
      const long level = heading_level(v);
      auto same_heading = [&](long j) {
        if (j < 0 || j >= count) return false;
        const View other = j == k + 1 ? next : view_of(first[j], info[j], state);
        return heading_level(other) == level;
      };
      const bool heading = level > 0 && !same_heading(k - 1) && !same_heading(k + 1);
      const bool text = has_text<Stepper>(v, options.body_chars);
      // Only an underline of [~] needs the title's width.
      const long title_columns =
          next.at(next.start) == '~' ? columns_of<Stepper>(v.text + v.start, v.text + v.end) : 0;
      const bool setext = text && k + 1 < count && underlines(next, title_columns);
      underline_due = setext;
      term = entry_min >= 0 && next_deeper && text && !is_entry(v) &&
             item_marker(v.text, v.start, v.end).bytes == 0;
      // HTML and link references do not interrupt a paragraph: the
      // lines are text there, and a line that re-flowing put first
      // would read otherwise the next time.
      // A block element's tag ([<div>], [</details>]) does.
      const bool markup = (markup_line(v) && !(in_paragraph && !starts_next)) || destination ||
                          explicit_markup(v) || block_tag_at(v.text, v.start, v.end);
      destination_due = markup && !destination && link_label_alone(v);
      // An HTML block outside any leader runs to the end of its section;
      // an HTML comment or raw block to its closer, which may end this
      // very line: [<!-- x -->] and then [```] opens a fence.
      if (markup && v.lead == 0 && v.at(v.start) == '<') {
        state.html_closer = v.starts_with("<!--") ? "-->" : raw_html_closer(v);
        html_block = state.html_closer == nullptr;
        state.html_comment = !html_block && !holds(line, state.html_closer);
      }
      // Nor does a label, which a paragraph's last line may be; but a
      // [Word:] line after a field ([Name:   value]) heads a field list.
      header = (word_and_colon(v) || introduces_code(v)) &&
               (!(in_paragraph && !starts_next) || (word_and_colon(v) && previous_field()) ||
                back_to_label);
      verbatim = k >= trailers || heading || markup || setext || !text || aligned || header ||
                 term || is_banner(v) || is_alert(v) || drawing ||
                 (spaced && glued_to_mark(line, record));
    }

    if (verbatim) {
      record.flags =
          static_cast<unsigned char>((record.flags | LINE_VERBATIM) & ~LINE_STARTS_PARAGRAPH);
      starts_next = true;
      in_paragraph = false;
      previous_prose = false;
      if (!content) {
        follow_prose_depth(v, state);
        state.literal = introduces_literal(v);
        if (header) {
          entry_min = v.indent + 1;
          state.code_may_start = introduces_code(v);
          state.literal = state.literal || state.code_may_start;
        } else {
          if (underline) entry_min = v.indent;
          state.code_may_start = !term;
        }
      }
      continue;
    }

    // A line of prose.
    in_paragraph = true;
    bool entry_line = false;  // an entry under a label
    if (starts_next) record.flags |= LINE_STARTS_PARAGRAPH;
    starts_next = false;
    take_leader(v, record);
    const Marker marker = item_marker(v.text, v.start, v.end);
    long text_indent = v.indent;  // where the line's text begins: after an item's marker
    if (marker.bytes > 0) {
      long text_start = v.start + marker.bytes;
      while (text_start < v.end && v.text[text_start] == ' ') ++text_start;
      text_indent = v.indent + marker.columns + (text_start - v.start - marker.bytes);
      record.flags |= LINE_STARTS_PARAGRAPH;
      record.item_prefix_len = text_start;
      record.prefix_len = v.lead;
      state.item_column = v.start;
      state.prose_indent = v.depth + marker.columns + (text_start - v.start - marker.bytes);
    } else {
      const long entry = entry_min >= 0 ? entry_text(v) : 0;
      entry_line = entry > 0;
      if (entry > 0) {
        record.flags |= LINE_STARTS_PARAGRAPH;
        if (entry < v.end) {
          record.item_prefix_len = entry_hang<Stepper>(v, entry, next, k + 1 < count);
          record.prefix_len = v.lead;
        }
      } else if (starts_doc_tag(v)) {
        record.flags |= LINE_STARTS_PARAGRAPH;
      }
      follow_prose_depth(v, state);
    }
    previous_prose = true;
    previous_view = v;
    // Spaces that end a section's last line break nothing.
    if (ends_in_two_spaces(line) && k + 1 < count) {
      record.flags |= LINE_HARD_BREAK;
      starts_next = true;
    } else if (ends_in_backslash(v)) {
      starts_next = true;
    }
    state.literal = introduces_literal(v);
    state.code_may_start = state.literal;
    // Entries stand deeper than the text of the line before them: under
    // [- The list of codes:] the line [  9 (TAB), 10 (LF)] continues the
    // item, as it would continue the paragraph [The list of codes:].
    // An entry whose text stands under it ([x (int):], [    The x.]) keeps
    // the entries' depth: the next one at its own depth is an entry too.
    if (!state.literal && v.text[v.end - 1] == ':' && next_deeper && next.indent > text_indent) {
      if (!entry_line) entry_min = v.indent + 1;
      starts_next = true;
    }
  }
}

}  // namespace

void structure_blank_line(StructureState& state) {
  state.code_may_start = true;
}

void mark_structure(const TextLine* first, const TextLine* end, LineInfo* info,
                    const StructureOptions& options, StructureState& state) {
  if (options.utf8) {
    mark_section<Utf8Stepper, true>(first, end, info, options, state);
  } else {
    mark_section<ByteStepper, true>(first, end, info, options, state);
  }
}

void mark_structure_plain(const TextLine* first, const TextLine* end, LineInfo* info,
                          const StructureOptions& options, StructureState& state) {
  if (options.utf8) {
    mark_section<Utf8Stepper, false>(first, end, info, options, state);
  } else {
    mark_section<ByteStepper, false>(first, end, info, options, state);
  }
}

}  // namespace kox
