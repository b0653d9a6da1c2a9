/*
 * Checks split_paragraphs and find_superfluous_lines on small sections, comparing each line's
 * record of flags, prefix length, suffix length and repeat byte with expected values. Recorded
 * pairs the lines with their records, so a case can split them and then read the records back.
 * find_superfluous_lines runs only after a split, because it works on the flags the split left.
 * The last test compares split_paragraphs with reference_split, a recursive version of the same
 * steps, on thousands of seeded random sections.
 */
#include "analysis/paragraphs.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/affix_measure.h"
#include "analysis/section_reader.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;
using testing::Record;

// Short names for the line flags keep each expected record on one line; cases combine them with |,
// as in B | X for a vacant line marked superfluous.
constexpr unsigned char B = LINE_BODILESS;
constexpr unsigned char I = LINE_INVISIBLE;
constexpr unsigned char P = LINE_STARTS_PARAGRAPH;
constexpr unsigned char X = LINE_SUPERFLUOUS;

// A section's lines with all-zero records, or with the given flags.
struct Recorded {
  testing::TextLines lines;
  std::vector<LineInfo> infos;

  // Line k takes flags[k], and lines past the end of flags keep zero flags; every other field
  // starts at zero.
  explicit Recorded(std::vector<std::string> text, std::vector<unsigned char> flags = {})
      : lines(std::move(text)), infos(lines.size(), LineInfo{}) {
    for (std::size_t k = 0; k < flags.size(); ++k) infos[k].flags = flags[k];
  }
  const TextLine* begin() const { return lines.begin(); }
  const TextLine* end() const { return lines.end(); }
  // Options not named here keep their defaults, so split(set, n) exercises only the vacant-line
  // and rule steps unless div or body is asked for.
  void split(const char* body_chars, long repeat, bool div = false, bool body = false) {
    CharSetPtr set = parse_set(body_chars);
    split_paragraphs(begin(), end(),
                     {.body_chars = *set, .repeat = repeat, .body = body, .div = div},
                     infos.data());
  }
  std::vector<Record> records() const { return testing::records_of(infos.data(), infos.size()); }
};

// want holds one record per line, in the order flags, prefix length, suffix length, repeat byte.
struct SplitCase {
  const char* name;
  std::vector<std::string> lines;
  long repeat;
  bool div;
  std::vector<Record> want;
};

