// The option words kox-files --by-type adds for a file, chosen by its
// name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kox::files {

// The words for the file at `path`: "m k" (structure kept, long words
// whole) for Markdown (*.md, *.markdown, in any case) and for a commit
// message (a file named COMMIT_EDITMSG, as Git hands it to a commit-msg
// hook). Nothing for any other file: source files wait for words of
// their own, and *.txt is left out because so much of it is not prose
// (CMakeLists.txt, requirements.txt).
//   "docs/Guide.MD" -> {"m", "k"};  "main.c" -> nothing
std::optional<std::vector<std::string>> words_for_file(const std::string& path);

// The words of every file that has any ("m k"): one set for now, so that
// one run of kox checks them with the caller's.
std::vector<std::string> text_words();

}  // namespace kox::files
