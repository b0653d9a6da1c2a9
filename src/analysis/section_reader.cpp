#include "analysis/section_reader.h"

#include <algorithm>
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
//
// The spaces that stand for tabs and other white space are not stored at
// once but counted in `pending`, and stored only when a byte other than a
// space follows them: a line of white space alone is dropped, so under a
// wide tab stop its spaces would take memory for nothing. E.g. with tab
// stops every 8 columns, [ab\t\tc] stores [ab], counts 6 then 14 spaces,
// and stores them before [c]; [\t\t] stores nothing.
struct TabStops {
  long Tab;
  bool utf8;
  long measured = 0;        // stored bytes of the line whose columns are known
  long columns = 0;         // their columns
  std::size_t pending = 0;  // spaces after the stored bytes, not stored yet
};

// Stores the pending spaces; false (message written) when they cannot be
// held.
bool store_spaces(TextStore& store, TabStops& tabs, ErrorMessage& message) {
  if (!store.reserve(tabs.pending, message)) return false;
  store.append_spaces(tabs.pending);
  tabs.pending = 0;
  return true;
}
inline bool store_pending(TextStore& store, TabStops& tabs, ErrorMessage& message) {
  return tabs.pending == 0 || store_spaces(store, tabs, message);
}

// The column a tab at the end of the line collected so far starts at.
// E.g. in the UTF-8 mode "漢" (3 bytes, 2 columns) before a tab: column 2,
// where the byte mode counts 3.
long tab_column(const TextStore& store, const TabStops& tabs) {
  const auto pending = static_cast<long>(tabs.pending);
  if (!tabs.utf8) return store.line_length() + pending;
  const char* start = store.line_start();
  return tabs.columns +
         static_cast<long>(measure_columns(start + tabs.measured, start + store.line_length())) +
         pending;
}

// Appends the special byte c, or what stands for it, to the line: its
// spaces are left pending.
void put_special(Byte c, const TextStore& store, TabStops& tabs) {
  if (c == 0) return;
  if (c != '\t') {
    ++tabs.pending;
    return;
  }
  // Tab stops lie at the multiples of Tab, counted from 0.
  const long column = tab_column(store, tabs);
  const long count = tabs.Tab - column % tabs.Tab;
  if (tabs.utf8) {
    tabs.measured = store.line_length();
    tabs.columns = column - static_cast<long>(tabs.pending);
  }
  tabs.pending += static_cast<std::size_t>(count);
}

// What is kept of the line being collected besides its cleaned bytes,
// under `structure` alone: its raw bytes, and how it ends. The raw bytes
// are copied only from the first byte that cleaning changes on: up to
// there they are the cleaned bytes, and most lines never get there.
struct RawLine {
  TextStore* store = nullptr;  // null: nothing is kept
  bool copying = false;        // cleaning changed the line: its raw bytes are copied
  bool cr_pending = false;     // a CR ended the buffered input: the next byte decides
  bool crlf = false;           // the line ended in CR LF
};

bool put_raw(const Byte* bytes, std::size_t count, RawLine& raw, ErrorMessage& message) {
  if (!raw.store->reserve(count, message)) return false;
  raw.store->append(reinterpret_cast<const char*>(bytes), count);
  return true;
}

// Appends the byte c, below 14 and not a newline, to the line: a special
// byte cleaned, any other as it is. A special byte starts the copy of the
// raw bytes when they are kept.
bool put_byte(Byte c, TextStore& store, TabStops& tabs, RawLine& raw, ErrorMessage& message) {
  if (!is_special(c)) {
    // A control byte, kept as it is.
    if (raw.copying && !put_raw(&c, 1, raw, message)) return false;
    if (!store_pending(store, tabs, message) || !store.reserve(1, message)) return false;
    store.append(reinterpret_cast<const char*>(&c), 1);
    return true;
  }
  if (raw.store != nullptr && !raw.copying) {
    raw.copying = true;
    const auto* collected = reinterpret_cast<const Byte*>(store.line_start());
    if (!put_raw(collected, static_cast<std::size_t>(store.line_length()), raw, message)) {
      return false;
    }
  }
  if (raw.copying && !put_raw(&c, 1, raw, message)) return false;
  put_special(c, store, tabs);
  return true;
}

// Appends the bytes from p up to the next newline, or up to `end`, to the
// line being collected, cleaned: the runs between bytes below 14 are
// copied whole. Returns where it stopped (at the newline, which it leaves
// unread, or at `end`), or null after a failed allocation. When raw bytes
// are kept, a CR right before the newline is left out of both lines and
// recorded as the line end; a CR at `end` waits for the next call.
const Byte* collect(const Byte* p, const Byte* end, TextStore& store, TabStops& tabs, RawLine& raw,
                    ErrorMessage& message) {
  if (raw.cr_pending) {
    raw.cr_pending = false;
    if (p < end && *p == '\n') {
      raw.crlf = true;
      return p;
    }
    if (!put_byte('\r', store, tabs, raw, message)) return nullptr;
  }
  for (;;) {
    const Byte* run_end = find_below_14(p, end);
    const auto count = static_cast<std::size_t>(run_end - p);
    if (tabs.pending > 0 && std::all_of(p, run_end, [](Byte b) { return b == ' '; })) {
      tabs.pending += count;  // spaces alone join the pending ones
    } else {
      if (!store_pending(store, tabs, message) || !store.reserve(count, message)) return nullptr;
      store.append(reinterpret_cast<const char*>(p), count);
    }
    if (raw.copying && !put_raw(p, count, raw, message)) return nullptr;
    p = run_end;
    if (p == end || *p == '\n') return p;
    const Byte c = *p++;
    if (c == '\r' && raw.store != nullptr) {
      if (p == end) {
        raw.cr_pending = true;
        return p;
      }
      if (*p == '\n') {
        raw.crlf = true;
        return p;
      }
    }
    if (!put_byte(c, store, tabs, raw, message)) return nullptr;
  }
}

