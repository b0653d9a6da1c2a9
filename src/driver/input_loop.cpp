#include "driver/input_loop.h"

#include <cstring>

#include "analysis/line_info.h"
#include "analysis/paragraph_affixes.h"
#include "analysis/paragraphs.h"
#include "analysis/section_reader.h"
#include "formatter/output_lines.h"
#include "formatter/word_list.h"

namespace kox {

namespace {

// The settings and the option records that the stages of a section are
// given, made once for the whole run.
struct Pipeline {
  const Settings& settings;
  ReadOptions read;
  SplitOptions split;
  AffixOptions affixes;
  FormatOptions format;
};

// The storage that every section and paragraph reuses, so that the run
// allocates only while its sections and paragraphs keep growing.
struct Workspace {
  Section section;
  WordList words;
};

Pipeline make_pipeline(const Settings& s) {
  return Pipeline{
      .settings = s,
      .read = {.protective_chars = *s.protective_chars,
               .quote_chars = *s.quote_chars,
               .Tab = s.Tab,
               .invis = s.invis,
               .quote = s.quote},
      .split = {.body_chars = *s.body_chars, .repeat = s.repeat, .body = s.body, .div = s.div},
      .affixes = {.body_chars = *s.body_chars,
                  .quote_chars = *s.quote_chars,
                  .hang = s.hang,
                  .body = s.body,
                  .quote = s.quote,
                  .prefix = s.prefix,
                  .suffix = s.suffix},
      .format = {.hang = s.hang,
                 .width = s.width,
                 .cap = s.cap,
                 .fit = s.fit,
                 .guess = s.guess,
                 .just = s.just,
                 .last = s.last,
                 .Report = s.Report,
                 .touch = *s.touch},  // settled by start-up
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

// A bodiless line is written as it stands without its trailing spaces, or
// drawn out to the width with its repeated byte between prefix and suffix.
bool write_bodiless_line(const TextLine& line, const LineInfo& info, const Settings& s,
                         OutStream& out, ErrorMessage& message) {
  long length = line.length;
  // Two identical lines can measure a prefix that reaches into their
  // suffix; only the bytes after the prefix can be written as suffix.
  long room = length - info.prefix_len;
  long suffix_len = info.suffix_len < room ? info.suffix_len : (room > 0 ? room : 0);
  if (s.repeat == 0 || (info.repeat_char == ' ' && suffix_len == 0)) {
    while (length > 0 && line.text[length - 1] == ' ') --length;
    out.write(line.text, static_cast<std::size_t>(length));
    out.put('\n');
    return true;
  }
  long fill = s.width - info.prefix_len - suffix_len;
  if (fill < 0) {
    error_impossibility(message, 5);
    return false;
  }
  out.write(line.text, static_cast<std::size_t>(info.prefix_len));
  out.fill(static_cast<char>(info.repeat_char), static_cast<std::size_t>(fill));
  out.write(line.text + length - suffix_len, static_cast<std::size_t>(suffix_len));
  out.put('\n');
  return true;
}

// Chooses a paragraph's affixes, checks them against the width, and
// writes the reformatted lines. The prefix and suffix options, when given,
// hold for every paragraph; otherwise each paragraph gets its own.
bool write_paragraph(const TextLine* first, const TextLine* end, const LineInfo& info,
                     const Pipeline& pipeline, WordList& words, OutStream& out,
                     ErrorMessage& message) {
  const ParagraphAffixes affixes = choose_affixes(first, end, info, pipeline.affixes);
  const long width = pipeline.format.width;
  if (width <= affixes.prefix + affixes.suffix) {
    error_set(message, "<width> (%ld) <= <prefix> (%ld) + <suffix> (%ld)\n", width, affixes.prefix,
              affixes.suffix);
    return false;
  }
  return format_paragraph(first, end, affixes, pipeline.format, words, out, message);
}

// Writes a delimited section: bodiless lines directly, paragraphs
// reformatted.
bool write_section(const Section& section, const Pipeline& pipeline, WordList& words,
                   OutStream& out, ErrorMessage& message) {
  const unsigned char paragraph_end = LINE_BODILESS | LINE_STARTS_PARAGRAPH;
  const TextLine* const lines = section.lines.begin();
  const TextLine* const end = section.lines.end();
  const LineInfo* const infos = section.infos.begin();
  for (const TextLine* line = lines; line != end;) {
    // A section can hold many paragraphs, each of many lines (h9999 s1
    // w9999 makes 100 MB of one word): stop here too at a failed write.
    if (out.write_failed) {
      error_write_failed(message);
      return false;
    }
    const LineInfo& info = infos[line - lines];
    if (info.flags & LINE_BODILESS) {
      bool hidden = (info.flags & LINE_INVISIBLE) != 0;
      bool dropped = pipeline.settings.expel && (info.flags & LINE_SUPERFLUOUS) != 0;
      if (!hidden && !dropped &&
          !write_bodiless_line(*line, info, pipeline.settings, out, message)) {
        return false;
      }
      ++line;
      continue;
    }
    const TextLine* paragraph_stop = line + 1;
    while (paragraph_stop != end && !(infos[paragraph_stop - lines].flags & paragraph_end)) {
      ++paragraph_stop;
    }
    if (!write_paragraph(line, paragraph_stop, info, pipeline, words, out, message)) return false;
    line = paragraph_stop;
  }
  return true;
}

}  // namespace

bool process_input(const Settings& s, InStream& in, OutStream& out, ErrorMessage& message) {
  const Pipeline pipeline = make_pipeline(s);
  Workspace work;
  bool started = false;  // a protected line or a section with lines was met
  bool owed = false;     // under expel: one blank line is due before the next output
  for (;;) {
    // A failed write ends the run like any other first error. The flag
    // changes only when the buffer is flushed, so testing it once a line
    // keeps the per-character path as it is.
    if (out.write_failed) {
      error_write_failed(message);
      return false;
    }
    int c = in.get();
    if (s.expel && c == '\n') {
      owed = started;
      continue;
    }
    if (c != kEndOfInput &&
        pipeline.read.protective_chars.contains(static_cast<unsigned char>(c))) {
      started = true;
      if (owed) {
        out.put('\n');
        owed = false;
      }
      copy_protected_line(c, in, out);
      continue;
    }
    if (c == '\n') {
      out.put('\n');
      continue;
    }
    if (c == kEndOfInput) return true;
    in.unget();
    Section& section = work.section;
    if (!read_section(in, pipeline.read, section, message)) return false;
    if (section.lines.empty()) continue;
    started = true;
    if (owed) {
      out.put('\n');
      owed = false;
    }
    split_paragraphs(section.lines.begin(), section.lines.end(), pipeline.split,
                     section.infos.begin());
    if (s.expel) {
      find_superfluous_lines(section.lines.begin(), section.lines.end(), section.infos.begin());
    }
    if (!write_section(section, pipeline, work.words, out, message)) return false;
  }
}

}  // namespace kox
