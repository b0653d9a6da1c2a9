/*
 * Checks read_section, which reads one section of lines from an InStream. The tests cover how
 * bytes are cleaned into lines, where a section ends, how the quote step inserts or cuts vacant
 * lines, and which raw lines and CR LF marks it keeps under structure. They also check that it
 * reports running out of memory at each allocation. read_one turns one section into a ReadResult
 * and then reads the byte after it, so repeated calls on one stream read consecutive sections.
 * read_text feeds a string through a memory stream, whole or in small pieces.
 */
#include "analysis/section_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testing/alloc_sweep.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

using testing::parse_set;

// The defaults give no protective bytes, "> " as the quote set, a tab stop at every column and
// every step off; each test changes only what it needs.
struct ReadCase {
  const char* protective = "";
  const char* quote_set = "> ";
  long Tab = 1;
  bool invis = false;
  bool quote = false;
  bool structure = false;
};

struct ReadResult {
  std::vector<std::string> lines;
  std::vector<unsigned char> flags;  // of each record
  bool has_infos = false;
  // This is an int so that it can hold kEndOfInput as well as any byte value.
  int next = 0;  // what the stream yields after the call
  std::string message;
  // Under structure.
  std::vector<std::string> raw;
  std::vector<bool> crlf;
  // Set when the blank line that ended the section ended in CR LF, as the raw cases show.
  bool blank_crlf = false;
};

ReadResult read_one(InStream& in, const ReadCase& options) {
  CharSetPtr protective = parse_set(options.protective);
  CharSetPtr quote = parse_set(options.quote_set);
  ReadResult result;
  ErrorMessage message;
  Section section;
  bool read = read_section(in,
                           {.protective_chars = *protective,
                            .quote_chars = *quote,
                            .Tab = options.Tab,
                            .invis = options.invis,
                            .quote = options.quote,
                            .structure = options.structure},
                           section, message);
  result.message = message.text;
  result.blank_crlf = section.blank_crlf;
  if (read) {
    // Records exist only when there are lines; a section whose first line is blank has none.
    result.has_infos = !section.infos.empty();
    EXPECT_EQ(section.infos.size(), section.lines.size());
    for (std::size_t k = 0; k < section.lines.size(); ++k) {
      const TextLine& line = section.lines[k];
      const char* text = line.text;  // the member is aligned to 4 bytes only
      result.lines.emplace_back(text);
      EXPECT_EQ(line.length, static_cast<long>(std::strlen(text))) << text;
      const LineInfo& info = section.infos[k];
      result.flags.push_back(info.flags);
      // The reader leaves all lengths and the repeat byte at zero for later steps to fill; only
      // flags can be set here, by the quote step under invis.
      EXPECT_EQ(info.prefix_len, 0);
      EXPECT_EQ(info.suffix_len, 0);
      EXPECT_EQ(info.item_prefix_len, 0);
      EXPECT_EQ(info.repeat_char, 0);
    }
    for (const TextLine& raw : section.raw) {
      result.raw.push_back(std::string(raw.text, static_cast<std::size_t>(raw.length)));
    }
    result.crlf.assign(section.crlf.begin(), section.crlf.end());
    if (!options.structure) {
      EXPECT_TRUE(section.raw.empty());
      EXPECT_TRUE(section.crlf.empty());
    }
  }
  // get both reports and consumes the byte after the section, so a following read_one starts past
  // the blank line's newline or the protective byte.
  result.next = in.get();
  return result;
}

ReadResult read_text(const std::string& text, const ReadCase& options,
                     MemoryDelivery delivery = {}) {
  InStream in;
  // Piece 0 hands over the whole text at once; a piece of 1 to 3 feeds it in chunks of that many
  // bytes.
  instream_open_memory(in, text.data(), text.size(), delivery);
  return read_one(in, options);
}

using Lines = std::vector<std::string>;

