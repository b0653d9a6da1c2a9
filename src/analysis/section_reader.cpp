#include "analysis/section_reader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/text_steps.h"

namespace kox {

namespace {

using Byte = unsigned char;

// The bytes that the reader does not keep as they are: NUL is dropped,
// tab expanded, vertical tab, form feed and carriage return made spaces.
// (A newline ends the line before it is looked at.)
bool is_special(Byte c) {
  constexpr unsigned kSpecial = 1u << 0 | 1u << '\t' | 1u << '\v' | 1u << '\f' | 1u << '\r';
  return c < 14 && ((kSpecial >> c) & 1) != 0;
}

// The first byte below 14 in [p, end), or end: the newline and every
// byte that is cleaned are among them. Eight bytes at a time: a byte
// below 14 sets its high bit in `below`, and although a borrow may also
// mark bytes above a marked one, the lowest mark is always exact. E.g. for
// the bytes [ab\tcdefg] only the third byte is below 14, so the lowest set
// bit of `below` is bit 23, and 23 / 8 = 2 is its position.
const Byte* find_below_14(const Byte* p, const Byte* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    for (; end - p >= 8; p += 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      const std::uint64_t below = (x - kOnes * 14) & ~x & kHighs;
      if (below != 0) return p + std::countr_zero(below) / 8;
    }
  }
  while (p < end && *p >= 14) ++p;
  return p;
}

// How tabs are expanded in the line being collected. In the UTF-8 mode a
// tab stop counts the display columns before it; those of the line up to
// the last tab's spaces are kept, since the bytes after a space cannot
// change how those before it decode.
struct TabStops {
  long Tab;
  bool utf8;
  long measured = 0;  // bytes of the line whose columns are known
  long columns = 0;   // their columns
};

// The column a tab at the end of the line collected so far starts at.
// E.g. in the UTF-8 mode "漢" (3 bytes, 2 columns) before a tab: column 2,
// where the byte mode counts 3.
long tab_column(const TextStore& store, const TabStops& tabs) {
  if (!tabs.utf8) return store.line_length();
  const char* start = store.line_start();
  return tabs.columns +
         static_cast<long>(measure_columns(start + tabs.measured, start + store.line_length()));
}

// Appends the special byte c, or what stands for it, to the line.
bool put_special(Byte c, TextStore& store, TabStops& tabs, ErrorMessage& message) {
  if (c == 0) return true;
  std::size_t count = 1;
  long column = 0;
  // Tab stops lie at the multiples of Tab, counted from 0.
  if (c == '\t') {
    column = tab_column(store, tabs);
    count = static_cast<std::size_t>(tabs.Tab - column % tabs.Tab);
  }
  if (!store.reserve(count, message)) return false;
  store.append_spaces(count);
  if (c == '\t' && tabs.utf8) {
    tabs.measured = store.line_length();
    tabs.columns = column + static_cast<long>(count);
  }
  return true;
}

// Appends the bytes from p up to the next newline, or up to `end`, to the
// line being collected, cleaned: the runs between bytes below 14 are
// copied whole. Returns where it stopped (at the newline, which it leaves
// unread, or at `end`), or null after a failed allocation.
const Byte* collect(const Byte* p, const Byte* end, TextStore& store, TabStops& tabs,
                    ErrorMessage& message) {
  for (;;) {
    const Byte* run_end = find_below_14(p, end);
    const auto count = static_cast<std::size_t>(run_end - p);
    if (!store.reserve(count, message)) return nullptr;
    store.append(reinterpret_cast<const char*>(p), count);
    p = run_end;
    if (p == end || *p == '\n') return p;
    const Byte c = *p++;
    if (is_special(c)) {
      if (!put_special(c, store, tabs, message)) return nullptr;
    } else {
      // A control byte, kept as it is.
      if (!store.reserve(1, message)) return nullptr;
      store.append(reinterpret_cast<const char*>(&c), 1);
    }
  }
}

// True when the line collected so far holds nothing but spaces: the input
// line was blank, white space and NUL bytes alone.
bool collected_blank(const TextStore& store) {
  const char* p = store.line_start();
  const char* end = p + store.line_length();
  while (p < end && *p == ' ') ++p;
  return p == end;
}

// Adds a line and its record to the section.
bool store_line(Section& section, TextLine line, unsigned char flags, ErrorMessage& message) {
  return section.lines.push_back(line, message) &&
         section.infos.push_back(LineInfo{.prefix_len = 0,
                                          .suffix_len = 0,
                                          .item_prefix_len = 0,
                                          .flags = flags,
                                          .repeat_char = 0},
                                 message);
}

// The line before the current one, as the quote step needs it.
struct PreviousLine {
  std::size_t index = 0;  // its place in the section
  long prefix_end = 0;    // end of its quote prefix
  bool vacant = false;
};

// Where a line's quote marks end: `run_end` after its leading quote
// characters, `rest` after the spaces and quote characters that follow
// them. A line is vacant when `rest` reaches its end: its spaces count
// toward a vacant line like its marks. E.g. with ">" the only quote
// character, [>> >] gives run_end 2 and rest 4, and is vacant; [>> a]
// gives 2 and 3, and is not.
struct QuoteMarks {
  long run_end;
  long rest;
};

template <class Stepper>
QuoteMarks scan_quote_marks(const TextLine& line, const CharTable& quote) {
  const char* text = line.text;
  const char* end = text + line.length;
  auto quote_char = [&](long pos) { return Stepper::is_member(quote, text + pos, end); };
  auto step = [&](long pos) { return static_cast<long>(Stepper::step(text + pos, end).length); };
  QuoteMarks marks{0, 0};
  while (marks.run_end < line.length && quote_char(marks.run_end)) {
    marks.run_end += step(marks.run_end);
  }
  marks.rest = marks.run_end;
  while (marks.rest < line.length && (text[marks.rest] == ' ' || quote_char(marks.rest))) {
    marks.rest += step(marks.rest);
  }
  return marks;
}

// The length of the start that the quote prefixes [line, line + length)
// and [before, before + before_length) share, in whole characters: in the
// UTF-8 mode "é" (C3 A9) and "è" (C3 A8) share nothing.
template <class Stepper>
long shared_quote_prefix(const TextLine& line, long length, const TextLine& before,
                         long before_length) {
  const char* line_end = line.text + line.length;
  const char* before_end = before.text + before.length;
  long shared = 0;
  while (shared < length && shared < before_length) {
    const std::size_t n = Stepper::step(line.text + shared, line_end).length;
    if (!Stepper::same(line.text + shared, n, before.text + shared, before_end)) break;
    shared += static_cast<long>(n);
  }
  return shared;
}

// Makes the quotation levels of `line` and the line before it explicit:
// where their quote prefixes differ, either cuts a vacant line back to the
// shared part or stores a new line holding just the shared part. `line`
// is not stored yet. E.g. [> > a] then [> b] share [>]: a line [>] goes
// between them; [> > a], [> >] then [> b]: the vacant [> >] is cut to [>].
bool quote_step(Section& section, PreviousLine& previous, TextLine& line, bool first_line,
                const ReadOptions& options, ErrorMessage& message) {
  const long n = line.length;
  const auto [run_end, rest] = options.utf8
                                   ? scan_quote_marks<Utf8Stepper>(line, options.quote_chars)
                                   : scan_quote_marks<ByteStepper>(line, options.quote_chars);
  bool vacant = rest == n;
  long prefix_end = run_end;
  while (prefix_end > 0 && line.text[prefix_end - 1] == ' ') --prefix_end;

  if (!first_line) {
    const TextLine& before = section.lines[previous.index];
    const long shared =
        options.utf8
            ? shared_quote_prefix<Utf8Stepper>(line, prefix_end, before, previous.prefix_end)
            : shared_quote_prefix<ByteStepper>(line, prefix_end, before, previous.prefix_end);
    if (shared != prefix_end || shared != previous.prefix_end) {
      if (options.invis || (!previous.vacant && !vacant)) {
        const auto count = static_cast<std::size_t>(shared);
        if (!section.text.reserve(count, message)) return false;
        section.text.append(line.text, count);
        if (!store_line(section, section.text.finish_line(), options.invis ? LINE_INVISIBLE : 0,
                        message)) {
          return false;
        }
      } else {
        // The previous line is already stored; cutting its bytes in place
        // shortens the stored line.
        if (previous.vacant) {
          TextLine& cut = section.lines[previous.index];
          cut.text[shared] = 0;
          cut.length = shared;
        }
        if (vacant) {
          line.text[shared] = 0;
          line.length = shared;
          prefix_end = shared;
        }
      }
    }
  }
  previous = PreviousLine{section.lines.size(), prefix_end, vacant};
  return true;
}

// Reads lines into the section until it ends; false after a failed
// allocation. Each line is taken from the input in runs up to its newline
// (or the end of the buffered input), so that most bytes are looked at
// only by the search for bytes below 14 and by the run copy.
bool read_lines(InStream& in, const ReadOptions& options, Section& section, ErrorMessage& message) {
  const long Tab = options.Tab < 1 ? 1 : options.Tab;  // start-up refuses 0
  TextStore& store = section.text;
  bool first_line = true;
  PreviousLine previous;
  for (;;) {
    if (!in.load()) return true;
    // A blank line or a protected line ends the section; its first byte
    // stays unread for the caller.
    const Byte first = *in.pos;
    if (first == '\n' || starts_protected_line(in, options.protective_chars, options.utf8)) {
      return true;
    }
    TabStops tabs{.Tab = Tab, .utf8 = options.utf8};
    for (;;) {
      const Byte* stop = collect(in.pos, in.end, store, tabs, message);
      if (stop == nullptr) return false;
      in.pos = stop;
      if (stop != in.end) break;
      if (!in.load()) {
        // A last line without its newline is kept, but never compared with
        // the line before it.
        if (collected_blank(store)) {
          store.discard_line();
          return true;
        }
        return store_line(section, store.finish_line(), 0, message);
      }
    }
    if (collected_blank(store)) {
      // A line of white space alone: its newline stays unread.
      store.discard_line();
      return true;
    }
    ++in.pos;  // the newline
    TextLine line = store.finish_line();
    if (options.quote && !quote_step(section, previous, line, first_line, options, message)) {
      return false;
    }
    if (!store_line(section, line, 0, message)) return false;
    first_line = false;
  }
}

}  // namespace

bool protected_beyond_ascii(InStream& in, const CharTable& protective_chars) {
  in.ensure(4);  // the longest well-formed sequence
  return protective_chars.contains_char(reinterpret_cast<const char*>(in.pos),
                                        reinterpret_cast<const char*>(in.end));
}

bool read_section(InStream& in, const ReadOptions& options, Section& section,
                  ErrorMessage& message) {
  section.text.clear();
  section.lines.clear();
  section.infos.clear();
  return read_lines(in, options, section, message);
}

}  // namespace kox
