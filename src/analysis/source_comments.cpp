#include "analysis/source_comments.h"

#include <cstring>
#include <initializer_list>

#include "support/byte_class.h"
#include "support/utf8.h"

namespace kox {

namespace {

// What a line is, as the language's scan finds it.
enum LineKind : unsigned char {
  kCode,         // code, or a comment that shares its line with code
  kLineComment,  // indentation, a line comment's marker, the comment
  kBlockLine,    // a line of a block comment or docstring (see Block)
};

struct LineMark {
  LineKind kind;
  std::size_t marker;  // line comment: offset of its marker in the text
  std::size_t marker_length;
};

// A block comment or docstring that starts its first line (after the
// indentation) and ends its last (before trailing white space).
struct Block {
  std::size_t first;  // lines, both included
  std::size_t last;
  std::size_t opened;  // offset after the opener: "/*" or the quotes
  std::size_t closer;  // offset of the closer: "*/" or the quotes
  bool docstring;
};

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Text that starts four spaces or a tab in.
bool indented_as_code(const char* begin, const char* end) {
  return (end - begin > 4 && std::memcmp(begin, "    ", 4) == 0) || (begin < end && *begin == '\t');
}

bool is_word_byte(unsigned char c) {
  return byte_is_alnum(c) || c == '_' || c >= 0x80;
}

struct Scanner {
  const char* t;
  std::size_t n;
  SourceLanguage language;
  SourceScan& scan;
  ItemArray<LineMark> marks{};
  ItemArray<Block> blocks{};
  ErrorMessage& message;

  unsigned char at(std::size_t i) const { return i < n ? static_cast<unsigned char>(t[i]) : 0; }
  bool starts(std::size_t i, const char* word) const {
    const std::size_t k = std::strlen(word);
    return i + k <= n && std::memcmp(t + i, word, k) == 0;
  }
  const SourceLine& line(std::size_t k) const { return scan.lines[k]; }

  bool split_lines() {
    scan.lines.clear();
    for (std::size_t i = 0; i < n;) {
      const void* found = std::memchr(t + i, '\n', n - i);
      std::size_t nl = found != nullptr ? static_cast<const char*>(found) - t : n;
      std::size_t end = nl > i && t[nl - 1] == '\r' && nl < n ? nl - 1 : nl;
      if (!scan.lines.push_back({i, end, nl < n ? nl + 1 : n}, message)) return false;
      i = nl < n ? nl + 1 : n;
    }
    if (!marks.resize(scan.lines.size(), message)) return false;
    for (LineMark& mark : marks) mark = {kCode, 0, 0};
    return true;
  }

  // The line that holds offset i, found forward from `hint`.
  std::size_t line_of(std::size_t i, std::size_t hint) const {
    while (hint + 1 < scan.lines.size() && line(hint).next <= i) ++hint;
    return hint;
  }

  // Whether only white space lies between offset i and its line's end.
  bool rest_is_blank(std::size_t i, std::size_t k) const {
    for (; i < line(k).end; ++i) {
      if (!is_blank(at(i))) return false;
    }
    return true;
  }

  void mark_line_comment(std::size_t k, std::size_t marker, std::size_t length) {
    marks[k] = {kLineComment, marker, length};
  }

  bool add_block(std::size_t first, std::size_t last, std::size_t opened, std::size_t closer,
                 bool docstring) {
    if (!blocks.push_back({first, last, opened, closer, docstring}, message)) return false;
    for (std::size_t k = first; k <= last; ++k) marks[k].kind = kBlockLine;
    return true;
  }

  // Index after a quoted string that starts at i: at the closing quote, or
  // at the newline that ends it unclosed unless `lines` lets it go on.
  std::size_t skip_quoted(std::size_t i, unsigned char quote, bool escapes, bool lines) const {
    for (std::size_t j = i + 1; j < n; ++j) {
      const auto c = at(j);
      if (escapes && c == '\\') {
        ++j;
      } else if (c == quote) {
        return j + 1;
      } else if (c == '\n' && !lines) {
        return j;
      }
    }
    return n;
  }

  // Index of `closer` at or after i, or n.
  std::size_t find(std::size_t i, const char* closer) const {
    const std::size_t k = std::strlen(closer);
    for (; i + k <= n; ++i) {
      if (std::memcmp(t + i, closer, k) == 0) return i;
    }
    return n;
  }

