#include "files/file_types.h"

#include <cstring>

namespace kox::files {

namespace {

// ASCII letters folded to lower case; other bytes as they are.
std::string lower_case(std::string text) {
  for (char& c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') c = static_cast<char>(byte - 'A' + 'a');
  }
  return text;
}

// A kind of file: the names it goes by (whole names, then extensions in
// lower case, each list ending in a null) and its words.
struct FileKind {
  const char* names[6];
  const char* extensions[32];
  const char* words[2];
};

// The x numbers are kox's comment families: 2 the C family, 3 Python,
// 4 the other [#] languages, 5 the [--] languages.
const FileKind kKinds[] = {
    {{"COMMIT_EDITMSG", nullptr}, {"md", "markdown", nullptr}, {"m", "k"}},
    {{nullptr},
     {"c",   "h",  "cc",  "cpp", "cxx", "hh", "hpp",   "hxx", "java", "js",  "mjs",  "cjs",
      "jsx", "ts", "tsx", "go",  "rs",  "cs", "swift", "kt",  "kts",  "css", "scss", nullptr},
     {"x2", nullptr}},
    {{nullptr}, {"py", "pyi", nullptr}, {"x3", nullptr}},
    {{"Makefile", "makefile", "GNUmakefile", "CMakeLists.txt", nullptr},
     {"sh", "bash", "zsh", "pl", "pm", "rb", "r", "yaml", "yml", "toml", "mk", "cmake", nullptr},
     {"x4", nullptr}},
    {{nullptr}, {"sql", "lua", "hs", nullptr}, {"x5", nullptr}},
};

std::vector<std::string> words_of(const FileKind& kind) {
  std::vector<std::string> words;
  for (const char* word : kind.words) {
    if (word != nullptr) words.emplace_back(word);
  }
  return words;
}

}  // namespace

std::vector<std::string> text_words() {
  return words_of(kKinds[0]);
}

std::optional<std::vector<std::string>> words_for_file(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const FileKind& kind : kKinds) {
    for (const char* const* n = kind.names; *n != nullptr; ++n) {
      if (name == *n) return words_of(kind);
    }
  }
  std::size_t dot = name.rfind('.');
  // A name that is all extension (".md") is a hidden file, not Markdown.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string extension = lower_case(name.substr(dot + 1));
  for (const FileKind& kind : kKinds) {
    for (const char* const* e = kind.extensions; *e != nullptr; ++e) {
      if (extension == *e) return words_of(kind);
    }
  }
  return std::nullopt;
}

}  // namespace kox::files
