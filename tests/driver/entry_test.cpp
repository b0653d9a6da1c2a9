/*
 * Checks start-up on its own, and then the whole entry run in process. `StartupRun` calls
 * `start_up` with an argument list and an environment, then reads back the settings, the help and
 * version flags and the error message. `Runner` calls `kox_main` with empty input and
 * string-backed output streams, and the tests compare each stream's text and the exit status. The
 * environment is a lookup function plus a context pointer; here the context is a `Vars` list that
 * `lookup` scans.
 */
#include "driver/entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/alloc_sweep.h"
#include "testing/toolkit.h"

namespace kox {
namespace {

// Expected help text, compared whole. The raw string starts right after `R"(`, so it begins and
// ends with a newline.
const std::string kHelp = R"(
Options for kox:

help       print option summary        ---------- Boolean parameters: ---------
version    print version number        b<body>   let non-trailing body chars in
B<op><set> as <op> is =/+/-,                     prefix, non-leading in suffix
           replace/augment/diminish    c<cap>    count all words as capitalized
           body chars by <set>         d<div>    use indentation as a delimiter
P<op><set> ditto for protective chars  E<Err>    send messages to stderr
Q<op><set> ditto for quote chars       e<expel>  discard superfluous lines
-------- Integer parameters: --------  f<fit>    narrow paragraph for best fit
h<hang>    skip IP's 1st <hang> lines  g<guess>  preserve wide sentence breaks
           in scan for common affixes  i<invis>  hide lines inserted by <quote>
p<prefix>  prefix length               j<just>   justify paragraphs
r<repeat>  if not 0, force bodiless    l<last>   treat last lines like others
           lines to length <width>     q<quote>  supply vacant lines between
s<suffix>  suffix length                         different quote nesting levels
T<Tab>     tab stops every <Tab> cols  R<Report> print error for too-long words
w<width>   max output line length      t<touch>  move suffixes left

See kox.doc or kox.1 (the man page) for more information.

)";

// One environment entry. In a `Vars` list the first entry with a given name wins, because `lookup`
// stops at the first match.
struct Var {
  const char* name;
  const char* value;
};
using Vars = std::vector<Var>;

// `context` must point at a `Vars`. The lookup compares with `strcmp`, so names match only
// exactly, with no case folding and no trimming. It returns null when no entry matches, and the
// start-up code treats that as unset.
const char* lookup(const char* name, const void* context) {
  for (const Var& var : *static_cast<const Vars*>(context)) {
    if (std::strcmp(var.name, name) == 0) return var.value;
  }
  return nullptr;
}

// The program name, the arguments and the closing null entry.
std::vector<const char*> make_argv(const std::vector<const char*>& args) {
  std::vector<const char*> argv{"kox"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The callee gets no count, so this null entry marks the end. The entries borrow the callers' C
  // strings, which must outlive every use of the returned vector.
  argv.push_back(nullptr);
  return argv;
}

// Dereferences the set, so it must not be null. The bad-set test compares pointers instead for
// that reason.
std::string members(const CharSetPtr& set) {
  return testing::members(*set);
}

// ---- start-up alone ----

struct StartupRun {
  StartupState state;
  ErrorMessage message;
  // Holds the return value of `start_up`.
  bool ok = false;    // start-up met no error
  // True only when start-up succeeded and neither help nor version asked it to stop.
  bool runs = false;  // and the input loop is to run

  // `env` points at `vars` and `argv` is a local vector, so both are valid only during this call,
  // which is all `start_up` is given them for.
  StartupRun(const std::vector<const char*>& args, const Vars& vars) {
    std::vector<const char*> argv = make_argv(args);
    Environment env{lookup, &vars};
    ok = start_up(argv.data(), env, state, message);
    runs = ok && !state.asks_to_stop();
  }
};

TEST(StartupTest, DefaultsWithoutArgumentsOrEnvironment) {
  StartupRun run({}, {});
  EXPECT_TRUE(run.runs);
  EXPECT_FALSE(error_is_set(run.message));
  const Settings& s = run.state.settings;
  EXPECT_EQ(s.width, 72);
  EXPECT_EQ(s.prefix, -1);
  EXPECT_EQ(s.suffix, -1);
  EXPECT_EQ(s.Tab, 1);
  EXPECT_EQ(s.hang, 0);
  EXPECT_EQ(s.repeat, 0);
  // The twelve boolean parameters, which all default to off.
  for (bool flag : {s.body, s.cap, s.div, s.Err, s.expel, s.fit, s.guess, s.invis, s.just, s.last,
                    s.quote, s.Report}) {
    EXPECT_FALSE(flag);
  }
  // Checked apart from the flags because it is settled after the words and can stay unset (see the
  // touch test).
  EXPECT_EQ(s.touch, false);
  EXPECT_EQ(members(s.body_chars), "");
  EXPECT_EQ(members(s.protective_chars), "");
  EXPECT_EQ(members(s.quote_chars), " >");
  EXPECT_FALSE(run.state.help);
  EXPECT_FALSE(run.state.version);
}

TEST(StartupTest, SetsComeFromTheEnvironment) {
  struct Case {
    Vars vars;
    const char* body;
    const char* protective;
    const char* quote;
  };
  // An empty KOXQUOTE gives an empty set, not the default " >". `_0` adds the ten digits and `_s`
  // a space, so "#_s" lists as " #".
  const Case cases[] = {
      {{{"KOXBODY", "_0"}, {"KOXPROTECT", "#_s"}, {"KOXQUOTE", "|"}}, "0123456789", " #", "|"},
      {{{"KOXQUOTE", ""}}, "", "", ""},
      {{{"KOXBODY", ""}, {"KOXPROTECT", ""}}, "", "", " >"},
      // Names are matched exactly.
      {{{"koxquote", "|"}, {"KOXQUOTE ", "|"}, {"KOXBOD", "a"}}, "", "", " >"},
  };
  for (const Case& c : cases) {
    StartupRun run({}, c.vars);
    EXPECT_TRUE(run.runs);
    EXPECT_EQ(members(run.state.settings.body_chars), c.body);
    EXPECT_EQ(members(run.state.settings.protective_chars), c.protective);
    EXPECT_EQ(members(run.state.settings.quote_chars), c.quote);
  }
}

TEST(StartupTest, OptionWordsChangeTheEnvironmentsSets) {
  // Each operator acts on the environment's set. `B+b` turns "a" into "ab", `Q-_s` removes the
  // space from " >", and `P=%` replaces "#" with "%".
  StartupRun run({"B+b", "Q-_s", "P=%"}, {{"KOXBODY", "a"}, {"KOXPROTECT", "#"}});
  EXPECT_TRUE(run.runs);
  EXPECT_EQ(members(run.state.settings.body_chars), "ab");
  EXPECT_EQ(members(run.state.settings.protective_chars), "%");
  EXPECT_EQ(members(run.state.settings.quote_chars), ">");
}

TEST(StartupTest, BadSetInTheEnvironmentStopsAndAsksForHelp) {
  struct Case {
    const char* name;
    int sets_built;
  };
  // `sets_built` counts the sets made before the bad one. The body, protective and quote sets are
  // built in that order and the bad one stops the build, so the quote set is null in every case.
  for (const Case& c : {Case{"KOXBODY", 0}, Case{"KOXPROTECT", 1}, Case{"KOXQUOTE", 2}}) {
    SCOPED_TRACE(c.name);
    // E1 and KOXINIT's w60 are both present so that width 72 and `Err` off show that neither was
    // read.
    StartupRun run({"E1"}, {{c.name, "ab_z"}, {"KOXINIT", "w60"}});
    EXPECT_FALSE(run.runs);
    EXPECT_STREQ(run.message.text, "Bad charset syntax: ab_z\n");
    EXPECT_TRUE(run.state.help);
    const Settings& s = run.state.settings;
    EXPECT_EQ(s.body_chars != nullptr, c.sets_built >= 1);
    EXPECT_EQ(s.protective_chars != nullptr, c.sets_built >= 2);
    EXPECT_EQ(s.quote_chars, nullptr);
    // Neither KOXINIT nor the arguments were read.
    EXPECT_EQ(s.width, 72);
    EXPECT_FALSE(s.Err);
  }
}

TEST(StartupTest, InitWordsSplitOnTheSixDelimitersOnly) {
  // Leading, trailing and doubled delimiters yield no empty words, so both w60 and j1 apply.
  for (const char* d : {" ", "\f", "\n", "\r", "\t", "\v"}) {
    SCOPED_TRACE(int(d[0]));
    std::string init = std::string(d) + "w60" + d + d + "j1" + d;
    StartupRun run({}, {{"KOXINIT", init.c_str()}});
    EXPECT_TRUE(run.runs);
    EXPECT_EQ(run.state.settings.width, 60);
    EXPECT_TRUE(run.state.settings.just);
  }
  // Any other byte joins the two into one bad word. That word's number has already been stored
  // before the trailing bytes are rejected, so width is 60.
  for (const char* d : {"\a", "\x1c", "\xa0", ","}) {
    SCOPED_TRACE(int(d[0]));
    std::string init = std::string("w60") + d + "j1";
    StartupRun run({}, {{"KOXINIT", init.c_str()}});
    EXPECT_FALSE(run.runs);
    EXPECT_EQ(std::string(run.message.text), "Bad argument: " + init + "\n");
    EXPECT_EQ(run.state.settings.width, 60);
  }
}

TEST(StartupTest, InitWordsComeBeforeTheArguments) {
  // KOXINIT's words are applied first, so the argument w70 overrides its w60, while its j1 stays.
  StartupRun run({"w70"}, {{"KOXINIT", " w60 \t j1 "}});
  EXPECT_TRUE(run.runs);
  EXPECT_EQ(run.state.settings.width, 70);
  EXPECT_TRUE(run.state.settings.just);

  StartupRun empty({"w70"}, {{"KOXINIT", ""}});
  EXPECT_TRUE(empty.runs);
  EXPECT_EQ(empty.state.settings.width, 70);
}

TEST(StartupTest, StopsAtTheFirstWordThatFailsOrAsks) {
  struct Case {
    Vars vars;
    std::vector<const char*> args;
    const char* message;
    bool help;
    bool version;
    long width;
  };
  // An empty message means start-up succeeded. A bad argument also sets help, but a bad charset
  // does not. For example, "w50 zz w55" gives width 50, the message "Bad argument: zz" and help
  // set, and neither w55 nor the arguments are read.
  const Case cases[] = {
      {{{"KOXINIT", "help w50"}}, {"zz"}, "", 1, 0, 72},
      {{{"KOXINIT", "w50 version w55"}}, {"w60"}, "", 0, 1, 50},
      {{{"KOXINIT", "w50 zz w55"}}, {"w60"}, "Bad argument: zz\n", 1, 0, 50},
      {{{"KOXINIT", "w50 B=_z w55"}}, {"w60"}, "Bad charset syntax: _z\n", 0, 0, 50},
      {{}, {"w50", "version", "help", "w60"}, "", 0, 1, 50},
      {{}, {"w50", "help", "version", "zz"}, "", 1, 0, 50},
      {{}, {"w50", "w80z", "w60"}, "Bad argument: w80z\n", 1, 0, 80},
      // Tab is checked only after every word, and only when none stopped.
      {{}, {"T0", "w50"}, "<Tab> must not be 0.\n", 0, 0, 50},
      {{}, {"T0", "zz"}, "Bad argument: zz\n", 1, 0, 72},
      {{}, {"T0", "help"}, "", 1, 0, 72},
      {{{"KOXINIT", "T0"}}, {"T4"}, "", 0, 0, 72},
      {{{"KOXINIT", "T4"}}, {"T0"}, "<Tab> must not be 0.\n", 0, 0, 72},
      // So is the source language: five numbers name one.
      {{}, {"x6", "w50"}, "<source> must be at most 5.\n", 0, 0, 50},
      {{{"KOXINIT", "x9"}}, {"x5", "w40"}, "", 0, 0, 40},
  };
  for (const Case& c : cases) {
    StartupRun run(c.args, c.vars);
    SCOPED_TRACE(std::string(c.args[0]) + " ...");
    // `*c.message == 0` tests for the empty message.
    EXPECT_EQ(run.ok, *c.message == 0);
    EXPECT_EQ(run.runs, *c.message == 0 && !c.help && !c.version);
    EXPECT_STREQ(run.message.text, c.message);
    EXPECT_EQ(run.state.help, c.help);
    EXPECT_EQ(run.state.version, c.version);
    EXPECT_EQ(run.state.settings.width, c.width);
  }
}

TEST(StartupTest, TouchIsDerivedFromFitAndLastUnlessGiven) {
  struct Case {
    std::vector<const char*> args;
    std::optional<bool> touch;  // none: start-up stopped before settling it
  };
  // Unless given by a t word, touch is true when fit or last is on. "f" followed by "f0" turns fit
  // off again, and an explicit t0 beats f1. With "f","T0" the Tab check fails before touch is
  // settled, so it stays unset.
  const Case cases[] = {
      {{}, false},          {{"f1"}, true},        {{"l1"}, true},
      {{"j"}, false},       {{"f1", "t0"}, false}, {{"t"}, true},
      {{"f", "f0"}, false}, {{"fl"}, true},        {{"f", "T0"}, std::nullopt},
  };
  for (const Case& c : cases) {
    StartupRun run(c.args, {});
    EXPECT_EQ(run.state.settings.touch, c.touch) << (c.args.empty() ? "" : c.args[0]);
  }
}

// ---- the whole entry, in process ----

// Memory streams whose strings have room enough that writing the reports
// allocates nothing.
struct Runner {
  std::string out_text;
  std::string err_text;
  OutStream out;
  OutStream err;

  // The reserved room exceeds every expected report, including the help text, so writing the
  // reports never grows these strings. This matters while allocations are being made to fail.
  Runner() {
    out_text.reserve(8192);
    err_text.reserve(8192);
  }

  // Each call clears both texts and reopens both streams, so one `Runner` can be reused across
  // cases. The empty input gives the input loop nothing to read.
  int run(const std::vector<const char*>& argv, const Vars& vars) {
    out_text.clear();
    err_text.clear();
    outstream_open_string(out, &out_text);
    outstream_open_string(err, &err_text);
    InStream in;
    instream_open_memory(in, "", 0);
    Environment env{lookup, &vars};
    return kox_main(argv.data(), env, in, out, err);
  }
};

TEST(EntryTest, ReportsGoToTheRightStreamWithTheRightStatus) {
  std::string long_word(300, '?');
  // 300 bytes cycling through 13 letters. The case below expects the report to keep only its first
  // 147 bytes.
  for (int i = 0; i < 300; ++i) long_word[i] = static_cast<char>('k' + i % 13);
  struct Case {
    Vars vars;
    std::vector<const char*> args;
    std::string out;
    std::string err;
    int status;
  };
  // A report appends the help text only for a bad word or a bad environment set, never for a bad
  // option charset or T0. "E" sends even the help text to standard error, and the later "E0"
  // undoes "E1". KOXINIT's help stops start-up before the bad argument zz is read.
  const Case cases[] = {
      {{}, {}, "", "", 0},
      {{}, {"help"}, kHelp, "", 0},
      {{}, {"-version"}, "kox 1.50\n", "", 0},
      {{}, {"version", "help"}, "kox 1.50\n", "", 0},
      {{}, {"help", "version"}, kHelp, "", 0},
      {{}, {"w80z"}, "kox error:\nBad argument: w80z\n" + kHelp, "", 1},
      {{}, {"B=_z"}, "kox error:\nBad charset syntax: _z\n", "", 1},
      {{{"KOXBODY", "_z"}}, {}, "kox error:\nBad charset syntax: _z\n" + kHelp, "", 1},
      {{{"KOXQUOTE", "_x4"}}, {}, "kox error:\nBad charset syntax: _x4\n" + kHelp, "", 1},
      {{}, {"E1", "zz"}, "", "kox error:\nBad argument: zz\n" + kHelp, 1},
      {{}, {"E1z"}, "", "kox error:\nBad argument: E1z\n" + kHelp, 1},
      {{}, {"T0"}, "kox error:\n<Tab> must not be 0.\n", "", 1},
      {{}, {"E", "T0"}, "", "kox error:\n<Tab> must not be 0.\n", 1},
      {{}, {"--help"}, "kox error:\nBad argument: --help\n" + kHelp, "", 1},
      {{}, {"E", "help"}, "", kHelp, 0},
      {{}, {"E1", "E0", "version"}, "kox 1.50\n", "", 0},
      {{{"KOXINIT", "E1"}}, {"version"}, "", "kox 1.50\n", 0},
      {{{"KOXINIT", "help"}}, {"zz"}, kHelp, "", 0},
      {{}, {"E", "Q=_"}, "", "kox error:\nBad charset syntax: _\n", 1},
      // A bad environment set stops before KOXINIT could choose the stream.
      {{{"KOXBODY", "_"}, {"KOXINIT", "E1"}},
       {},
       "kox error:\nBad charset syntax: _\n" + kHelp,
       "",
       1},
      {{},
       {long_word.c_str()},
       "kox error:\nBad argument: " + long_word.substr(0, 147) + "\n" + kHelp,
       "",
       1},
  };
  auto runner = std::make_unique<Runner>();
  for (const Case& c : cases) {
    std::vector<const char*> argv = make_argv(c.args);
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args[0]);
    EXPECT_EQ(runner->run(argv, c.vars), c.status);
    EXPECT_EQ(runner->out_text, c.out);
    EXPECT_EQ(runner->err_text, c.err);
  }
}

// Every allocation of a run, made to fail in turn. A failure while the
// three sets are built adds the help text; one while KOXINIT is copied
// does not; after KOXINIT's E1 the report goes to standard error.
TEST(EntryTest, EachFailedAllocationReportsOutOfMemory) {
  // `kOther` stands for any output that fits none of the four expected shapes.
  enum Outcome { kOutWithHelp, kOutAlone, kErrAlone, kClean, kOther };
  // Chosen so that every start-up stage allocates: three sets, KOXINIT, its E1, and an option set
  // change.
  const Vars vars{
      {"KOXBODY", "a"}, {"KOXPROTECT", "#"}, {"KOXQUOTE", "> |"}, {"KOXINIT", "E1\tw60  B+_0"}};
  const std::vector<const char*> argv = make_argv({"Q-_s", "j"});
  const std::string oom = "kox error:\nOut of memory.\n";
  const std::string oom_help = oom + kHelp;
  auto runner = std::make_unique<Runner>();
  std::vector<Outcome> outcomes;
  // Reserved ahead so that recording an outcome does not reallocate while a failure is armed.
  outcomes.reserve(1000);
  std::vector<int> statuses;
  statuses.reserve(1000);

  testing::run_with_each_allocation_failing([&] {
    int status = runner->run(argv, vars);
    const std::string& out = runner->out_text;
    const std::string& err = runner->err_text;
    Outcome outcome = kOther;
    if (out == oom_help && err.empty()) outcome = kOutWithHelp;
    if (out == oom && err.empty()) outcome = kOutAlone;
    if (out.empty() && err == oom) outcome = kErrAlone;
    if (out.empty() && err.empty()) outcome = kClean;
    // Stops recording at capacity rather than letting `push_back` grow the vectors.
    if (outcomes.size() < outcomes.capacity()) {
      outcomes.push_back(outcome);
      statuses.push_back(status);
    }
  });

  // The outcomes come in runs of one kind, in this order; the last run
  // got through every allocation.
  std::vector<Outcome> kinds;
  std::vector<std::size_t> lengths;
  // Groups consecutive equal outcomes. For example, three kOutWithHelp followed by two kOutAlone
  // give kinds {kOutWithHelp, kOutAlone} with lengths {3, 2}.
  for (Outcome outcome : outcomes) {
    if (kinds.empty() || kinds.back() != outcome) {
      kinds.push_back(outcome);
      lengths.push_back(0);
    }
    ++lengths.back();
  }
  // ASSERT rather than EXPECT, because the checks below index `lengths` by position.
  ASSERT_EQ(kinds, (std::vector<Outcome>{kOutWithHelp, kOutAlone, kErrAlone, kClean}));
  EXPECT_GE(lengths[0], 3u);  // at least one allocation for each set
  // Only the last run, the one that got through every allocation, writes nothing.
  EXPECT_EQ(lengths[3], 1u);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // Status 0 only for that last run, and 1 for every run that met a failure.
    EXPECT_EQ(statuses[i], i + 1 == statuses.size() ? 0 : 1) << "allocation " << i + 1;
  }
}

}  // namespace
}  // namespace kox