struct CleaningCase {
  const char* name;
  std::string input;
  long Tab;
  Lines lines;
  int next;
};

TEST(SectionReader, CleansLinesAndStopsWhereTheSectionEnds) {
  const std::string nul(1, '\0');
  // With Tab 8, "ab\tc" pads from column 2 to 8, which is six spaces. Under Tab 4, "a\t  \tb" tabs
  // from column 1 to 4, the two spaces reach 6, and the next tab goes to 8, seven spaces in all. A
  // NUL takes no column and a control byte takes one.
  const CleaningCase cases[] = {
      {"tab to the next stop", "ab\tc\n", 8, {"ab      c"}, kEndOfInput},
      {"tab at line start", "\tx\n", 8, {"        x"}, kEndOfInput},
      {"Tab 1", "a\tb\t\tc\n", 1, {"a b  c"}, kEndOfInput},
      {"NUL dropped, tab stops unmoved", "a" + nul + "b\tc\n", 4, {"ab  c"}, kEndOfInput},
      {"vt, ff, cr become spaces", "a\vb\fc\r\nd\n", 1, {"a b c ", "d"}, kEndOfInput},
      {"control byte makes a line", "\x01\nabc\n", 1, {"\x01", "abc"}, kEndOfInput},
      {"blank line ends, newline pushed back", "abc\n\ndef\n", 1, {"abc"}, '\n'},
      {"cr-only line is blank", "abc\n\r\ndef\n", 1, {"abc"}, '\n'},
      {"NUL-only line is blank", "abc\n" + nul + nul + "\nx\n", 1, {"abc"}, '\n'},
      {"blank first line: no lines", " \t" + nul + " \nabc\n", 8, {}, '\n'},
      {"protective mid-line has no effect", "a#b\n", 1, {"a#b"}, kEndOfInput},
      {"protective second line ends it", "abc\n#x\n", 1, {"abc"}, '#'},
      {"last line without newline kept", "abc\ndef", 1, {"abc", "def"}, kEndOfInput},
      {"white-space tail without newline dropped", "abc\n \t", 1, {"abc"}, kEndOfInput},
      // Tab stops count the spaces of the white space before them.
      {"spaces between tabs", "a\t  \tb\n", 4, {"a       b"}, kEndOfInput},
      {"white space after the text kept", "ab\t\v\n", 4, {"ab   "}, kEndOfInput},
      {"control bytes between tabs", "\x01\t\x02\tc\n", 4, {"\x01   \x02   c"}, kEndOfInput},
  };
  for (const CleaningCase& c : cases) {
    ReadCase options;
    // The protective byte matters only at the start of a line after the first: there it ends the
    // section and becomes the byte read next.
    options.protective = "#";
    options.Tab = c.Tab;
    ReadResult got = read_text(c.input, options);
    EXPECT_EQ(got.message, "") << c.name;
    EXPECT_EQ(got.lines, c.lines) << c.name;
    // A section can be read with no lines at all, and only then are there no records.
    EXPECT_EQ(got.has_infos, !c.lines.empty()) << c.name;
    EXPECT_EQ(got.flags, std::vector<unsigned char>(c.lines.size(), 0)) << c.name;
    EXPECT_EQ(got.next, c.next) << c.name;
  }
}

struct QuoteCase {
  Lines input;
  Lines invis_off;
  Lines invis_on;
  std::vector<int> hidden;  // under invis: which lines were inserted
};