  // The C family: // and /* */; strings, characters ('x' or an escape:
  // a lone ' is a Rust lifetime or a digit separator), raw strings, and
  // backquoted strings that may span lines (Go, JavaScript).
  bool scan_c() {
    std::size_t k = 0;
    bool code = false;  // the line holds code before this point
    for (std::size_t i = 0; i < n;) {
      const auto c = at(i);
      if (c == '\n') {
        ++i;
        k = line_of(i, k);
        code = false;
      } else if (is_blank(c)) {
        ++i;
      } else if (c == '/' && at(i + 1) == '/') {
        if (!code) {
          std::size_t m = i + 2;
          while (at(m) == '/') ++m;
          if (m == i + 2 && at(m) == '!') ++m;
          mark_line_comment(k, i, m - i);
        }
        i = line(k).end;
      } else if (c == '/' && at(i + 1) == '*') {
        const std::size_t close = find(i + 2, "*/");
        const std::size_t after = close < n ? close + 2 : n;
        const std::size_t last = line_of(after == 0 ? 0 : after - 1, k);
        if (!code && close < n && rest_is_blank(after, last)) {
          if (last > k && !add_block(k, last, i + 2, close, false)) return false;
          code = false;
        } else {
          code = true;
        }
        i = after;
        k = last;
      } else if (c == '"') {
        code = true;
        std::size_t end = skip_quoted(i, '"', true, false);
        if (i > 0 && t[i - 1] == 'R' &&
            (i < 2 || !is_word_byte(at(i - 2)) || at(i - 2) == '8' || at(i - 2) == 'u' ||
             at(i - 2) == 'U' || at(i - 2) == 'L')) {
          std::size_t open = i + 1;
          while (open < n && open - i <= 17 && at(open) != '(' && !is_blank(at(open)) &&
                 at(open) != '\n' && at(open) != ')' && at(open) != '\\') {
            ++open;
          }
          if (at(open) == '(') {
            char closer[20] = ")";
            std::memcpy(closer + 1, t + i + 1, open - i - 1);
            closer[open - i] = '"';
            closer[open - i + 1] = 0;
            const std::size_t close = find(open, closer);
            end = close < n ? close + std::strlen(closer) : n;
          }
        }
        i = end;
        k = line_of(i == 0 ? 0 : i - 1, k);
      } else if (c == '\'') {
        code = true;
        if (at(i + 1) == '\\') {
          i = skip_quoted(i, '\'', true, false);
        } else {
          std::size_t j = i + 2;
          while (j < i + 5 && (at(j) & 0xC0) == 0x80) ++j;
          i = at(j) == '\'' && at(i + 1) != '\n' ? j + 1 : i + 1;
        }
      } else if (c == '`') {
        code = true;
        i = skip_quoted(i, '`', true, true);
        k = line_of(i == 0 ? 0 : i - 1, k);
      } else {
        code = true;
        ++i;
      }
    }
    return true;
  }

  // Python: # comments, strings with their prefixes, and the docstrings of
  // the module, classes and functions: a triple quoted string that is the
  // first statement after the start or after a def or class line's colon.
  bool scan_python() {
    std::size_t k = 0;
    bool code = false;       // this physical line holds code
    bool started = false;    // a logical line has begun
    bool header = false;     // it began with def, class or async
    bool expect = true;      // a docstring may come next
    bool joined = false;     // a backslash joins the next line
    long depth = 0;          // open brackets
    unsigned char last = 0;  // the logical line's last byte of code
    for (std::size_t i = 0; i < n;) {
      const auto c = at(i);
      if (c == '\n') {
        ++i;
        k = line_of(i, k);
        code = false;
        if (depth == 0 && !joined && started) {
          expect = header && last == ':';
          header = false;
          started = false;
        }
        joined = false;
        continue;
      }
      if (is_blank(c)) {
        ++i;
        continue;
      }
      if (c == '#') {
        if (!code && !(k == 0 && at(i + 1) == '!')) {
          std::size_t m = i + 1;
          while (at(m) == '#') ++m;
          mark_line_comment(k, i, m - i);
        }
        i = line(k).end;
        continue;
      }
      if (c == '\\' && (at(i + 1) == '\n' || (at(i + 1) == '\r' && at(i + 2) == '\n'))) {
        joined = true;
        ++i;
        continue;
      }
      std::size_t quote = i;
      bool plain = true;  // no b or f prefix: a docstring may be
      if (byte_is_letter(c)) {
        std::size_t j = i;
        while (is_word_byte(at(j))) ++j;
        bool prefix = j - i <= 2 && (at(j) == '"' || at(j) == '\'');
        for (std::size_t p = i; prefix && p < j; ++p) {
          const auto l = static_cast<unsigned char>(at(p) | 0x20);
          if (l != 'r' && l != 'u' && l != 'b' && l != 'f') prefix = false;
          if (l == 'b' || l == 'f') plain = false;
        }
        if (!prefix) {
          if (!started) {
            header = (j - i == 3 && starts(i, "def")) || (j - i == 5 && starts(i, "class")) ||
                     (j - i == 5 && starts(i, "async"));
            expect = false;
          }
          started = true;
          code = true;
          last = at(j - 1);
          i = j;
          continue;
        }
        quote = j;
      }
      if (at(quote) == '"' || at(quote) == '\'') {
        const auto q = at(quote);
        const bool triple = at(quote + 1) == q && at(quote + 2) == q;
        std::size_t end;
        if (triple) {
          std::size_t j = quote + 3;
          for (; j < n; ++j) {
            if (at(j) == '\\') {
              ++j;
            } else if (at(j) == q && at(j + 1) == q && at(j + 2) == q) {
              break;
            }
          }
          end = j < n ? j + 3 : n;
          const std::size_t last_line = line_of(end == 0 ? 0 : end - 1, k);
          if (expect && !started && plain && j < n && last_line > k &&
              rest_is_blank(end, last_line)) {
            if (!add_block(k, last_line, quote + 3, j, true)) return false;
          }
          k = last_line;
        } else {
          end = skip_quoted(quote, q, true, false);
          // A backslash before the newline lets the string go on.
          while (end < n && at(end) == '\n' && end > 0 && at(end - 1) == '\\') {
            end = skip_quoted(end, q, true, false);
          }
          k = line_of(end == 0 ? 0 : end - 1, k);
        }
        if (!started) expect = false;
        started = true;
        code = true;
        last = q;
        i = end;
        continue;
      }
      if (!started) expect = false;
      started = true;
      code = true;
      last = c;
      if (c == '(' || c == '[' || c == '{') ++depth;
      if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
      ++i;
    }
    return true;
  }

