// The option words kox-files --by-type adds for a file, chosen by its
// name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kox::files {

// The words for the file at `path`, by its name or its extension (in any
// case): "m k" (structure kept, long words whole) for Markdown (*.md,
// *.markdown) and for a commit message (a file named COMMIT_EDITMSG, as
// Git hands it to a commit-msg hook); "x2" to "x5", the comments of a
// source file, for the extensions of the C family (*.c, *.h, *.cpp, *.java,
// *.js, *.ts, *.go, *.rs, *.cs, *.swift, *.kt, *.css and their kin),
// Python (*.py, *.pyi), the other [#] languages (*.sh, *.pl, *.rb, *.r,
// *.yaml, *.toml, *.mk, *.cmake, Makefile, CMakeLists.txt) and the [--]
// languages (*.sql, *.lua, *.hs). Nothing for any other file: *.txt is
// left out because so much of it is not prose (requirements.txt).
//   "docs/Guide.MD" -> {"m", "k"};  "src/main.c" -> {"x2"};  "a.txt" -> nothing
std::optional<std::vector<std::string>> words_for_file(const std::string& path);

// The words of text files ("m k"), with which one run of kox checks the
// caller's words before any file is read.
std::vector<std::string> text_words();

}  // namespace kox::files