TEST(SectionReader, QuoteStepInsertsOrCutsVacantLines) {
  // Each case gives the lines read without and with invis. Without invis, a vacant line at a
  // change of quoting is cut to the quoting it shares with its neighbour, and where none is
  // present one is inserted. With invis, vacant lines stay uncut and a line is inserted beside
  // them, marked invisible.
  const QuoteCase cases[] = {
      {{"> > a", "> b"}, {"> > a", ">", "> b"}, {"> > a", ">", "> b"}, {0, 1, 0}},
      {{"> > a", "> >", "> b"}, {"> > a", ">", "> b"}, {"> > a", "> >", ">", "> b"}, {0, 0, 1, 0}},
      {{"> a", "> > "}, {"> a", ">"}, {"> a", ">", "> > "}, {0, 1, 0}},
      {{"> a", "b"}, {"> a", "", "b"}, {"> a", "", "b"}, {0, 1, 0}},
      {{"a", ">"}, {"a", ""}, {"a", "", ">"}, {0, 1, 0}},
      {{"> a", ">  b"}, {"> a", ">  b"}, {"> a", ">  b"}, {0, 0}},
      // Both vacant: the previous line and this one are cut to what they share.
      {{"> > >", "> >  ", "> > x"},
       {"> >", "> >", "> > x"},
       {"> > >", "> >", "> >  ", "> > x"},
       {0, 1, 0, 0}},
  };
  for (const QuoteCase& c : cases) {
    std::string text;
    // Every line gets a newline, because a final line without one is never compared with the one
    // before.
    for (const std::string& line : c.input) text += line + "\n";
    for (bool invis : {false, true}) {
      ReadCase options;
      options.quote = true;
      options.invis = invis;
      ReadResult got = read_text(text, options);
      const Lines& want = invis ? c.invis_on : c.invis_off;
      EXPECT_EQ(got.lines, want) << text << "invis " << invis;
      std::vector<unsigned char> flags(want.size(), 0);
      // hidden indexes the lines read under invis; without invis no flag is set.
      for (std::size_t k = 0; invis && k < want.size(); ++k) {
        if (c.hidden[k]) flags[k] = LINE_INVISIBLE;
      }
      EXPECT_EQ(got.flags, flags) << text << "invis " << invis;
    }
  }
}

TEST(SectionReader, QuoteStepLeavesSomeLinesAlone) {
  ReadCase quoting;
  quoting.quote = true;
  // The final line without newline is never compared with the one before.
  EXPECT_EQ(read_text("> > a\n> b", quoting).lines, (Lines{"> > a", "> b"}));
  EXPECT_EQ(read_text("> a\n> > ", quoting).lines, (Lines{"> a", "> > "}));

  ReadCase no_quote_chars = quoting;
  no_quote_chars.quote_set = "";
  // An empty quote set leaves the lines alone even with quote on.
  EXPECT_EQ(read_text("> > a\n> b\n>\n", no_quote_chars).lines, (Lines{"> > a", "> b", ">"}));

  ReadCase quote_off;
  // Default options have quote off.
  EXPECT_EQ(read_text("> > a\n> b\n>\n", quote_off).lines, (Lines{"> > a", "> b", ">"}));

  // Nothing is compared across the blank line between two sections.
  std::string text = "> > a\n\n> b\n";
  InStream in;
  instream_open_memory(in, text.data(), text.size());
  ReadResult first = read_one(in, quoting);
  EXPECT_EQ(first.lines, (Lines{"> > a"}));
  // The first call stops at the blank line and its get consumes that newline, so the second call
  // starts at "> b" with nothing from the first section to compare.
  ASSERT_EQ(first.next, '\n');
  EXPECT_EQ(read_one(in, quoting).lines, (Lines{"> b"}));
}

struct RawCase {
  const char* name;
  std::string input;
  long Tab;
  Lines lines;
  Lines raw;
  std::vector<bool> crlf;
  bool blank_crlf;
  int next;
};