TEST(ParagraphSplit, DelimitsParagraphsAndBodilessLines) {
  // Worked example under repeat 3: the whole section shares only ">" because its second line is
  // just ">", so the prefix is 1 and that line is vacant with repeat byte space. This splits off
  // the first line as a lone paragraph keeping prefix 1. Lines three to five are measured again
  // and get prefix 2; there "----------" is ten copies of '-', at least 3, so it is a rule, and
  // "More text" and "end" become one-line paragraphs.
  const SplitCase cases[] = {
      {"worked example, repeat 3",
       {"> Some text here", ">", "> More text", "> ----------", "> end"},
       3,
       false,
       {{P, 1, 0, 0}, {B, 1, 0, ' '}, {P, 2, 0, 0}, {B, 2, 0, '-'}, {P, 2, 0, 0}}},
      {"worked example, repeat 0",
       {"> Some text here", ">", "> More text", "> ----------", "> end"},
       0,
       false,
       {{P, 1, 0, 0}, {B, 1, 0, ' '}, {P, 2, 0, 0}, {0, 2, 0, 0}, {0, 2, 0, 0}}},
      {"one line is a paragraph whatever it holds", {"-----"}, 3, false, {{P, 0, 0, 0}}},
      {"too few copies for repeat 3",
       {"> a", "> --", "> ---", "> b"},
       3,
       false,
       {{P, 2, 0, 0}, {0, 2, 0, 0}, {B, 2, 0, '-'}, {P, 2, 0, 0}}},
      {"no rule lines under repeat 0",
       {"> a", "> --", "> ---", "> b"},
       0,
       false,
       {{P, 2, 0, 0}, {0, 2, 0, 0}, {0, 2, 0, 0}, {0, 2, 0, 0}}},
      {"boxed: the suffix bounds the body",
       {"| one |", "|     |", "| two |", "| ==== |"},
       3,
       false,
       {{P, 2, 2, 0}, {B, 2, 2, ' '}, {P, 2, 2, 0}, {B, 2, 2, '='}}},
      {"div, indented first line",
       {"  One starts here", "goes on here", "  Two starts", "continues"},
       0,
       true,
       {{P, 0, 0, 0}, {0, 0, 0, 0}, {P, 0, 0, 0}, {0, 0, 0, 0}}},
      {"div, hanging indentation",
       {"One starts here", "  goes on here", "Two starts", "  continues"},
       0,
       true,
       {{P, 0, 0, 0}, {0, 0, 0, 0}, {P, 0, 0, 0}, {0, 0, 0, 0}}},
      {"div, equal indentation",
       {"First", "Second", "Third"},
       0,
       true,
       {{P, 0, 0, 0}, {P, 0, 0, 0}, {P, 0, 0, 0}}},
      {"div off",
       {"  One starts here", "goes on here", "  Two starts", "continues"},
       0,
       false,
       {{P, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  // Under repeat 0 only vacant lines split a group, so a would-be rule stays inside its group and
  // only that group's first line gets P. Under div, a group with no bodiless line gets P on each
  // line whose indentation at the prefix matches the first line's, which covers both an indented
  // first line and hanging indentation.
  for (const SplitCase& c : cases) {
    Recorded section(c.lines);
    // Every case uses the same body set, so only repeat and div vary between them.
    section.split("_A_a", c.repeat, c.div);
    EXPECT_EQ(section.records(), c.want) << c.name;
  }
}

// Under structure a code fence or a run of quotes is text, never a rule,
// in both modes; a rule of another byte still is one.
TEST(ParagraphSplit, FencesAndQuotesAreNoRulesUnderStructure) {
  const std::vector<std::string> lines{"Text:", "```",    "code",   "```",
                                       "~~~~",  "\"\"\"", "\'\'\'", "----"};
  const std::vector<Record> without{{P, 0, 0, 0},    {B, 0, 0, '`'}, {P, 0, 0, 0},
                                    {B, 0, 0, '`'},  {B, 0, 0, '~'}, {B, 0, 0, '"'},
                                    {B, 0, 0, '\''}, {B, 0, 0, '-'}};
  // Under structure the fences, the code line and the quote runs stay text, so the seven lines
  // before "----" form one group with no bodiless line. Only the first line of that group starts a
  // paragraph, and the last line is still a rule.
  std::vector<Record> with(7, Record{0, 0, 0, 0});
  with[0] = {P, 0, 0, 0};
  with.push_back({B, 0, 0, '-'});
  CharSetPtr letters = parse_set("_A_a");
  for (bool structure : {false, true}) {
    // Both modes are run with utf8 off and on; these lines are ASCII, so the expected records do
    // not depend on it.
    for (bool utf8 : {false, true}) {
      Recorded section(lines);
      split_paragraphs(section.begin(), section.end(),
                       {.body_chars = *letters, .repeat = 3, .utf8 = utf8, .structure = structure},
                       section.infos.data());
      EXPECT_EQ(section.records(), structure ? with : without)
          << "structure " << structure << " utf8 " << utf8;
    }
  }
}

TEST(ParagraphSplit, EmptyRunChangesNothing) {
  Recorded section({"a"}, {I});
  CharSetPtr letters = parse_set("_A_a");
  // The range is empty, begin to begin, so the one record outside it keeps its invisible flag and
  // gains no P.
  split_paragraphs(section.begin(), section.begin(), {.body_chars = *letters},
                   section.infos.data());
  EXPECT_EQ(section.records(), (std::vector<Record>{{I, 0, 0, 0}}));
}

struct SuperfluousCase {
  std::vector<std::string> lines;
  std::vector<Record> want;
};

TEST(Superfluous, KeepsOneVacantLineBetweenLinesWithText) {
  const SuperfluousCase cases[] = {
      // The vacant line with fewer non-space bytes stays.
      {{"> > a", "> >", ">", "> b"},
       {{P, 3, 0, 0}, {B | X, 3, 0, ' '}, {B, 1, 0, ' '}, {P, 1, 0, 0}}},
      // Of equals, the first.
      {{"> > a", "> >", "> >", "> > b"},
       {{P, 3, 0, 0}, {B, 3, 0, ' '}, {B | X, 3, 0, ' '}, {P, 3, 0, 0}}},
      // None after the last line with text.
      {{"| one |", "|     |", "| two |", "|     |"},
       {{P, 2, 2, 0}, {B, 2, 2, ' '}, {P, 2, 2, 0}, {B | X, 2, 2, ' '}}},
      // None before the first line with text.
      {{"|     |", "| one |", "|     |", "|     |", "| two |"},
       {{B | X, 2, 2, ' '}, {P, 2, 2, 0}, {B, 2, 2, ' '}, {B | X, 2, 2, ' '}, {P, 2, 2, 0}}},
      // A rule line counts as text: it ends the vacant run on either side.
      {{"> a", ">", ">---", ">", "> b"},
       {{P, 1, 0, 0}, {B, 1, 0, ' '}, {B, 1, 0, '-'}, {B, 1, 0, ' '}, {P, 1, 0, 0}}},
  };
  for (const SuperfluousCase& c : cases) {
    Recorded section(c.lines);
    section.split("_A_a", 3);
    // This reads the B flags the split just set, which is why the split must run first.
    find_superfluous_lines(section.begin(), section.end(), section.infos.data());
    EXPECT_EQ(section.records(), c.want) << c.lines[0] << " / " << c.lines[1];
  }
}

TEST(Superfluous, InvisibleLinesKeepTheirFlagAndCanBeChosen) {
  // The first three lines start invisible. The expected records show that the split adds its flags
  // to these rather than replacing them. They also show that, of the two equal vacant lines, the
  // first is kept even though both are invisible.
  Recorded section({"> a", ">", ">", "> b"}, {I, I, I, 0});
  section.split("_A_a", 0);
  find_superfluous_lines(section.begin(), section.end(), section.infos.data());
  EXPECT_EQ(section.records(), (std::vector<Record>{
                                   {P | I, 1, 0, 0},
                                   {B | I, 1, 0, ' '},
                                   {B | I | X, 1, 0, ' '},
                                   {P, 1, 0, 0},
                               }));
}

// Under quote, invis and expel, the vacant line kept can be the inserted,
// invisible one, so the visible one is dropped and the invisible one not
// written: [> > a] [>] [> b] comes out as [> > a] [> b].
TEST(Superfluous, KeptVacantLineMayBeTheInvisibleOne) {
  std::string input = "> > a\n>\n> b\n";
  InStream in;
  instream_open_memory(in, input.data(), input.size());
  CharSetPtr protective = parse_set("");
  CharSetPtr quote = parse_set("> ");
  CharSetPtr body_chars = parse_set("");
  ErrorMessage message;
  Section section;
  // Under quote and invis, the drop in quoting from "> > a" makes the reader insert an invisible
  // ">" right after it. That gives four lines, with the visible ">" third.
  ASSERT_TRUE(read_section(
      in, {.protective_chars = *protective, .quote_chars = *quote, .invis = true, .quote = true},
      section, message));
  const ItemArray<TextLine>& lines = section.lines;
  LineInfo* infos = section.infos.begin();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_STREQ(lines[1].text, ">");
  // With an empty body set, both ">" lines are vacant and equal in non-space bytes.
  // find_superfluous_lines therefore keeps the first one, the invisible one, and marks the visible
  // one X.
  split_paragraphs(lines.begin(), lines.end(), {.body_chars = *body_chars}, infos);
  find_superfluous_lines(lines.begin(), lines.end(), infos);
  EXPECT_EQ(infos[1].flags, B | I);
  EXPECT_EQ(infos[2].flags, B | X);
  EXPECT_EQ(infos[0].flags, P);
  EXPECT_EQ(infos[3].flags, P);
}

// The delimiting steps followed literally, recursion and all, to compare
// against on sections small enough for any stack.
void reference_split(const TextLine* first, const TextLine* end, const CharSet& body_chars,
                     long repeat, bool body, bool div, long outer_prefix, long outer_suffix,
                     LineInfo* info) {
  long count = end - first;
  if (count == 0) return;
  // A single line becomes a paragraph without being measured and takes the enclosing group's
  // lengths, which is why one-line groups in the cases show the outer prefix.
  if (count == 1) {
    info->flags |= P;
    info->prefix_len = outer_prefix;
    info->suffix_len = outer_suffix;
    return;
  }
  // Measuring inside the outer lengths lets a subgroup find a longer shared prefix than its
  // parent, as "> " inside ">".
  const auto [prefix, suffix] = measure_affixes(first, end, {outer_prefix, outer_suffix},
                                                {.body_chars = body_chars, .body = body});
  bool any = false;
  for (long k = 0; k < count; ++k) {
    std::string line = first[k].text;
    long body_end = static_cast<long>(line.size()) - suffix;
    // A line no longer than prefix plus suffix has an empty body, which counts as vacant with
    // repeat byte space.
    std::string body_text = prefix < body_end ? line.substr(prefix, body_end - prefix) : "";
    char c = body_text.empty() ? ' ' : body_text[0];
    bool all_c = body_text.find_first_not_of(c) == std::string::npos;
    // With repeat 3, a body of "---" is bodiless and "--" is not; with repeat 0 only all-space
    // bodies are.
    bool bodiless =
        all_c && (c == ' ' || (repeat != 0 && static_cast<long>(body_text.size()) >= repeat));
    // Every line first takes this level's lengths, and recursion overwrites them for lines inside
    // groups. B is set here and cleared again on lines that have a body.
    info[k].flags |= B;
    info[k].prefix_len = prefix;
    info[k].suffix_len = suffix;
    if (bodiless) {
      info[k].repeat_char = static_cast<unsigned char>(c);
      any = true;
    } else {
      info[k].flags &= static_cast<unsigned char>(~B);
    }
  }
  // Each run of lines between bodiless ones becomes a group split again, with this level's lengths
  // as its outer ones; bodiless lines keep their B and repeat byte.
  if (any) {
    for (long k = 0; k < count;) {
      if (info[k].flags & B) {
        ++k;
        continue;
      }
      long group_end = k;
      while (group_end < count && !(info[group_end].flags & B)) ++group_end;
      reference_split(first + k, first + group_end, body_chars, repeat, body, div, prefix, suffix,
                      info + k);
      k = group_end;
    }
  } else if (div) {
    // This branch runs only when no line is bodiless, so every body is non-empty and text[prefix]
    // lies inside the line.
    bool indented = first[0].text[prefix] == ' ';
    for (long k = 0; k < count; ++k) {
      if ((first[k].text[prefix] == ' ') == indented) info[k].flags |= P;
    }
  } else {
    // Without div, the whole group is one paragraph.
    info->flags |= P;
  }
}

TEST(ParagraphSplit, MatchesTheStepsOnRandomSections) {
  // The fixed seed makes every run see the same rounds.
  std::mt19937 random(12345);
  const char alphabet[] = "> > |a-";
  CharSetPtr no_body_chars = parse_set("");
  CharSetPtr letters = parse_set("_a");
  int nested = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> text(1 + random() % 9);
    for (std::string& line : text) {
      // Lines often share a start, so that sections nest.
      line = std::string(random() % 4, '>');
      // Subtracting 1 from sizeof alphabet leaves out the terminating NUL, so only the seven
      // visible bytes are drawn.
      for (long n = random() % 7; n > 0; --n) line += alphabet[random() % (sizeof alphabet - 1)];
    }
    long repeat = static_cast<long>(random() % 3);
    bool body = random() % 2;
    bool div = random() % 2;
    const CharSet& body_chars = random() % 2 ? *letters : *no_body_chars;
    Recorded mine(text, std::vector<unsigned char>(text.size(), 0));
    Recorded theirs(text);
    // Both copies start with the first line invisible, so the comparison also checks that this
    // flag survives the same way.
    mine.infos[0].flags = theirs.infos[0].flags = I;
    split_paragraphs(mine.begin(), mine.end(),
                     {.body_chars = body_chars, .repeat = repeat, .body = body, .div = div},
                     mine.infos.data());
    reference_split(theirs.begin(), theirs.end(), body_chars, repeat, body, div, 0, 0,
                    theirs.infos.data());
    ASSERT_EQ(mine.records(), theirs.records()) << "round " << round;
    // Lengths differ between lines only where a group was measured again.
    for (const LineInfo& info : mine.infos) {
      if (info.prefix_len != mine.infos[0].prefix_len ||
          info.suffix_len != mine.infos[0].suffix_len) {
        ++nested;
        break;
      }
    }
  }
  // At least 300 of the 3000 rounds must contain nested groups, so the comparison covers the
  // recursion and not only flat sections.
  EXPECT_GT(nested, 300);
}

}  // namespace
}  // namespace kox
