// Replacing a file's contents all at once: the new text goes to a
// temporary file in the same folder, which is then renamed over the old,
// so that a reader, a crash or a kill sees either the old file or the new
// one, never a mixture.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kox::files {

// The temporary file's name beside `path`: ".NAME.kox-files-XXXXXX", six
// random characters at the end. A kill that cannot be caught (SIGKILL)
// between its creation and the rename leaves it behind.
std::string temporary_name_pattern(const std::string& path);

// Writes `text` to the file at `path` (not a symbolic link) by way of a
// temporary file, with the permission bits, and where allowed the owner
// and group, of `like`. On failure returns false with a message in
// `problem`, and the old file and its folder are as they were.
bool replace_file(const std::string& path, const std::string& text, const struct stat& like,
                  std::string& problem);

// On SIGHUP, SIGINT and SIGTERM, removes the temporary file being written,
// if any, before the signal ends the process as it would have.
void remove_temporary_file_on_signals();

}  // namespace kox::files