  // Whether the text looks like a Makefile: a rule line (a target and a
  // colon, not an assignment) followed by a line that starts with a tab.
  bool looks_like_make() const {
    for (std::size_t k = 0; k + 1 < scan.lines.size(); ++k) {
      const SourceLine& l = line(k);
      if (at(line(k + 1).begin) != '\t' || l.begin == l.end) continue;
      const auto first = at(l.begin);
      if (is_blank(first) || first == '#' || first == '\t') continue;
      for (std::size_t i = l.begin; i < l.end; ++i) {
        if (at(i) == '=') break;
        if (at(i) == ':' && at(i + 1) != '=') return true;
      }
    }
    return false;
  }

  // The # languages other than Python, line by line: shell quotes (an
  // apostrophe inside a word is none) and here-documents, Perl's POD and
  // Ruby's =begin blocks, and whatever follows __END__ or __DATA__ are
  // code; in a Makefile so are recipe lines, which start with a tab.
  bool scan_hash() {
    const bool make = looks_like_make();
    unsigned char quote = 0;
    // Here-documents opened on the current line, and the one being read.
    char pending[64] = {};
    bool pending_strip = false;
    bool pending_set = false;
    char heredoc[64] = {};
    bool heredoc_strip = false;
    bool in_heredoc = false;
    enum { kNone, kPod, kBegin } skip = kNone;
    for (std::size_t k = 0; k < scan.lines.size(); ++k) {
      const SourceLine& l = line(k);
      const std::size_t length = l.end - l.begin;
      if (in_heredoc) {
        std::size_t b = l.begin;
        while (heredoc_strip && b < l.end && is_blank(at(b))) ++b;
        if (l.end - b == std::strlen(heredoc) && std::memcmp(t + b, heredoc, l.end - b) == 0) {
          in_heredoc = false;
        }
        continue;
      }
      if (skip != kNone) {
        if (starts(l.begin, skip == kPod ? "=cut" : "=end")) skip = kNone;
        continue;
      }
      std::size_t i = l.begin;
      if (quote == 0) {
        if (k == 0 && starts(i, "#!")) continue;
        if (starts(i, "=begin")) {
          skip = kBegin;
          continue;
        }
        if (at(i) == '=' && byte_is_letter(at(i + 1))) {
          skip = kPod;
          continue;
        }
        if ((length == 7 && starts(i, "__END__")) || (length == 8 && starts(i, "__DATA__"))) break;
        if (make && at(i) == '\t') continue;
        while (i < l.end && is_blank(at(i))) ++i;
        if (at(i) == '#' && i < l.end) {
          std::size_t m = i;
          while (at(m) == '#') ++m;
          mark_line_comment(k, i, m - i);
          continue;
        }
      }
      for (; i < l.end; ++i) {
        const auto c = at(i);
        if (quote != 0) {
          if (c == '\\' && quote != '\'') {
            ++i;
          } else if (c == quote) {
            quote = 0;
          }
        } else if (c == '\\') {
          ++i;
        } else if (c == '"' || c == '`' ||
                   (c == '\'' && !(i > l.begin && is_word_byte(at(i - 1))))) {
          quote = c;
        } else if (c == '#' && (i == l.begin || std::strchr(" \t;&|()", at(i - 1)) != nullptr)) {
          break;
        } else if (c == '<' && at(i + 1) == '<' && at(i + 2) != '<' &&
                   (i == l.begin || at(i - 1) != '<')) {
          std::size_t j = i + 2;
          const bool strip = at(j) == '-' || at(j) == '~';
          if (strip) ++j;
          while (at(j) == ' ' || at(j) == '\t') ++j;
          const auto q = at(j) == '\'' || at(j) == '"' ? at(j) : 0;
          if (q != 0) ++j;
          std::size_t e = j;
          while (e < l.end && (byte_is_alnum(at(e)) || at(e) == '_')) ++e;
          if (e > j && e - j < sizeof pending && (byte_is_letter(at(j)) || at(j) == '_') &&
              (q == 0 || at(e) == q)) {
            std::memcpy(pending, t + j, e - j);
            pending[e - j] = 0;
            pending_strip = strip;
            pending_set = true;
            i = e;
          }
        }
      }
      if (pending_set) {
        std::memcpy(heredoc, pending, sizeof heredoc);
        heredoc_strip = pending_strip;
        in_heredoc = true;
        pending_set = false;
      }
    }
    return true;
  }

