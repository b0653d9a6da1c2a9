#include "files/file_types.h"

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

}  // namespace

std::vector<std::string> text_words() {
  return {"m", "k"};
}

std::optional<std::vector<std::string>> words_for_file(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name == "COMMIT_EDITMSG") return text_words();
  std::size_t dot = name.rfind('.');
  // A name that is all extension (".md") is a hidden file, not Markdown.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string extension = lower_case(name.substr(dot + 1));
  if (extension == "md" || extension == "markdown") {
    return text_words();
  }
  return std::nullopt;
}

}  // namespace kox::files
