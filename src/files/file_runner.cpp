#include "files/file_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/atomic_file.h"
#include "files/child_process.h"
#include "files/file_types.h"

namespace kox::files {

const char kUsage[] =
    "usage: kox-files [--check | --write] [--by-type] [option-word ...] -- FILE ...\n"
    "  --check    name the files kox would change (the default); status 1 if any\n"
    "  --write    rewrite the files kox changes, in place\n"
    "  --by-type  add m k for Markdown and commit messages; skip other files\n"
    "Status: 0 nothing (more) to change, 1 files would change, 2 errors.\n";

namespace {

// The message of a kox report: the line after "kox error:" (a bad option
// word brings the option summary after it, which is left out).
std::string report_message(const std::string& report) {
  const std::string heading = "kox error:\n";
  std::size_t start = report.compare(0, heading.size(), heading) == 0 ? heading.size() : 0;
  return report.substr(start, report.find('\n', start) - start);
}

std::string child_problem(const ChildResult& got) {
  if (!got.started) return "cannot run kox: " + got.err;
  if (got.signal != 0) return "kox ended by signal " + std::to_string(got.signal);
  return report_message(got.err.empty() ? got.out : got.err);
}

bool read_all(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// An open file descriptor, closed when the value goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int opened) : fd(opened) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

struct Runner {
  const Request& request;
  std::vector<std::string> kox_args;  // the option words, then E
  const std::string& kox;
  std::FILE* out;
  std::FILE* err;
  bool trouble = false;
  bool changes = false;

  void complain(const std::string& name, const std::string& problem) {
    std::fprintf(err, "kox-files: %s: %s\n", name.c_str(), problem.c_str());
    trouble = true;
  }

  // kox's own check of the option words, on no text: they must be
  // accepted and ask for re-flowing, not for the option summary or the
  // version line (which would otherwise replace the files).
  bool words_accepted(const std::vector<std::string>& args) {
    Descriptor empty(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (empty.fd < 0) {
      complain("/dev/null", std::strerror(errno));
      return false;
    }
    ChildResult got = run_child(kox, args, empty.fd);
    if (got.started && got.signal == 0 && got.status == 0 && got.out.empty() && got.err.empty()) {
      return true;
    }
    if (got.started && got.signal == 0 && got.status == 0) {
      std::fprintf(
          err, "kox-files: the option words ask for kox's help or version, not for re-flowing\n");
    } else {
      std::fprintf(err, "kox-files: %s\n", child_problem(got).c_str());
    }
    trouble = true;
    return false;
  }

  // A file is replaced only when it has a write permission bit and the
  // caller may write to it (the superuser may write to any file, and the
  // folder may allow a rename over a read-only file, so neither alone
  // says enough); through a symbolic link, the file it points to is the
  // one replaced.
  void rewrite(const std::string& name, const std::string& text, const struct stat& info) {
    std::string target = name;
    struct stat link_info;
    if (::lstat(name.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
      char resolved[PATH_MAX];
      if (::realpath(name.c_str(), resolved) == nullptr) {
        complain(name, std::string("cannot follow the link: ") + std::strerror(errno));
        return;
      }
      target = resolved;
    }
    if ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      complain(name, "the file is read-only; left as it was");
      return;
    }
    std::string problem;
    if (!replace_file(target, text, info, problem)) {
      complain(name, problem + "; left as it was");
      return;
    }
    std::fprintf(out, "%s\n", name.c_str());
  }

  void run_one(const std::string& name) {
    std::vector<std::string> typed_args;
    const std::vector<std::string>* args = &kox_args;
    if (request.by_type) {
      // A file with no words of its own is named but not a failure: a CI
      // job may hand over every file of a tree.
      std::optional<std::vector<std::string>> words = words_for_file(name);
      if (!words) {
        std::fprintf(err, "kox-files: %s: skipped: no option words for this kind of file\n",
                     name.c_str());
        return;
      }
      // The type's words come first, so that the caller's can override
      // them.
      typed_args = std::move(*words);
      typed_args.insert(typed_args.end(), kox_args.begin(), kox_args.end());
      args = &typed_args;
    }
    ChildResult got;
    struct stat info;
    std::string old_text;
    {
      Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
      if (file.fd < 0) return complain(name, std::strerror(errno));
      if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return complain(name, "not a regular file");
      }
      // kox reads the file from its start through the same descriptor.
      if (!read_all(file.fd, old_text) || ::lseek(file.fd, 0, SEEK_SET) != 0) {
        return complain(name, std::strerror(errno));
      }
      got = run_child(kox, *args, file.fd);
    }
    if (!got.started || got.signal != 0 || got.status != 0 || !got.err.empty()) {
      return complain(name, child_problem(got) + "; left as it was");
    }
    if (got.out == old_text) return;
    changes = true;
    if (request.mode == Mode::check) {
      std::fprintf(out, "%s\n", name.c_str());
    } else {
      rewrite(name, got.out, info);
    }
    std::fflush(out);
  }
};

}  // namespace

bool parse_arguments(const std::vector<std::string>& args, Request& request, std::string& problem) {
  std::size_t at = 0;
  bool mode_given = false;
  for (; at < args.size() && args[at] != "--"; ++at) {
    const std::string& arg = args[at];
    if (arg == "--help") {
      request.help = true;
      return true;
    }
    if (arg == "--check" || arg == "--write") {
      Mode mode = arg == "--check" ? Mode::check : Mode::write;
      if (mode_given && mode != request.mode) {
        problem = "--check and --write exclude each other";
        return false;
      }
      request.mode = mode;
      mode_given = true;
    } else if (arg == "--by-type") {
      request.by_type = true;
    } else if (arg.compare(0, 2, "--") == 0) {
      problem = "unknown flag " + arg;
      return false;
    } else {
      request.words.push_back(arg);
    }
  }
  if (at == args.size()) {
    problem = "\"--\" must stand before the files";
    return false;
  }
  request.files.assign(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  return true;
}

int run_files(const Request& request, const std::string& kox, std::FILE* out, std::FILE* err) {
  Runner runner{.request = request, .kox_args = request.words, .kox = kox, .out = out, .err = err};
  // Reports go to standard error, apart from the text, whatever KOXINIT
  // and the words say about E.
  runner.kox_args.push_back("E");
  // The caller's words are checked once, after a type's words as each
  // file will have them.
  std::vector<std::string> checked = request.by_type ? text_words() : std::vector<std::string>{};
  checked.insert(checked.end(), runner.kox_args.begin(), runner.kox_args.end());
  if (!request.files.empty() && runner.words_accepted(checked)) {
    for (const std::string& name : request.files) runner.run_one(name);
  }
  std::fflush(out);
  if (runner.trouble) return kStatusTrouble;
  if (runner.changes && request.mode == Mode::check) return kStatusWouldChange;
  return kStatusFine;
}

}  // namespace kox::files
