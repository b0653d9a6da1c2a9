// kox-files: runs kox over files named on the command line, to list the
// files it would change or to rewrite them in place.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kox::files {

// The exit statuses: all files are as kox leaves them (or were rewritten
// so); under --check, some file would change; something went wrong (a
// usage error, a file kox reports an error on, one that cannot be read or
// written), which outweighs the other two.
inline constexpr int kStatusFine = 0;
inline constexpr int kStatusWouldChange = 1;
inline constexpr int kStatusTrouble = 2;

enum class Mode { check, write };

struct Request {
  Mode mode = Mode::check;
  bool help = false;
  bool by_type = false;            // words by file name before `words`; other files skipped
  std::vector<std::string> words;  // option words for kox, in order
  std::vector<std::string> files;
};

extern const char kUsage[];

// Reads the arguments after the program name. False, with a message in
// `problem`, on a usage error.
bool parse_arguments(const std::vector<std::string>& args, Request& request, std::string& problem);

// Runs `kox` (a path, or a name looked up along PATH) over each file of
// the request; names the files that would change (under --check) or were
// rewritten (under --write) on `out`, one a line, and reports problems on
// `err`. Returns the exit status.
int run_files(const Request& request, const std::string& kox, std::FILE* out, std::FILE* err);

}  // namespace kox::files
