#include "analysis/paragraphs.h"

#include <optional>

#include "analysis/affix_measure.h"
#include "support/text_steps.h"

namespace kox {

namespace {

// Marks the lines of a group that still has to be split. Set only while
// split_paragraphs runs, and cleared again before it returns.
constexpr unsigned char kPendingGroup = 16;

// The repeated character of `line` when its body, the bytes from `prefix`
// up to `suffix` bytes before its end, carries no text: a space when it
// is empty or all spaces, else the character of which (when `repeat` is
// not 0) it holds at least `repeat` copies and nothing else. A character
// of no width never makes a rule. Nothing for a line with text. The first
// byte of the character stands for it; the writer reads the character
// again. Only the body is read, so that each level of a deeply nested
// section stays cheap. E.g. with `repeat` 3, [---] is a rule of "-" and
// [--] is text; in the UTF-8 mode "───" (9 bytes) is a rule of "─".
// Under `structure` a run of backticks or tildes (a code fence) or of
// quotes (a docstring's ["""]) is never a rule, so that it stays as it is.
template <class Stepper>
std::optional<unsigned char> bodiless_repeat_char(const TextLine& line, long prefix, long suffix,
                                                  long repeat, bool structure) {
  const long body_end = line.length - suffix;
  if (prefix >= body_end) return ' ';
  const char* text = line.text;
  const char* end = text + line.length;
  const char c = text[prefix];
  if (c != ' ' && repeat == 0) return std::nullopt;
  if (structure && (c == '`' || c == '~' || c == '"' || c == '\'')) return std::nullopt;
  const CharStep first = Stepper::step(text + prefix, end);
  if (first.width == 0) return std::nullopt;
  long copies = 1;
  for (long i = prefix + static_cast<long>(first.length); i < body_end; ++copies) {
    if (!Stepper::same(text + prefix, first.length, text + i, end)) return std::nullopt;
    i += static_cast<long>(first.length);
  }
  if (c != ' ' && copies < repeat) return std::nullopt;
  return static_cast<unsigned char>(c);
}

// Measures one run and classifies its lines. When some of them are
// bodiless, the groups of other lines between them are marked
// kPendingGroup instead of being split at once: their prefix_len and
// suffix_len hold this run's lengths, which are the groups' outer lengths.
void split_run(const TextLine* first, const TextLine* end, const SplitOptions& options,
               AffixLengths outer, LineInfo* info) {
  long count = end - first;
  if (count == 0) return;
  if (count == 1) {
    info->flags |= LINE_STARTS_PARAGRAPH;
    info->prefix_len = outer.prefix;
    info->suffix_len = outer.suffix;
    return;
  }
  const auto [prefix, suffix] = measure_affixes(first, end, outer,
                                                {.body_chars = options.body_chars,
                                                 .body = options.body,
                                                 .utf8 = options.utf8,
                                                 .structure = options.structure,
                                                 .keep_words = options.keep_words});
  bool any_bodiless = false;
  for (long k = 0; k < count; ++k) {
    LineInfo& record = info[k];
    record.prefix_len = prefix;
    record.suffix_len = suffix;
    const auto repeat_char = options.utf8
                                 ? bodiless_repeat_char<Utf8Stepper>(
                                       first[k], prefix, suffix, options.repeat, options.structure)
                                 : bodiless_repeat_char<ByteStepper>(
                                       first[k], prefix, suffix, options.repeat, options.structure);
    if (repeat_char) {
      record.repeat_char = *repeat_char;
      record.flags |= LINE_BODILESS;
      any_bodiless = true;
    } else {
      record.flags &= static_cast<unsigned char>(~LINE_BODILESS);
    }
  }
  if (any_bodiless) {
    for (long k = 0; k < count; ++k) {
      if (!(info[k].flags & LINE_BODILESS)) info[k].flags |= kPendingGroup;
    }
  } else if (options.div) {
    // Every line here has a non-empty body, so offset `prefix` lies inside it.
    bool first_indented = first[0].text[prefix] == ' ';
    for (long k = 0; k < count; ++k) {
      if ((first[k].text[prefix] == ' ') == first_indented) info[k].flags |= LINE_STARTS_PARAGRAPH;
    }
  } else {
    info->flags |= LINE_STARTS_PARAGRAPH;
  }
}

}  // namespace

// Each group is split again with the lengths of the run it came from. The
// groups are kept as marks on their records rather than on the native
// stack, since a crafted section can nest as deeply as its longest line
// is long. Groups of one parent are separated by its bodiless lines, which
// are never marked, so a maximal run of marked lines is exactly one group.
// After a group is split the scan resumes at its first line, where its own
// subgroups may now be marked; every line before that point is done.
void split_paragraphs(const TextLine* first, const TextLine* end, const SplitOptions& options,
                      LineInfo* info) {
  split_run(first, end, options, AffixLengths{}, info);
  long count = end - first;
  long k = 0;
  while (k < count) {
    if (!(info[k].flags & kPendingGroup)) {
      ++k;
      continue;
    }
    long group_end = k;
    while (group_end < count && (info[group_end].flags & kPendingGroup)) {
      info[group_end].flags &= static_cast<unsigned char>(~kPendingGroup);
      ++group_end;
    }
    split_run(first + k, first + group_end, options, {info[k].prefix_len, info[k].suffix_len},
              info + k);
  }
}

namespace {

// The non-space characters of a vacant line: its quote marks.
template <class Stepper>
long count_marks(const TextLine& line) {
  long marks = 0;
  const char* end = line.text + line.length;
  for (const char* p = line.text; p < end; p += Stepper::step(p, end).length) {
    if (*p != ' ') ++marks;
  }
  return marks;
}

}  // namespace

// Keeps, of each run of vacant lines between two lines with text, the one
// with the fewest non-space characters (the first of equals). E.g. [> > a],
// [> >], [>], [> b] with vacant second and third lines: [> >] has two
// marks, [>] one, so [>] stays and [> >] is superfluous. The chosen count
// starts at 0 and "previous line had text" at false, so no vacant line
// before the first line with text is ever chosen.
void find_superfluous_lines(const TextLine* first, const TextLine* end, LineInfo* info,
                            const ExpelOptions& options) {
  long count = end - first;
  auto vacant = [info](long k) {
    return (info[k].flags & LINE_BODILESS) && info[k].repeat_char == ' ';
  };
  for (long k = 0; k < count; ++k) {
    if (vacant(k)) info[k].flags |= LINE_SUPERFLUOUS;
  }
  LineInfo* chosen = nullptr;
  long chosen_count = 0;
  bool previous_has_text = false;
  for (long k = 0; k < count; ++k) {
    if (vacant(k)) {
      const long marks =
          options.utf8 ? count_marks<Utf8Stepper>(first[k]) : count_marks<ByteStepper>(first[k]);
      if (previous_has_text || marks < chosen_count) {
        chosen = &info[k];
        chosen_count = marks;
      }
      previous_has_text = false;
    } else {
      if (!previous_has_text && chosen != nullptr) {
        chosen->flags &= static_cast<unsigned char>(~LINE_SUPERFLUOUS);
      }
      previous_has_text = true;
    }
  }
}

}  // namespace kox