  // The -- languages: line comments, and as code the strings, Lua's long
  // brackets ([[ ]], --[[ ]]), SQL's /* */ and Haskell's {- -}.
  bool scan_dash() {
    std::size_t k = 0;
    bool code = false;
    auto long_bracket = [&](std::size_t i) -> std::size_t {  // level, or npos
      if (at(i) != '[') return static_cast<std::size_t>(-1);
      std::size_t j = i + 1;
      while (at(j) == '=') ++j;
      return at(j) == '[' ? j - i - 1 : static_cast<std::size_t>(-1);
    };
    auto skip_long = [&](std::size_t i, std::size_t level) {
      char closer[40] = "]";
      if (level > 30) level = 30;
      std::memset(closer + 1, '=', level);
      closer[level + 1] = ']';
      closer[level + 2] = 0;
      const std::size_t close = find(i + level + 2, closer);
      return close < n ? close + level + 2 : n;
    };
    for (std::size_t i = 0; i < n;) {
      const auto c = at(i);
      std::size_t end = i + 1;
      if (c == '\n') {
        k = line_of(i + 1, k);
        code = false;
        ++i;
        continue;
      }
      if (is_blank(c)) {
        ++i;
        continue;
      }
      if (c == '-' && at(i + 1) == '-') {
        const std::size_t level = long_bracket(i + 2);
        if (level != static_cast<std::size_t>(-1)) {
          end = skip_long(i + 2, level);
        } else {
          if (!code) {
            std::size_t m = i;
            while (at(m) == '-') ++m;
            mark_line_comment(k, i, m - i);
          }
          i = line(k).end;
          continue;
        }
      } else if (long_bracket(i) != static_cast<std::size_t>(-1)) {
        end = skip_long(i, long_bracket(i));
      } else if (c == '/' && at(i + 1) == '*') {
        end = find(i + 2, "*/");
        end = end < n ? end + 2 : n;
      } else if (c == '{' && at(i + 1) == '-') {
        end = find(i + 2, "-}");
        end = end < n ? end + 2 : n;
      } else if (c == '\'' && !(i > 0 && is_word_byte(at(i - 1)))) {
        end = skip_quoted(i, '\'', true, true);
      } else if (c == '"') {
        end = skip_quoted(i, '"', true, false);
      }
      code = true;
      i = end;
      k = line_of(i == 0 ? 0 : i - 1, k);
    }
    return true;
  }