// True when the line collected so far holds nothing but spaces: the input
// line was blank, white space and NUL bytes alone.
bool collected_blank(const TextStore& store) {
  const char* p = store.line_start();
  const char* end = p + store.line_length();
  if (p < end && end[-1] != ' ') return false;  // mostly known at once
  while (p < end && *p == ' ') ++p;
  return p == end;
}

// Gives the lines from infos.size() on their records, all zero.
bool fill_infos(Section& section, ErrorMessage& message) {
  const std::size_t from = section.infos.size();
  const std::size_t count = section.lines.size();
  if (from == count) return true;
  if (!section.infos.resize(count, message)) return false;
  std::memset(static_cast<void*>(section.infos.begin() + from), 0,
              (count - from) * sizeof(LineInfo));
  return true;
}

// Adds a line to the section. Its record waits until the section is read,
// when all records are made at once and take no more room than they need,
// unless it must carry `flags` (e.g. a line the quote step inserts).
bool store_line(Section& section, TextLine line, unsigned char flags, ErrorMessage& message) {
  if (!section.lines.push_back(line, message)) return false;
  if (flags == 0) return true;
  if (!fill_infos(section, message)) return false;
  section.infos.end()[-1].flags = flags;
  return true;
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

// Under `structure`: once the line read as `raw` (`read_length` cleaned
// bytes long) is stored, gives every line stored since the raw line
// `from` its raw line and line end. The quote step may have inserted a
// line before it, which is its own raw line and takes the line end of the
// line after it, or cut the line before it (`before_length` long until
// then) or this one, which are then their own raw lines.
bool store_raw_lines(Section& section, std::size_t from, long before_length, TextLine raw,
                     long read_length, bool crlf, ErrorMessage& message) {
  if (from > 0 && section.lines[from - 1].length != before_length) {
    section.raw[from - 1] = section.lines[from - 1];
  }
  const std::size_t count = section.lines.size();
  for (std::size_t k = from; k < count; ++k) {
    const TextLine& line = section.lines[k];
    const bool own = k + 1 < count || line.length != read_length;
    if (!section.raw.push_back(own ? line : raw, message) ||
        !section.crlf.push_back(crlf, message)) {
      return false;
    }
  }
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
    if (in.pos == in.end && !in.load()) return true;
    // A blank line or a protected line ends the section; its first byte
    // stays unread for the caller.
    const Byte first = *in.pos;
    if (first == '\n' || starts_protected_line(in, options.protective_chars, options.utf8)) {
      return true;
    }
    TabStops tabs{.Tab = Tab, .utf8 = options.utf8};
    RawLine raw{.store = options.structure ? &section.raw_text : nullptr};
    bool at_end = false;
    for (;;) {
      const Byte* stop = collect(in.pos, in.end, store, tabs, raw, message);
      if (stop == nullptr) return false;
      in.pos = stop;
      if (stop != in.end) break;
      if (!in.load()) {
        at_end = true;
        break;
      }
    }
    // A CR that ends the input is text.
    if (raw.cr_pending && !put_byte('\r', store, tabs, raw, message)) return false;
    if (collected_blank(store)) {
      // A line of white space alone: its newline stays unread. Under
      // structure its bytes are kept as they were read: the raw copy where
      // cleaning changed them, else the spaces collected and held back.
      if (options.structure) {
        const TextStore& from = raw.copying ? section.raw_text : store;
        const auto n = static_cast<std::size_t>(from.line_length());
        const std::size_t held = raw.copying ? 0 : tabs.pending;  // spaces not stored
        if (!section.blank_raw.resize(n + held, message)) return false;
        if (n > 0) std::memcpy(section.blank_raw.begin(), from.line_start(), n);
        if (held > 0) std::memset(section.blank_raw.begin() + n, ' ', held);
      }
      store.discard_line();
      if (raw.copying) section.raw_text.discard_line();
      section.blank_crlf = raw.crlf;
      return true;
    }
    if (!store_pending(store, tabs, message)) return false;
    // A longer line, cleaned or as it was read, is more than a section holds.
    if (store.line_length() > kLongestLine ||
        (raw.copying && section.raw_text.line_length() > kLongestLine)) {
      error_out_of_memory(message);
      return false;
    }
    TextLine line = store.finish_line();
    const TextLine raw_line = raw.copying ? section.raw_text.finish_line() : line;
    const std::size_t stored = section.lines.size();
    const long before_length =
        options.structure && stored > 0 ? section.lines[stored - 1].length : 0;
    const long read_length = line.length;
    // A last line without its newline is kept, but never compared with the
    // line before it.
    if (!at_end) {
      ++in.pos;  // the newline
      if (options.quote && !quote_step(section, previous, line, first_line, options, message)) {
        return false;
      }
    }
    if (!store_line(section, line, 0, message)) return false;
    if (options.structure && !store_raw_lines(section, stored, before_length, raw_line, read_length,
                                              raw.crlf, message)) {
      return false;
    }
    if (at_end) return true;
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
  section.raw_text.clear();
  section.raw.clear();
  section.crlf.clear();
  section.blank_crlf = false;
  section.blank_raw.clear();
  return read_lines(in, options, section, message) && fill_infos(section, message);
}

}  // namespace kox