// Under structure every line keeps its bytes as read, and a CR right
// before a newline is the line end. Read whole and in pieces of one to
// three bytes, so that a CR LF falls across refills.
TEST(SectionReader, KeepsRawLinesAndCrLfUnderStructure) {
  const std::string nul(1, '\0');
  // raw keeps each line's bytes without the line end, and crlf has one entry per line. A CR not
  // followed by LF, as in "abc\r", is a space in the line but a CR in the raw line.
  const RawCase cases[] = {
      {"tabs raw, expanded in the line",
       "ab\tc\n\td\n",
       8,
       {"ab      c", "        d"},
       {"ab\tc", "\td"},
       {0, 0},
       false,
       kEndOfInput},
      {"CR LF is the line end",
       "one two\r\nthree\r\n",
       1,
       {"one two", "three"},
       {"one two", "three"},
       {1, 1},
       false,
       kEndOfInput},
      {"line ends mixed", "a\r\nb\n", 1, {"a", "b"}, {"a", "b"}, {1, 0}, false, kEndOfInput},
      {"other CRs are white space", "a\rb\r\r\n", 1, {"a b "}, {"a\rb\r"}, {1}, false, kEndOfInput},
      {"NUL, vt and ff raw",
       "a" + nul + "b\v\fc\r\n",
       1,
       {"ab  c"},
       {"a" + nul + "b\v\fc"},
       {1},
       false,
       kEndOfInput},
      {"control byte in both", "\x01\tx\n", 4, {"\x01   x"}, {"\x01\tx"}, {0}, false, kEndOfInput},
      {"blank CR LF line ends the section",
       "abc\r\n\r\ndef\r\n",
       1,
       {"abc"},
       {"abc"},
       {1},
       true,
       '\n'},
      {"white space and CR LF is blank", "abc\n \t\r\ndef\n", 1, {"abc"}, {"abc"}, {0}, true, '\n'},
      {"LF blank after CR LF", "abc\r\n\ndef", 1, {"abc"}, {"abc"}, {1}, false, '\n'},
      {"blank CR LF first: no lines", "\r\nabc\n", 1, {}, {}, {}, true, '\n'},
      {"CR ending the input is text", "abc\r", 1, {"abc "}, {"abc\r"}, {0}, false, kEndOfInput},
      {"CR alone ending the input is blank",
       "abc\n\r",
       1,
       {"abc"},
       {"abc"},
       {0},
       false,
       kEndOfInput},
      {"last line without newline",
       "a\r\nb",
       1,
       {"a", "b"},
       {"a", "b"},
       {1, 0},
       false,
       kEndOfInput},
  };
  for (const RawCase& c : cases) {
    for (std::size_t piece : {0, 1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", pieces of " << piece);
      ReadCase options;
      options.Tab = c.Tab;
      options.structure = true;
      ReadResult got = read_text(c.input, options, {.piece = piece});
      EXPECT_EQ(got.message, "");
      EXPECT_EQ(got.lines, c.lines);
      EXPECT_EQ(got.raw, c.raw);
      EXPECT_EQ(got.crlf, c.crlf);
      EXPECT_EQ(got.blank_crlf, c.blank_crlf);
      EXPECT_EQ(got.next, c.next);
    }
  }
}

