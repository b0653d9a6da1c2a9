#include "driver/entry.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "analysis/source_language.h"
#include "driver/help_text.h"
#include "driver/input_loop.h"
#include "driver/source_file.h"
#include "support/memory.h"

namespace kox {

namespace {

bool is_word_delimiter(char c) {
  return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
}

// Builds one set from an environment variable, or from `fallback` when the
// variable is absent. A failure asks for the help text as well.
bool build_set(const Environment& env, const char* name, const char* fallback, CharSetPtr& set,
               bool& help, ErrorMessage& message) {
  const char* value = env.lookup(name, env.context);
  set = charset_parse(value != nullptr ? value : fallback, message);
  if (set != nullptr) return true;
  help = true;
  return false;
}

// Applies the words of KOXINIT up to one that asks to stop; false after
// an error.
bool apply_init_words(const char* init, StartupState& state, ErrorMessage& message) {
  std::size_t size = std::strlen(init) + 1;
  Owned<char[]> copy = allocate_array<char>(size);
  if (copy == nullptr) {
    error_out_of_memory(message);
    return false;
  }
  std::memcpy(copy.get(), init, size);
  char* p = copy.get();
  for (;;) {
    while (*p != 0 && is_word_delimiter(*p)) ++p;
    if (*p == 0) break;
    char* word = p;
    while (*p != 0 && !is_word_delimiter(*p)) ++p;
    bool more = *p != 0;
    *p = 0;
    if (!parse_option(word, state.settings, state.help, state.version, message)) return false;
    if (state.asks_to_stop()) return true;
    if (more) ++p;
  }
  return true;
}

// The run; false after an error, which the message holds. Nothing is read
// or written after an error, so a failed read or write seen here came
// before any error the loop met and is the one to report. Under check the
// text goes to a comparison with the input instead of to `out`, and
// `changed_line` gets the first input line that would change (0: none).
bool run(Settings& settings, InStream& in, OutStream& out, ErrorMessage& message,
         long& changed_line) {
  // A source file, or text.
  auto process = [&settings](InStream& from, OutStream& to, ErrorMessage& error) {
    return settings.source != 0 ? process_source(settings, from, to, error)
                                : process_input(settings, from, to, error);
  };
  if (settings.check) {
    ByteComparison comparison;
    in.comparison = &comparison;
    out.comparison = &comparison;
    const bool completed = process(in, out, message);
    out.flush();  // the rest of the text, into the comparison
    in.comparison = nullptr;
    out.comparison = nullptr;
    if (in.read_failed) {
      error_read_failed(message);
      return false;
    }
    if (!completed) return false;
    comparison.finish();
    if (comparison.out_of_memory()) {
      error_out_of_memory(message);
      return false;
    }
    changed_line = comparison.changed_line();
    return true;
  }
  bool completed = process(in, out, message);
  if (out.write_failed) {
    error_write_failed(message);
    return false;
  }
  if (in.read_failed) {
    error_read_failed(message);
    return false;
  }
  if (!completed) return false;
  out.flush();
  if (out.write_failed) {
    error_write_failed(message);
    return false;
  }
  return true;
}

// The reports of a run. A would-change report needs no error: the run
// stops at an error before it could be made.
void write_report(OutStream& report, const ErrorMessage& message, bool help, bool version,
                  long changed_line) {
  if (error_is_set(message)) {
    report.write("kox error:\n");
    report.write(message.text);
  } else if (changed_line > 0) {
    char line[48];
    std::snprintf(line, sizeof line, "kox: line %ld would change.\n", changed_line);
    report.write(line);
  }
  if (version) report.write("kox 1.50\n");
  if (help) report.write(kHelpText);
  report.flush();
}

}  // namespace

bool start_up(const char* const* argv, const Environment& env, StartupState& state,
              ErrorMessage& message) {
  Settings& s = state.settings;
  if (!build_set(env, "KOXBODY", "", s.body_chars, state.help, message) ||
      !build_set(env, "KOXPROTECT", "", s.protective_chars, state.help, message) ||
      !build_set(env, "KOXQUOTE", "> ", s.quote_chars, state.help, message)) {
    return false;
  }
  const char* init = env.lookup("KOXINIT", env.context);
  if (init != nullptr && !apply_init_words(init, state, message)) return false;
  const char* const* arg = argv[0] != nullptr ? argv + 1 : argv;
  for (; *arg != nullptr && !state.asks_to_stop(); ++arg) {
    if (!parse_option(*arg, s, state.help, state.version, message)) return false;
  }
  if (state.asks_to_stop()) return true;
  if (s.Tab == 0) {
    error_set(message, "<Tab> must not be 0.\n");
    return false;
  }
  if (s.source > kLastSourceLanguage) {
    error_set(message, "<source> must be at most %ld.\n", kLastSourceLanguage);
    return false;
  }
  if (!s.touch) s.touch = s.fit || s.last;
  return true;
}

int kox_main(const char* const* argv, const Environment& env, InStream& in, OutStream& out,
             OutStream& err) {
  ErrorMessage message;
  bool help = false;
  bool version = false;
  bool err_option = false;
  long changed_line = 0;
  try {
    StartupState state;
    if (start_up(argv, env, state, message) && !state.asks_to_stop()) {
      run(state.settings, in, out, message, changed_line);
    }
    help = state.help;
    version = state.version;
    err_option = state.settings.Err;
  } catch (const std::bad_alloc&) {
    // Nothing in the program allocates by throwing; this only guards it.
    error_out_of_memory(message);
  }
  // The text comes first. A report meant for standard output goes to
  // standard error once standard output has failed, so that it is not
  // lost with it.
  out.flush();
  OutStream& report = err_option || out.write_failed ? err : out;
  write_report(report, message, help, version, changed_line);
  if (!report.write_failed) return error_is_set(message) || changed_line > 0 ? 1 : 0;
  if (&report == &out) {
    // Lost with standard output: an error report is repeated on standard
    // error; a help text or version line that was not written is itself
    // the error.
    if (!error_is_set(message)) {
      error_write_failed(message);
      help = false;
      version = false;
    }
    write_report(err, message, help, version, 0);
  }
  // A report that could not be written is never success.
  return 1;
}

}  // namespace kox