  bool run() {
    if (!split_lines()) return false;
    switch (language) {
      case SourceLanguage::kPython:
        return scan_python();
      case SourceLanguage::kHash:
        return scan_hash();
      case SourceLanguage::kDash:
        return scan_dash();
      default:
        return scan_c();
    }
  }
};

// ---------------------------------------------------------------------
// From comment lines to pieces.

// Whether a comment line holds text: a letter, a digit, a byte of a
// character beyond ASCII, or a quote mark, since a quoted empty string is
// text ([Defaults to], [""]) where rules and frames ([----], [*/]) are not.
bool has_word_byte(const char* p, const char* end) {
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (byte_is_alnum(c) || c >= 0x80 || c == '"' || c == '\'' || c == '`') return true;
  }
  return false;
}

bool holds(const char* p, const char* end, const char* word) {
  const std::size_t k = std::strlen(word);
  while (static_cast<std::size_t>(end - p) >= k) {
    p = static_cast<const char*>(
        std::memchr(p, word[0], static_cast<std::size_t>(end - p) - k + 1));
    if (p == nullptr) return false;
    if (std::memcmp(p, word, k) == 0) return true;
    ++p;
  }
  return false;
}

bool names_license(const char* p, const char* end) {
  return holds(p, end, "opyright") || holds(p, end, "OPYRIGHT") ||
         holds(p, end, "SPDX-License-Identifier") || holds(p, end, "icense") ||
         holds(p, end, "ICENSE");
}

// One comment (a run of line comments, a block comment or a docstring)
// as lines of text: for each line where its text lies, whether it is kept
// as it stands, and the parts set aside.
struct Comment {
  std::size_t first;
  std::size_t last;
  std::size_t head = 0;  // the first line's bytes before its text; 0: none
  std::size_t closer = 0;
  std::size_t leader_line = 0;
  std::size_t leader = 0;
  long leader_pad = 0;
  bool whole = false;  // kept as it stands
};

constexpr unsigned char kKept = 1;  // the line is written as it stands
// box_border's answer for borders that do not line up.
constexpr std::size_t kUneven = static_cast<std::size_t>(-1);
constexpr unsigned char kEmpty = 2;  // its text is empty
constexpr unsigned char kBreak = 4;  // a piece ends before this line

struct Builder {
  const char* t;
  SourceScan& scan;
  ItemArray<unsigned char> flags{};  // per line of the text
  ItemArray<std::size_t> text_begin{};
  ItemArray<std::size_t> text_end{};
  ErrorMessage& message;

  const SourceLine& line(std::size_t k) const { return scan.lines[k]; }

