#include "fuzz/startup_check.h"

#include <optional>
#include <string_view>

#include "driver/entry.h"
#include "driver/help_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/set_model.h"

namespace kox::fuzz {

namespace {

// What start-up makes of the environment and the words, by the rules
// alone: the settings as far as they were applied, the message, and the
// help and version flags.
struct Model {
  std::optional<Members> sets[3];  // body, protective, quote; absent when not built
  long hang = 0, prefix = -1, repeat = 0, suffix = -1, Tab = 1, width = 72;
  bool body = false, cap = false, div = false, Err = false, expel = false, fit = false,
       guess = false, invis = false, just = false, last = false, quote = false, Report = false,
       utf8 = false;
  std::optional<bool> touch;
  std::string message;
  bool help = false;
  bool version = false;

  bool stops() const { return !message.empty() || help || version; }
};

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
  m.message = "Bad argument: " + std::string(word.substr(0, 147)) + "\n";
  m.help = true;
}

void bad_set(std::string_view text, Model& m) {
  m.message = "Bad charset syntax: " + std::string(text.substr(0, 141)) + "\n";
}

// One option letter with its number (-1: none); false when it is bad.
bool apply_letter(char letter, long number, Model& m) {
  struct Numeric {
    char letter;
    long* field;
    long absent;
  };
  for (const Numeric& option :
       {Numeric{'h', &m.hang, 1}, Numeric{'p', &m.prefix, -1}, Numeric{'r', &m.repeat, 3},
        Numeric{'s', &m.suffix, -1}, Numeric{'T', &m.Tab, 8}, Numeric{'w', &m.width, 79}}) {
    if (letter == option.letter) {
      *option.field = number < 0 ? option.absent : number;
      return true;
    }
  }
  if (number > 1) return false;
  bool on = number != 0;
  switch (letter) {
    case 'b':
      m.body = on;
      return true;
    case 'c':
      m.cap = on;
      return true;
    case 'd':
      m.div = on;
      return true;
    case 'E':
      m.Err = on;
      return true;
    case 'e':
      m.expel = on;
      return true;
    case 'f':
      m.fit = on;
      return true;
    case 'g':
      m.guess = on;
      return true;
    case 'i':
      m.invis = on;
      return true;
    case 'j':
      m.just = on;
      return true;
    case 'l':
      m.last = on;
      return true;
    case 'q':
      m.quote = on;
      return true;
    case 'R':
      m.Report = on;
      return true;
    case 't':
      m.touch = on;
      return true;
    case 'u':
      m.utf8 = on;
      return true;
    default:
      return false;
  }
}

void apply_word(std::string_view word, Model& m) {
  std::string_view rest = word.starts_with('-') ? word.substr(1) : word;
  if (rest == "help") {
    m.help = true;
    return;
  }
  if (rest == "version") {
    m.version = true;
    return;
  }
  if (!rest.empty() && (rest[0] == 'B' || rest[0] == 'P' || rest[0] == 'Q')) {
    char op = rest.size() > 1 ? rest[1] : 0;
    if (op != '=' && op != '+' && op != '-') return bad_argument(word, m);
    std::string_view text = rest.substr(2);
    std::optional<Members> given = model_parse(text);
    if (!given) return bad_set(text, m);
    Members& target = *m.sets[rest[0] == 'B' ? 0 : rest[0] == 'P' ? 1 : 2];
    target = op == '=' ? *given : op == '+' ? (target | *given) : (target & ~*given);
    return;
  }
  Number first = read_number(rest);
  if (!first.ok) return bad_argument(word, m);
  if (first.value >= 0) (first.value <= 8 ? m.prefix : m.width) = first.value;
  std::size_t at = first.digits;
  for (;;) {
    while (at < rest.size() && is_digit(rest[at])) ++at;
    if (at == rest.size()) return;
    char letter = rest[at++];
    Number number = read_number(rest.substr(at));
    if (!number.ok || !apply_letter(letter, number.value, m)) return bad_argument(word, m);
  }
}

Model model_startup(const FuzzRun& run) {
  Model m;
  const char* fallbacks[3] = {"", "", "> "};
  for (int i = 0; i < 3; ++i) {
    std::string_view text = run.env[i + 1] ? std::string_view(*run.env[i + 1]) : fallbacks[i];
    m.sets[i] = model_parse(text);
    if (!m.sets[i]) {
      bad_set(text, m);
      m.help = true;
      return m;
    }
  }
  if (run.env[0]) {
    std::string_view init = *run.env[0];
    const char* delimiters = " \f\n\r\t\v";
    for (std::size_t at = init.find_first_not_of(delimiters); at != std::string_view::npos;) {
      std::size_t stop = init.find_first_of(delimiters, at);
      apply_word(init.substr(at, stop == std::string_view::npos ? stop : stop - at), m);
      if (m.stops()) return m;
      at = stop == std::string_view::npos ? stop : init.find_first_not_of(delimiters, stop);
    }
  }
  for (const std::string& arg : run.args) {
    apply_word(arg, m);
    if (m.stops()) return m;
  }
  if (m.Tab == 0) {
    m.message = "<Tab> must not be 0.\n";
    return m;
  }
  if (!m.touch) m.touch = m.fit || m.last;
  return m;
}

// The first setting in which start-up and the model differ, or "".
std::string compare_settings(const StartupState& state, const ErrorMessage& message, bool ok,
                             const Model& m) {
  const Settings& s = state.settings;
  if (message.text != m.message) return "message \"" + std::string(message.text) + "\"";
  if (ok != m.message.empty()) return "result";
  if (state.help != m.help) return "help";
  if (state.version != m.version) return "version";
  const CharSetPtr* sets[3] = {&s.body_chars, &s.protective_chars, &s.quote_chars};
  for (int i = 0; i < 3; ++i) {
    const CharSetPtr& set = *sets[i];
    if ((set != nullptr) != m.sets[i].has_value()) return "set " + std::to_string(i) + " built";
    if (set == nullptr) continue;
    for (int c = 0; c < 256; ++c) {
      if (charset_contains(static_cast<unsigned char>(c), *set) != m.sets[i]->test(c)) {
        return "set " + std::to_string(i) + " at byte " + std::to_string(c);
      }
    }
  }
  const long numbers[] = {s.hang, s.prefix, s.repeat, s.suffix, s.Tab, s.width};
  const long model_numbers[] = {m.hang, m.prefix, m.repeat, m.suffix, m.Tab, m.width};
  for (int i = 0; i < 6; ++i) {
    if (numbers[i] != model_numbers[i]) return "number option " + std::string(1, "hprsTw"[i]);
  }
  const bool switches[] = {s.body,  s.cap,  s.div,  s.Err,   s.expel,  s.fit, s.guess,
                           s.invis, s.just, s.last, s.quote, s.Report, s.utf8};
  const bool model_switches[] = {m.body,  m.cap,  m.div,  m.Err,   m.expel,  m.fit, m.guess,
                                 m.invis, m.just, m.last, m.quote, m.Report, m.utf8};
  for (int i = 0; i < 13; ++i) {
    if (switches[i] != model_switches[i]) return "switch " + std::string(1, "bcdEefgijlqRu"[i]);
  }
  if (s.touch != m.touch) return "touch";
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
  instream_open_memory(in, "", 0);
  int status = kox_main(argv.data(), env, in, out, err);
  if (status != (model.message.empty() ? 0 : 1)) return "exit status " + std::to_string(status);
  const std::string& on_report_stream = model.Err ? err_text : out_text;
  const std::string& on_other_stream = model.Err ? out_text : err_text;
  if (on_report_stream != report) {
    return std::string("the report on standard ") + (model.Err ? "error" : "output") + " is \"" +
           on_report_stream + "\"";
  }
  if (!on_other_stream.empty()) return "the other stream got \"" + on_other_stream + "\"";
  return "";
}

}  // namespace kox::fuzz
