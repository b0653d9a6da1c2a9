/*
 * Checks start-up against a Model built from the start-up rules alone. The model takes the table's
 * unset values, builds the three sets from their variables or fallbacks, and applies the KOXINIT
 * words and then the arguments, stopping at the first message, help or version. After that come
 * the Tab and source limits and the touch default. check_startup compares kox's start_up with the
 * model setting by setting, then runs kox_main on empty input and checks the exit status and which
 * stream gets exactly the expected report. The first difference is returned, or "".
 */
#include "fuzz/startup_check.h"

#include <optional>
#include <string_view>

#include "driver/entry.h"
#include "driver/help_text.h"
#include "driver/options.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/set_model.h"

namespace kox::fuzz {

namespace {

// What start-up makes of the environment and the words, by the rules
// alone: the settings as far as they were applied, the message, and the
// help and version flags.
struct Model {
  std::optional<Members> sets[3];  // body, protective, quote; absent when not built
  Settings values;                 // every option but the sets, which stay null
  std::string message;
  bool help = false;
  bool version = false;

  // Any message, help or version ends the reading of further words.
  bool stops() const { return !message.empty() || help || version; }
};

// Where the model keeps a set row's members.
int set_index(const OptionRow& row) {
  // Any set row that is neither body nor protective is kept at index 2.
  return row.set == &Settings::body_chars ? 0 : row.set == &Settings::protective_chars ? 1 : 2;
}

// A model whose options hold the table's unset values.
void set_unset_values(Model& m) {
  for (const OptionRow& row : option_table()) {
    // Only number and switch rows are reset here; touch and set rows keep the Settings defaults.
    if (row.kind == OptionKind::kNumber) m.values.*row.number = row.unset;
    if (row.kind == OptionKind::kSwitch) m.values.*row.flag = row.unset != 0;
  }
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The number at the start of `text` and the digits it takes. At most four
// digits count after the leading zeros; more make the word bad.
struct Number {
  bool ok = true;
  long value = -1;  // -1: no digit
  std::size_t digits = 0;
};

Number read_number(std::string_view text) {
  Number number;
  while (number.digits < text.size() && is_digit(text[number.digits])) ++number.digits;
  if (number.digits == 0) return number;
  std::string_view digits = text.substr(0, number.digits);
  std::size_t zeros = digits.find_first_not_of('0');
  // All zeros give an empty significant part and the value 0: "0000" is 0, "007w" is 7 with three
  // digits, and "000012345" is bad.
  std::string_view significant = zeros == std::string_view::npos ? "" : digits.substr(zeros);
  if (significant.size() > 4) {
    number.ok = false;
    return number;
  }
  number.value = 0;
  for (char c : significant) number.value = number.value * 10 + (c - '0');
  return number;
}

void bad_argument(std::string_view word, Model& m) {
  // A bad argument also asks for help; a bad set inside a word does not.
  m.message = "Bad argument: " + std::string(word.substr(0, 147)) + "\n";
  m.help = true;
}

void bad_set(std::string_view text, Model& m) {
  m.message = "Bad charset syntax: " + std::string(text.substr(0, 141)) + "\n";
}

// One option letter with its number (-1: none); false when it is bad.
bool apply_letter(char letter, long number, Model& m) {
  for (const OptionRow& row : option_table()) {
    // A letter of 0 never matches, so rows without a letter are skipped.
    if (row.letter != letter || letter == 0) continue;
    // Without a number a switch takes the row's alone value; with one, 1 turns it on, 0 turns it
    // off, and more is rejected below.
    bool on = number < 0 ? row.alone != 0 : number == 1;
    switch (row.kind) {
      case OptionKind::kNumber:
        m.values.*row.number = number < 0 ? row.alone : number;
        return true;
      case OptionKind::kSwitch:
        if (number > 1) return false;
        m.values.*row.flag = on;
        return true;
      case OptionKind::kTouch:
        if (number > 1) return false;
        m.values.*row.touch = on;
        return true;
      default:
        return false;
    }
  }
  return false;
}

void apply_word(std::string_view word, Model& m) {
  // The leading dash is optional: "-help" and "help" are the same word.
  std::string_view rest = word.starts_with('-') ? word.substr(1) : word;
  for (const OptionRow& row : option_table()) {
    if (row.kind == OptionKind::kWord && rest == row.name) {
      (rest == "help" ? m.help : m.version) = true;
      return;
    }
  }
  const OptionRow* set_row = nullptr;
  for (const OptionRow& row : option_table()) {
    // When several set rows share the first letter, the last one wins.
    if (row.kind == OptionKind::kCharSet && !rest.empty() && rest[0] == row.letter) set_row = &row;
  }
  if (set_row != nullptr) {
    char op = rest.size() > 1 ? rest[1] : 0;
    // A set letter must be followed by =, + or -; a bare letter is a bad argument.
    if (op != '=' && op != '+' && op != '-') return bad_argument(word, m);
    std::string_view text = rest.substr(2);
    std::optional<Members> given = model_parse(text);
    if (!given) return bad_set(text, m);
    // Every set is present here, since model_startup returns before any word when a set fails to
    // build.
    Members& target = *m.sets[set_index(*set_row)];
    // = replaces the set, + adds the given members and - removes them.
    target = op == '=' ? *given : op == '+' ? (target | *given) : (target & ~*given);
    return;
  }
  Number first = read_number(rest);
  if (!first.ok) return bad_argument(word, m);
  // A leading number up to 8 is the prefix and a larger one is the width: "4" sets prefix 4,
  // "0030" sets width 30.
  if (first.value >= 0) (first.value <= 8 ? m.values.prefix : m.values.width) = first.value;
  std::size_t at = first.digits;
  for (;;) {
    while (at < rest.size() && is_digit(rest[at])) ++at;
    if (at == rest.size()) return;
    char letter = rest[at++];
    Number number = read_number(rest.substr(at));
    // A bad letter or number rejects the whole word, while letters applied earlier in it stay set.
    if (!number.ok || !apply_letter(letter, number.value, m)) return bad_argument(word, m);
  }
}

Model model_startup(const FuzzRun& run) {
  Model m;
  set_unset_values(m);
  // Unset body and protective variables mean empty sets; an unset quote variable means "> ".
  const char* fallbacks[3] = {"", "", "> "};
  for (int i = 0; i < 3; ++i) {
    // env[0] is KOXINIT, so the set variables start at env[1].
    std::string_view text = run.env[i + 1] ? std::string_view(*run.env[i + 1]) : fallbacks[i];
    m.sets[i] = model_parse(text);
    if (!m.sets[i]) {
      bad_set(text, m);
      // A bad set in the environment, unlike one in a word, also asks for help.
      m.help = true;
      return m;
    }
  }
  if (run.env[0]) {
    std::string_view init = *run.env[0];
    const char* delimiters = " \f\n\r\t\v";
    for (std::size_t at = init.find_first_not_of(delimiters); at != std::string_view::npos;) {
      std::size_t stop = init.find_first_of(delimiters, at);
      // KOXINIT words are split on whitespace and applied before the arguments, so the arguments
      // override them.
      apply_word(init.substr(at, stop == std::string_view::npos ? stop : stop - at), m);
      if (m.stops()) return m;
      at = stop == std::string_view::npos ? stop : init.find_first_not_of(delimiters, stop);
    }
  }
  for (const std::string& arg : run.args) {
    apply_word(arg, m);
    if (m.stops()) return m;
  }
  // These limits are checked only after every word, so a later word can still correct an earlier
  // value.
  if (m.values.Tab == 0) {
    m.message = "<Tab> must not be 0.\n";
    return m;
  }
  if (m.values.source > 5) {
    m.message = "<source> must be at most 5.\n";
    return m;
  }
  // When touch is not on, it follows fit or last.
  if (!m.values.touch) m.values.touch = m.values.fit || m.values.last;
  return m;
}

// The first setting in which start-up and the model differ, or "".
std::string compare_settings(const StartupState& state, const ErrorMessage& message, bool ok,
                             const Model& m) {
  const Settings& s = state.settings;
  if (message.text != m.message) return "message \"" + std::string(message.text) + "\"";
  // The result must be true exactly when the model has no message.
  if (ok != m.message.empty()) return "result";
  if (state.help != m.help) return "help";
  if (state.version != m.version) return "version";
  for (const OptionRow& row : option_table()) {
    std::string option = "option " + std::string(1, row.letter);
    switch (row.kind) {
      case OptionKind::kCharSet: {
        const CharSetPtr& set = s.*row.set;
        const std::optional<Members>& members = m.sets[set_index(row)];
        // After a bad environment set, the later sets stay unbuilt in both.
        if ((set != nullptr) != members.has_value()) return option + " built";
        if (set == nullptr) continue;
        for (int c = 0; c < 256; ++c) {
          if (charset_contains(static_cast<unsigned char>(c), *set) != members->test(c)) {
            return option + " at byte " + std::to_string(c);
          }
        }
        break;
      }
      case OptionKind::kNumber:
        if (s.*row.number != m.values.*row.number) return option;
        break;
      case OptionKind::kSwitch:
        if (s.*row.flag != m.values.*row.flag) return option;
        break;
      case OptionKind::kTouch:
        if (s.*row.touch != m.values.*row.touch) return option;
        break;
      case OptionKind::kWord:
        break;
    }
  }
  return "";
}

}  // namespace

std::string check_startup(const std::uint8_t* data, std::size_t size) {
  const FuzzRun run = decode_run(data, size);
  const Model model = model_startup(run);
  const std::vector<const char*> argv = run.argv();
  const Environment env = run.environment();

  StartupState state;
  ErrorMessage message;
  bool ok = start_up(argv.data(), env, state, message);
  std::string differs = compare_settings(state, message, ok, model);
  if (!differs.empty()) return "start-up differs from the model: " + differs;

  // The whole run on no input: the text is empty, so the one stream that
  // gets anything gets the report alone.
  std::string report;
  // The report is the message, then the version line, then the help text, in that order.
  if (!model.message.empty()) report += "kox error:\n" + model.message;
  if (model.version) report += "kox 1.50\n";
  if (model.help) report += kHelpText;
  static OutStream out;
  static OutStream err;
  std::string out_text;
  std::string err_text;
  outstream_open_string(out, &out_text);
  outstream_open_string(err, &err_text);
  InStream in;
  // The input is empty, so the report is all that either stream can get.
  instream_open_memory(in, "", 0);
  int status = kox_main(argv.data(), env, in, out, err);
  // The expected status is 0 without a message and 1 with one.
  if (status != (model.message.empty() ? 0 : 1)) return "exit status " + std::to_string(status);
  // The Err setting decides which stream carries the report.
  const std::string& on_report_stream = model.values.Err ? err_text : out_text;
  const std::string& on_other_stream = model.values.Err ? out_text : err_text;
  if (on_report_stream != report) {
    return std::string("the report on standard ") + (model.values.Err ? "error" : "output") +
           " is \"" + on_report_stream + "\"";
  }
  if (!on_other_stream.empty()) return "the other stream got \"" + on_other_stream + "\"";
  return "";
}

}  // namespace kox::fuzz