// A line the quote step inserts or cuts is its own raw line; an inserted
// line takes the line end of the line after it.
TEST(SectionReader, QuoteStepLinesAreTheirOwnRawLines) {
  struct Case {
    std::string input;
    bool invis;
    Lines lines;
    Lines raw;
    std::vector<bool> crlf;
  };
  // A cut line is cut in its raw bytes too, so "> >\t" is stored as ">" in both. Under invis the
  // kept line is expanded to "> > " but stays "> >\t" raw.
  const Case cases[] = {
      {"> > a\n> b\r\n", false, {"> > a", ">", "> b"}, {"> > a", ">", "> b"}, {0, 1, 1}},
      // The vacant line before is cut.
      {"> > a\n> >\t\n> b\n", false, {"> > a", ">", "> b"}, {"> > a", ">", "> b"}, {0, 0, 0}},
      {"> > a\n> >\t\n> b\n",
       true,
       {"> > a", "> > ", ">", "> b"},
       {"> > a", "> >\t", ">", "> b"},
       {0, 0, 0, 0}},
      // Both vacant: the line before and this one are cut.
      {"> > >\n> >\t\t\r\n> > x\n",
       false,
       {"> >", "> >", "> > x"},
       {"> >", "> >", "> > x"},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ReadCase options;
    options.quote = true;
    options.invis = c.invis;
    options.structure = true;
    ReadResult got = read_text(c.input, options);
    EXPECT_EQ(got.lines, c.lines);
    EXPECT_EQ(got.raw, c.raw);
    EXPECT_EQ(got.crlf, c.crlf);
  }
}

TEST(SectionReader, ReleasesEverythingWhenMemoryRunsOut) {
  CharSetPtr protective = parse_set("#");
  CharSetPtr quote = parse_set("> ");
  // A line longer than the store's first block, so that the lines must
  // move on to another; more lines than the line and record arrays first
  // hold, so that both must grow; lines inserted under invis; a last line
  // without newline; under structure, raw lines to keep beside them.
  std::string text = "> > a\n> b\r\n\t" + std::string(100000, 'x') + "\n> c\n> > d\n";
  // Every other line is one quote level deeper and ends in CR LF, so each drop in quoting gets an
  // inserted line and both line ends occur.
  for (int k = 0; k < 40; ++k) text += k % 2 == 0 ? "> line\n" : "> >\tline\r\n";
  text += "last";
  struct Variant {
    bool invis;
    bool structure;
  };
  // structure is tried only together with invis.
  for (const Variant variant : {Variant{false, false}, Variant{true, false}, Variant{true, true}}) {
    const bool invis = variant.invis;
    const bool structure = variant.structure;
    std::vector<std::size_t> stored_at_failure;
    // Room is reserved up front and filled only while it lasts, so recording a count never
    // allocates inside the run and cannot shift which allocation fails.
    stored_at_failure.reserve(1000);
    long failures = testing::run_with_each_allocation_failing([&] {
      InStream in;
      instream_open_memory(in, text.data(), text.size());
      ErrorMessage message;
      Section section;
      bool read = read_section(in,
                               {.protective_chars = *protective,
                                .quote_chars = *quote,
                                .Tab = 8,
                                .invis = invis,
                                .quote = true,
                                .structure = structure},
                               section, message);
      // When the injected failure happened in this run, the read must fail with the out-of-memory
      // message. The number of lines stored shows how far the reader got.
      if (testing::allocation_failure_hit()) {
        EXPECT_FALSE(read);
        EXPECT_STREQ(message.text, "Out of memory.\n");
        if (stored_at_failure.size() < stored_at_failure.capacity()) {
          stored_at_failure.push_back(section.lines.size());
        }
      } else {
        // A run with no failed allocation must read everything: the first and last lines as given
        // and, under structure, one raw line per line with the tab kept.
        ASSERT_TRUE(read);
        EXPECT_STREQ(message.text, "");
        ASSERT_GT(section.lines.size(), 40u);
        EXPECT_STREQ(section.lines[0].text, "> > a");
        EXPECT_STREQ(section.lines.end()[-1].text, "last");
        if (structure) {
          ASSERT_EQ(section.raw.size(), section.lines.size());
          EXPECT_STREQ(section.raw.end()[-2].text, "> >\tline");
        }
      }
    });
    // Every allocation failed in turn: the first block before any line,
    // the block for the long line after the first few, and the arrays'
    // growth once more lines were stored.
    EXPECT_GE(failures, 3) << "invis " << invis;
    ASSERT_FALSE(stored_at_failure.empty());
    EXPECT_EQ(stored_at_failure.front(), 0u);
    EXPECT_TRUE(std::count_if(stored_at_failure.begin(), stored_at_failure.end(),
                              [](std::size_t n) { return n > 0 && n < 5; }) > 0)
        << "invis " << invis;
    EXPECT_GE(*std::max_element(stored_at_failure.begin(), stored_at_failure.end()), 16u)
        << "invis " << invis;
  }
}

}  // namespace
}  // namespace kox
