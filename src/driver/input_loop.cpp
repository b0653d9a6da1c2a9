#include "driver/input_loop.h"

#include <cstring>
#include <new>

#include "analysis/line_info.h"
#include "analysis/paragraph_affixes.h"
#include "analysis/paragraphs.h"
#include "analysis/section_reader.h"
#include "analysis/structure.h"
#include "formatter/output_lines.h"
#include "formatter/word_list.h"
#include "support/utf8.h"

namespace kox {

namespace {

// The settings and the option records that the stages of a section are
// given, made once for the whole run.
struct Pipeline {
  const Settings& settings;
  bool utf8;  // the stages count characters and columns
  ReadOptions read;
  SplitOptions split;
  AffixOptions affixes;
  StructureOptions structure;
  FormatOptions format;
};

// The storage that every section and paragraph reuses, so that the run
// allocates only while its sections and paragraphs keep growing.
struct Workspace {
  Section section;
  WordList words;
};

// `utf8` is the UTF-8 mode for the stages after reading, which is off for
// sections of ASCII text alone: there every count is the byte count.
Pipeline make_pipeline(const Settings& s, bool utf8) {
  return Pipeline{
      .settings = s,
      .utf8 = utf8,
      .read = {.protective_chars = *s.protective_chars,
               .quote_chars = *s.quote_chars,
               .Tab = s.Tab,
               .invis = s.invis,
               .quote = s.quote,
               .structure = s.structure,
               .utf8 = s.utf8},
      .split = {.body_chars = *s.body_chars,
                .repeat = s.repeat,
                .body = s.body,
                .div = s.div,
                .utf8 = utf8,
                .structure = s.structure,
                .keep_words = s.keep_words},
      .affixes = {.body_chars = *s.body_chars,
                  .quote_chars = *s.quote_chars,
                  .hang = s.hang,
                  .body = s.body,
                  .quote = s.quote,
                  .prefix = s.prefix,
                  .suffix = s.suffix,
                  .utf8 = utf8,
                  .structure = s.structure,
                  .keep_words = s.keep_words},
      .structure = {.body_chars = *s.body_chars, .quote_chars = *s.quote_chars, .utf8 = utf8},
      .format = {.hang = s.hang,
                 .width = s.width,
                 .cap = s.cap,
                 .fit = s.fit,
                 .guess = s.guess,
                 .just = s.just,
                 .last = s.last,
                 .Report = s.Report,
                 .touch = *s.touch,  // settled by start-up
                 .utf8 = utf8,
                 .keep_words = s.keep_words,
                 .structure = s.structure},
  };
}

// Copies a protected line, whose first byte `c` was already read, up to
// and including its newline.
void copy_protected_line(int c, InStream& in, OutStream& out) {
  while (c != kEndOfInput) {
    out.put(static_cast<char>(c));
    if (c == '\n') return;
    c = in.get();
  }
}

// Ends an output line: with CR LF where its input line ended so.
void end_line(bool crlf, OutStream& out) {
  if (crlf) out.put('\r');
  out.put('\n');
}

// A bodiless line is written as it stands without its trailing spaces, or
// drawn out to the width with its repeated character between prefix and
// suffix. In the UTF-8 mode the room is counted in columns, and a
// character two columns wide is drawn as often as it fits; when a suffix
// follows, a space makes up an odd column so that the suffix keeps its
// place. E.g. "＝" (2 columns) in 9 columns: 4 copies, then a space only
// before a suffix.
bool write_bodiless_line(const TextLine& line, const LineInfo& info, bool crlf,
                         const Pipeline& pipeline, OutStream& out, ErrorMessage& message) {
  const Settings& s = pipeline.settings;
  long length = line.length;
  // Two identical lines can measure a prefix that reaches into their
  // suffix; only the bytes after the prefix can be written as suffix.
  long room = length - info.prefix_len;
  long suffix_len = info.suffix_len < room ? info.suffix_len : (room > 0 ? room : 0);
  if (s.repeat == 0 || (info.repeat_char == ' ' && suffix_len == 0)) {
    while (length > 0 && line.text[length - 1] == ' ') --length;
    out.write(line.text, static_cast<std::size_t>(length));
    end_line(crlf, out);
    return true;
  }
  const char* suffix = line.text + length - suffix_len;
  const long width = pipeline.format.width;
  long fill = width - info.prefix_len - suffix_len;
  if (pipeline.utf8) {
    fill = width - static_cast<long>(measure_columns(line.text, line.text + info.prefix_len)) -
           static_cast<long>(measure_columns(suffix, line.text + length));
  }
  if (fill < 0) {
    error_impossibility(message, 5);
    return false;
  }
  out.write(line.text, static_cast<std::size_t>(info.prefix_len));
  CharStep repeated{1, 1};
  if (pipeline.utf8 && info.repeat_char != ' ') {
    repeated = char_step(line.text + info.prefix_len, line.text + length);
  }
  if (repeated.length == 1) {
    out.fill(static_cast<char>(info.repeat_char), static_cast<std::size_t>(fill));
  } else {
    for (long k = fill / repeated.width; k > 0; --k) {
      out.write(line.text + info.prefix_len, repeated.length);
    }
    if (suffix_len > 0) out.fill(' ', static_cast<std::size_t>(fill % repeated.width));
  }
  out.write(suffix, static_cast<std::size_t>(suffix_len));
  end_line(crlf, out);
  return true;
}

// Chooses a paragraph's affixes, checks them against the width, and
// writes the reformatted lines. The prefix and suffix options, when given,
// hold for every paragraph; otherwise each paragraph gets its own.
bool write_paragraph(LineSpan lines, const LineInfo& info, const AffixLengths* measured,
                     const LineEnds& ends, const Pipeline& pipeline, WordList& words,
                     OutStream& out, ErrorMessage& message) {
  const ParagraphAffixes affixes =
      choose_affixes(lines.first, lines.end, info, pipeline.affixes, measured);
  const long width = pipeline.format.width;
  if (width <= affixes.prefix_columns + affixes.suffix_columns) {
    error_set(message, "<width> (%ld) <= <prefix> (%ld) + <suffix> (%ld)\n", width,
              affixes.prefix_columns, affixes.suffix_columns);
    return false;
  }
  return format_paragraph(lines, affixes, pipeline.format, ends, words, out, message);
}

// A section of more lines than this that is one paragraph lets its line
// records go before its words are made (a smaller one keeps them for the
// next section).
constexpr std::size_t kReleaseRecordsAbove = 1 << 16;

// Writes a delimited section: verbatim lines as they were read, bodiless
// lines directly, paragraphs reformatted. A line that the quote step
// inserted was never read, so it is never written as read. `whole` is what
// split_paragraphs() measured on the first line, before the structure
// marks changed any record.
bool write_section(Section& section, const AffixLengths& whole, const Pipeline& pipeline,
                   WordList& words, OutStream& out, ErrorMessage& message) {
  const unsigned char paragraph_end = LINE_BODILESS | LINE_STARTS_PARAGRAPH | LINE_VERBATIM;
  const TextLine* const lines = section.lines.begin();
  const TextLine* const end = section.lines.end();
  const LineInfo* const infos = section.infos.begin();
  // Kept under structure alone.
  const bool* const crlf = section.crlf.empty() ? nullptr : section.crlf.begin();
  for (const TextLine* line = lines; line != end;) {
    // A section can hold many paragraphs, each of many lines (h9999 s1
    // w9999 makes 100 MB of one word): stop here too at a failed write.
    if (out.write_failed) {
      error_write_failed(message);
      return false;
    }
    const auto k = static_cast<std::size_t>(line - lines);
    const LineInfo& info = infos[k];
    const bool line_crlf = crlf != nullptr && crlf[k];
    if ((info.flags & (LINE_VERBATIM | LINE_INVISIBLE)) == LINE_VERBATIM) {
      const TextLine& raw = section.raw[k];
      out.write(raw.text, static_cast<std::size_t>(raw.length));
      end_line(line_crlf, out);
      ++line;
      continue;
    }
    if (info.flags & (LINE_BODILESS | LINE_VERBATIM)) {
      bool hidden = (info.flags & LINE_INVISIBLE) != 0;
      bool dropped = pipeline.settings.expel && (info.flags & LINE_SUPERFLUOUS) != 0;
      if (!hidden && !dropped &&
          !write_bodiless_line(*line, info, line_crlf, pipeline, out, message)) {
        return false;
      }
      ++line;
      continue;
    }
    const TextLine* paragraph_stop = line + 1;
    while (paragraph_stop != end && !(infos[paragraph_stop - lines].flags & paragraph_end)) {
      ++paragraph_stop;
    }
    LineEnds ends{.crlf = crlf != nullptr ? crlf + k : nullptr};
    if (infos[paragraph_stop - 1 - lines].flags & LINE_HARD_BREAK) {
      // The spaces that make the break stay at the end of the paragraph.
      const TextLine& last = paragraph_stop[-1];
      ends.tail = last.text + last.length;
      while (ends.tail > last.text && ends.tail[-1] == ' ') --ends.tail;
      ends.tail_length = last.text + last.length - ends.tail;
    }
    // A paragraph that is the whole section holds no bodiless line, nor
    // one that the structure marks made verbatim, so its lines were split
    // as one run, measured whole.
    const bool measured = line == lines && paragraph_stop == end;
    if (measured && section.infos.size() > kReleaseRecordsAbove) {
      // Nothing reads the records again: a long paragraph's words, which
      // take the most memory, need not stand beside them.
      const LineInfo first = info;
      section.infos.release();
      return write_paragraph({line, paragraph_stop}, first, &whole, ends, pipeline, words, out,
                             message);
    }
    if (!write_paragraph({line, paragraph_stop}, info, measured ? &whole : nullptr, ends, pipeline,
                         words, out, message)) {
      return false;
    }
    line = paragraph_stop;
  }
  return true;
}

// Whether some line of the section holds a byte of 0x80 or above.
bool beyond_ascii(const Section& section) {
  for (const TextLine& line : section.lines) {
    if (!is_ascii(line.text, line.text + line.length)) return true;
  }
  return false;
}

// Whether the line that begins with the byte c, just read, is protected.
bool protected_line(int c, InStream& in, const ReadOptions& read) {
  const auto first = static_cast<unsigned char>(c);
  if (!read.utf8 || first < 0x80) return read.protective_chars.contains(first);
  in.unget();
  const bool protective = starts_protected_line(in, read.protective_chars, true);
  in.get();
  return protective;
}

}  // namespace

// The stages of a run and their storage, built once.
struct TextRun {
  TextRun(const Settings& s)
      : bytes(make_pipeline(s, false)), characters(make_pipeline(s, s.utf8)) {}
  Pipeline bytes;
  Pipeline characters;
  Workspace work;
};

void TextRunDeleter::operator()(TextRun* run) const noexcept {
  delete run;
}

TextRunPtr make_text_run(const Settings& settings, ErrorMessage& message) {
  TextRunPtr run(new (std::nothrow) TextRun(settings));
  if (run == nullptr) error_out_of_memory(message);
  return run;
}

bool process_input(const Settings& s, InStream& in, OutStream& out, ErrorMessage& message) {
  TextRunPtr run = make_text_run(s, message);
  return run != nullptr && process_text(*run, s.width, in, out, message);
}

bool process_text(TextRun& run, long width, InStream& in, OutStream& out, ErrorMessage& message) {
  run.bytes.format.width = width;
  run.characters.format.width = width;
  const Settings& s = run.bytes.settings;
  const Pipeline& bytes = run.bytes;
  const Pipeline& characters = run.characters;
  Workspace& work = run.work;
  bool started = false;  // a protected line or a section with lines was met
  bool owed = false;     // under expel: one blank line is due before the next output
  // Under structure: the blank line whose newline comes next ended in CR
  // LF, and so did the last blank line seen, which an owed one repeats.
  bool blank_crlf = false;
  bool owed_crlf = false;
  StructureState structure;  // carried across sections and blank lines
  for (;;) {
    // A failed write ends the run like any other first error. The flag
    // changes only when the buffer is flushed, so testing it once a line
    // keeps the per-character path as it is.
    if (out.write_failed) {
      error_write_failed(message);
      return false;
    }
    int c = in.get();
    if (c == '\n' && s.structure) {
      structure_blank_line(structure);
      owed_crlf = blank_crlf;
    }
    if (s.expel && c == '\n') {
      owed = started;
      blank_crlf = false;
      work.section.blank_raw.clear();
      continue;
    }
    if (c != kEndOfInput && protected_line(c, in, characters.read)) {
      started = true;
      if (owed) {
        end_line(owed_crlf, out);
        owed = false;
      }
      copy_protected_line(c, in, out);
      continue;
    }
    if (c == '\n') {
      // White space alone inside a fence or raw HTML is the block's.
      ItemArray<char>& blank_raw = work.section.blank_raw;
      if (!blank_raw.empty() && (structure.fence_char != 0 || structure.html_comment)) {
        out.write(blank_raw.begin(), blank_raw.size());
      }
      blank_raw.clear();
      end_line(blank_crlf, out);
      blank_crlf = false;
      continue;
    }
    if (c == kEndOfInput) return true;
    in.unget();
    Section& section = work.section;
    if (!read_section(in, characters.read, section, message)) return false;
    blank_crlf = section.blank_crlf;
    if (section.lines.empty()) continue;
    started = true;
    if (owed) {
      end_line(owed_crlf, out);
      owed = false;
    }
    // Text without multi-byte characters is counted in bytes.
    const Pipeline& stages = s.utf8 && beyond_ascii(section) ? characters : bytes;
    split_paragraphs(section.lines.begin(), section.lines.end(), stages.split,
                     section.infos.begin());
    const AffixLengths whole{section.infos[0].prefix_len, section.infos[0].suffix_len};
    if (s.structure) {
      mark_structure(section.lines.begin(), section.lines.end(), section.infos.begin(),
                     stages.structure, structure);
    }
    if (s.expel) {
      find_superfluous_lines(section.lines.begin(), section.lines.end(), section.infos.begin(),
                             {.utf8 = stages.utf8});
    }
    if (!write_section(section, whole, stages, work.words, out, message)) return false;
  }
}

}  // namespace kox
