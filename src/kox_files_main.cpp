// kox-files: finds the kox to run and hands the arguments to the runner.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/file_runner.h"

namespace {

// The kox installed beside this program, else "kox" to be found along
// PATH.
std::string kox_program(const char* argv0) {
  char self[PATH_MAX];
  // On Linux /proc/self/exe names the running program; readlink adds no terminating null, so the
  // string is built from the returned length, and a failure (-1) or empty result falls back to
  // argv[0].
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string here = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : argv0;
  // An argv[0] with no slash, as when the program was found along PATH, has no directory to look
  // in, so the bare name is used.
  std::size_t slash = here.rfind('/');
  if (slash != std::string::npos) {
    std::string beside = here.substr(0, slash + 1) + "kox";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  return "kox";
}

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kox::files::Request request;
  std::string problem;
  // The problem is reported with the usage text, and nothing is run.
  if (!kox::files::parse_arguments(args, request, problem)) {
    std::fprintf(stderr, "kox-files: %s\n%s", problem.c_str(), kox::files::kUsage);
    return kox::files::kStatusTrouble;
  }
  if (request.help) {
    std::fputs(kox::files::kUsage, stdout);
    // Help still reports trouble when the usage cannot be flushed to standard output.
    return std::fflush(stdout) == 0 ? kox::files::kStatusFine : kox::files::kStatusTrouble;
  }
  kox::files::remove_temporary_file_on_signals();
  return kox::files::run_files(request, kox_program(argv[0]), stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // Only an allocation failure is turned into a report here; other exceptions are not caught.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("kox-files: Out of memory.\n", stderr);
    return kox::files::kStatusTrouble;
  }
}