  bool rest_blank(const SourceLine& l) const {
    for (std::size_t i = l.begin; i < l.end; ++i) {
      if (!is_blank(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
  }

  std::size_t trimmed_end(std::size_t k) const {
    std::size_t e = line(k).end;
    while (e > line(k).begin && is_blank(static_cast<unsigned char>(t[e - 1]))) --e;
    return e;
  }

  void set_text(std::size_t k, std::size_t begin, std::size_t end) {
    while (end > begin && is_blank(static_cast<unsigned char>(t[end - 1]))) --end;
    if (begin > end) begin = end;
    text_begin[k] = begin;
    text_end[k] = end;
    flags[k] = begin == end ? kEmpty : 0;
    if (begin != end && !has_word_byte(t + begin, t + end)) flags[k] |= kKept;
  }

  // Runs of comment lines between blank ones that hold a line reading as
  // code are kept whole, and so is a run after such a one whose lines are
  // all indented as code is (four columns or a tab): the comment lines of
  // an example, which are re-flowed apart from the example's other lines
  // would lose what shows them to be code. E.g. after [    f(1)] and a
  // blank line, [    # prints] and [    # [1, 2]] stay apart.
  void keep_code_paragraphs(const Comment& c, unsigned char border_mark) {
    bool after_code = false;
    for (std::size_t k = c.first; k <= c.last;) {
      if (flags[k] & (kEmpty | kKept)) {
        ++k;
        continue;
      }
      std::size_t stop = k;
      bool code = false;
      bool indented = true;
      while (stop <= c.last && !(flags[stop] & (kEmpty | kKept))) {
        code = code || reads_as_code(t + text_begin[stop], t + unframed_end(stop, border_mark));
        indented = indented && indented_as_code(t + text_begin[stop], t + text_end[stop]);
        ++stop;
      }
      code = code || (after_code && indented);
      if (code) {
        for (std::size_t j = k; j < stop; ++j) flags[j] |= kKept;
      }
      after_code = code;
      k = stop;
    }
  }

  // Where the run of `mark` that ends at `end` begins, not before `from`.
  std::size_t run_start(std::size_t from, std::size_t end, unsigned char mark) const {
    while (end > from && static_cast<unsigned char>(t[end - 1]) == mark) --end;
    return end;
  }

  // The right border of a box: every line (of text or empty) of
  // [first, last] ends in the same run of `mark` after a space, and the
  // runs start in one column. Its length; 0 when some line ends otherwise;
  // kUneven when every line ends in such a run but they do not line up,
  // since a border's marks are no words to re-flow. E.g. [ * a *] and
  // [ * bc *]: uneven.
  std::size_t box_border(std::size_t first, std::size_t last, unsigned char mark, long& columns,
                         std::size_t& border_at) const {
    std::size_t border = 0;
    bool even = true;
    if (first == last) return 0;
    for (std::size_t k = first; k <= last; ++k) {
      const std::size_t e = trimmed_end(k);
      const std::size_t b = run_start(line(k).begin, e, mark);
      if (b == e || b == line(k).begin || t[b - 1] != ' ') return 0;
      const long at = source_columns(t + line(k).begin, t + b);
      if (k == first) {
        border = e - b;
        columns = at;
        border_at = b;
      } else if (e - b != border || at != columns) {
        even = false;
      }
    }
    return even ? border : kUneven;
  }

  // The end of line k's text before a box's border of `mark` and the
  // white space before it: code in a box ends where the box does not.
  std::size_t unframed_end(std::size_t k, unsigned char mark) const {
    std::size_t e = text_end[k];
    if (mark == 0) return e;
    std::size_t b = run_start(text_begin[k], e, mark);
    if (b == e || b == text_begin[k] || !is_blank(static_cast<unsigned char>(t[b - 1]))) return e;
    while (b > text_begin[k] && is_blank(static_cast<unsigned char>(t[b - 1]))) --b;
    return b;
  }

  // Line k ends in two or more of `mark` after a space.
  bool framed(std::size_t k, unsigned char mark) const {
    const std::size_t e = trimmed_end(k);
    const std::size_t b = run_start(line(k).begin, e, mark);
    return e - b >= 2 && b > line(k).begin && t[b - 1] == ' ';
  }

  // Adds the pieces of a comment: its runs of lines that are not kept,
  // without empty lines at their ends.
  bool add_pieces(const Comment& c, unsigned char border_mark) {
    for (std::size_t k = c.first; k <= c.last;) {
      if (flags[k] & (kKept | kEmpty)) {
        ++k;
        continue;
      }
      std::size_t stop = k;
      while (stop <= c.last && !(flags[stop] & kKept) && !(stop > k && (flags[stop] & kBreak))) {
        ++stop;
      }
      std::size_t end = stop;
      while (end > k && (flags[end - 1] & kEmpty)) --end;
      CommentPiece piece{.first_line = k,
                         .end_line = end,
                         .head = k == c.first ? c.head : 0,
                         .leader_line = c.leader_line,
                         .leader = c.leader,
                         .leader_pad = c.leader_pad,
                         .closer = end - 1 == c.last ? c.closer : 0,
                         .border = 0,
                         .box_columns = 0,
                         .border_at = 0};
      if (border_mark != 0 && piece.head == 0 && piece.closer == 0) {
        piece.border = box_border(k, end - 1, border_mark, piece.box_columns, piece.border_at);
      }
      // A lone line that ends in the comment's marks is a box's or a
      // banner's ([###   Title   ###]): its gaps are no spaces between words.
      if (piece.border == kUneven || (end - k == 1 && border_mark != 0 && framed(k, border_mark))) {
        for (std::size_t j = k; j < end; ++j) flags[j] |= kKept;
        k = stop;
        continue;
      }
      if (piece.border != 0) {
        for (std::size_t j = k; j < end; ++j)
          set_text(j, text_begin[j], trimmed_end(j) - piece.border);
      }
      if (!scan.pieces.push_back(piece, message)) return false;
      k = stop;
    }
    return true;
  }

  // A run of line comments with one indentation and one marker.
  Comment run_of_lines(std::size_t first, std::size_t last, const ItemArray<LineMark>& marks) {
    Comment c{.first = first, .last = last};
    long spaces = -1;
    for (std::size_t k = first; k <= last; ++k) {
      const std::size_t after = marks[k].marker + marks[k].marker_length;
      std::size_t p = after;
      while (p < line(k).end && t[p] == ' ') ++p;
      if (p < trimmed_end(k) && (spaces < 0 || static_cast<long>(p - after) < spaces)) {
        spaces = static_cast<long>(p - after);
      }
    }
    // The leader is read from a line that holds text, and so all of it.
    c.leader_line = first;
    for (std::size_t k = first; k <= last; ++k) {
      const std::size_t after = marks[k].marker + marks[k].marker_length;
      if (after + static_cast<std::size_t>(spaces < 0 ? 0 : spaces) < trimmed_end(k)) {
        c.leader_line = k;
        break;
      }
    }
    const std::size_t after = marks[first].marker + marks[first].marker_length;
    c.leader = after - line(first).begin + static_cast<std::size_t>(spaces < 0 ? 0 : spaces);
    for (std::size_t k = first; k <= last; ++k) {
      set_text(k, std::min(line(k).begin + c.leader, line(k).end), line(k).end);
    }
    return c;
  }

  // A block comment or docstring of two lines or more.
  Comment block(const Block& b) {
    Comment c{.first = b.first, .last = b.last};
    const SourceLine& first = line(b.first);
    const SourceLine& last = line(b.last);
    // The opener, and what follows it on the first line.
    std::size_t open = b.opened;
    if (!b.docstring) {
      while (t[open] == '*') ++open;
      if (open == b.opened && t[open] == '!') ++open;
      if (t[open] == '<') ++open;
    }
    std::size_t text0 = open;
    while (text0 < first.end && t[text0] == ' ') ++text0;
    set_text(b.first, text0, first.end);
    if (flags[b.first] & kEmpty) flags[b.first] |= kKept;  // the opener alone
    if (!(flags[b.first] & kKept)) c.head = text0 - first.begin;
    // The closer, and the text before it on the last line.
    set_text(b.last, last.begin, b.closer);
    if (flags[b.last] & kEmpty) flags[b.last] |= kKept;
    // The leader of the other lines: white space, with a star or without;
    // the shortest of the lines that hold text, which every other such line
    // must begin with.
    const std::size_t from = b.first + 1;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    bool stars = false;
    bool plain = false;
    std::size_t shortest = kNone;
    std::size_t reference = 0;
    for (std::size_t k = from; k <= b.last; ++k) {
      const std::size_t end = k == b.last ? b.closer : trimmed_end(k);
      std::size_t p = line(k).begin;
      while (p < end && is_blank(static_cast<unsigned char>(t[p]))) ++p;
      // Blank lines, and rules and frames that stay, do not count.
      if (p == end || !has_word_byte(t + p, t + end)) continue;
      if (!b.docstring && t[p] == '*') {
        stars = true;
        ++p;
        while (p < end && t[p] == ' ') ++p;
        if (p == end) continue;  // a star alone: an empty line
      } else {
        plain = true;
      }
      if (shortest == kNone || p - line(k).begin < shortest) {
        shortest = p - line(k).begin;
        reference = k;
      }
    }
    if (stars && plain) {
      c.whole = true;
      return c;
    }
    if (shortest == kNone) {
      // No line after the first holds text: go on under the first line's
      // text (a docstring: under its quotes).
      std::size_t indent = first.begin;
      while (indent < first.end && is_blank(static_cast<unsigned char>(t[indent]))) ++indent;
      c.leader_line = b.first;
      c.leader = indent - first.begin;
      c.leader_pad = b.docstring ? 0 : static_cast<long>(text0 - indent);
    } else {
      c.leader_line = reference;
      c.leader = shortest;
      for (std::size_t k = from; k <= b.last; ++k) {
        const std::size_t end = k == b.last ? b.closer : trimmed_end(k);
        std::size_t p = line(k).begin;
        while (p < end && (is_blank(static_cast<unsigned char>(t[p])) || t[p] == '*')) ++p;
        if (p == end) continue;
        if (end - line(k).begin < c.leader ||
            std::memcmp(t + line(k).begin, t + line(reference).begin, c.leader) != 0) {
          c.whole = true;
          return c;
        }
      }
    }
    for (std::size_t k = from; k < b.last; ++k) {
      set_text(k, std::min(line(k).begin + c.leader, line(k).end), line(k).end);
    }
    if (b.last > b.first && !(flags[b.last] & kKept)) {
      set_text(b.last, std::min(last.begin + c.leader, b.closer), b.closer);
      c.closer = last.end - text_end[b.last];
    }
    // A docstring's summary line and the blank line after it stay.
    if (b.docstring) {
      std::size_t summary = (flags[b.first] & kKept) ? b.first + 1 : b.first;
      if (summary < b.last && !(flags[summary] & (kKept | kEmpty)) &&
          (flags[summary + 1] & kEmpty)) {
        flags[summary] |= kKept;
      }
      if (summary == b.last) flags[summary] |= kKept;
      // A summary of several lines after the quotes is re-flowed by
      // itself: the quotes take columns from its first line alone, and once
      // it fits on one line it stays, so the rest is re-flowed to the same
      // width either way. E.g. ["""Sum of], [a and b.], [], [More.]: the
      // first two lines are one piece, [More.] another.
      if (summary == b.first && !(flags[summary] & kKept)) {
        std::size_t blank = summary;
        while (blank < b.last && !(flags[blank] & kEmpty)) ++blank;
        if (blank < b.last) flags[blank] |= kBreak;
      }
    }
    return c;
  }
};

}  // namespace

bool reads_as_code(const char* begin, const char* end) {
  while (begin < end && is_blank(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && is_blank(static_cast<unsigned char>(end[-1]))) --end;
  if (begin == end) return false;
  // An element of a list in code ends in "},": a hash in Perl, a struct in C.
  if (end[-1] == ',' && end - begin >= 2 && end[-2] == '}') --end;
  const char last = end[-1];
  if (last == ';' || last == '{' || last == '\\') return true;
  if (last == '}') {
    // {@link Name} closes a tag of a doc comment, not a block.
    const char* open = end - 1;
    while (open > begin && *open != '{') --open;
    return !(*open == '{' && open + 1 < end && open[1] == '@');
  }
  auto starts = [&](const char* word) {
    const std::size_t k = std::strlen(word);
    return static_cast<std::size_t>(end - begin) >= k && std::memcmp(begin, word, k) == 0;
  };
  for (const char* word : {"#include", "#define", "#if", "#endif", "#else", "#pragma", "#undef",
                           "import ", "$ ", "vim:", "vi:", "ex:", ".. "}) {
    if (starts(word)) return true;
  }
  if (holds(begin, end, "-*-")) return true;
  if (starts("from ") && holds(begin, end, " import ")) return true;
  if (last == ':') {
    for (const char* word : {"if ", "elif ", "else:", "for ", "while ", "try:", "except",
                             "finally:", "with ", "def ", "class "}) {
      if (starts(word)) return true;
    }
  }
  // A name, then a call or an assignment: free(r), a.b = c, n += 1.
  const char* p = begin;
  while (p < end && (is_word_byte(static_cast<unsigned char>(*p)) || *p == '.' || *p == '[' ||
                     *p == ']' || *p == '>' || *p == '-')) {
    ++p;
  }
  if (p == begin || p == end) return false;
  if (*p == '(' && last == ')') return true;
  while (p < end && *p == ' ') ++p;
  if (p < end && std::strchr("+-*/|&", *p) != nullptr && p + 1 < end && p[1] == '=') ++p;
  return p + 1 < end && *p == '=' && p[1] != '=';
}

long source_columns(const char* begin, const char* end, long column) {
  for (const char* p = begin; p < end;) {
    if (*p == '\t') {
      column += 8 - column % 8;
      ++p;
      continue;
    }
    const CharStep step = char_step(p, end);
    column += step.width;
    p += step.length;
  }
  return column;
}

bool scan_source(const char* text, std::size_t size, SourceLanguage language, SourceScan& scan,
                 ErrorMessage& message) {
  scan.pieces.clear();
  Scanner scanner{.t = text, .n = size, .language = language, .scan = scan, .message = message};
  if (!scanner.run()) return false;
  const std::size_t count = scan.lines.size();
  Builder builder{.t = text, .scan = scan, .message = message};
  if (!builder.flags.resize(count, message) || !builder.text_begin.resize(count, message) ||
      !builder.text_end.resize(count, message)) {
    return false;
  }
  for (std::size_t k = 0; k < count; ++k) {
    builder.flags[k] = kKept;
    builder.text_begin[k] = builder.text_end[k] = scan.lines[k].begin;
  }
  const ItemArray<LineMark>& marks = scanner.marks;
  bool code_seen = false;  // a line of code came before
  bool off = false;        // between kox: off and kox: on
  std::size_t next_block = 0;
  for (std::size_t k = 0; k < count;) {
    Comment c{.first = k, .last = k};
    unsigned char mark = 0;
    if (marks[k].kind == kLineComment) {
      std::size_t last = k;
      const std::size_t indent = marks[k].marker - scan.lines[k].begin;
      while (last + 1 < count && marks[last + 1].kind == kLineComment &&
             marks[last + 1].marker - scan.lines[last + 1].begin == indent &&
             marks[last + 1].marker_length == marks[k].marker_length &&
             std::memcmp(text + scan.lines[k].begin, text + scan.lines[last + 1].begin,
                         indent + marks[k].marker_length) == 0) {
        ++last;
      }
      c = builder.run_of_lines(k, last, marks);
      mark = static_cast<unsigned char>(text[marks[k].marker]);
    } else if (marks[k].kind == kBlockLine) {
      const Block& b = scanner.blocks[next_block++];
      c = builder.block(b);
      mark = b.docstring ? 0 : '*';
    } else {
      const SourceLine& l = scan.lines[k];
      if (!(k == 0 && l.end - l.begin >= 2 && text[l.begin] == '#' && text[l.begin + 1] == '!') &&
          !builder.rest_blank(l)) {
        code_seen = true;
      }
      ++k;
      continue;
    }
    // Markers, license headers, and paragraphs of code.
    bool license = false;
    bool marked = off;
    for (std::size_t j = c.first; j <= c.last; ++j) {
      const SourceLine& l = scan.lines[j];
      // A license counts before the first code alone; both markers begin
      // alike, so most lines are read for them once.
      license = license || (!code_seen && names_license(text + l.begin, text + l.end));
      if (!holds(text + l.begin, text + l.end, "kox: o")) continue;
      if (holds(text + l.begin, text + l.end, "kox: off")) {
        off = true;
        marked = true;
      }
      if (holds(text + l.begin, text + l.end, "kox: on")) {
        off = false;
        marked = true;
      }
    }
    if (c.whole || marked || (license && !code_seen)) {
      for (std::size_t j = c.first; j <= c.last; ++j) builder.flags[j] |= kKept;
    } else {
      builder.keep_code_paragraphs(c, mark);
      if (!builder.add_pieces(c, mark)) return false;
    }
    k = c.last + 1;
  }
  return true;
}

}  // namespace kox
