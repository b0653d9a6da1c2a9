/*
 * Extracts runnable examples from documentation text. A line starting with "$ " is parsed by
 * parse_doc_command into NAME=value environment words, the arguments after the word kox, and input
 * taken from a leading printf pipe. markdown_examples then reads input and expected output from
 * the following ```text fences, while guide_examples reads indented gutter blocks under the labels
 * input:, output:, standard error: and exit status:.
 */
#include "testing/doc_examples.h"

#include <cstddef>

namespace kox::testing {
namespace {

// Splits at spaces, honouring 'single quotes'.
std::vector<std::string> shell_words(const std::string& text) {
  // Quoted text joins the current word and keeps its spaces, and '' alone still makes an empty
  // word since it sets in_word; "a 'b c' d" gives a, b c, d.
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : text) {
    if (quoted) {
      if (c == '\'') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '\'') {
      quoted = true;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
  }
  return out;
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::string trim_left(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? "" : text.substr(start);
}

// The lines of the next ```text block at or after `line`, with newlines.
std::string next_markdown_block(const std::vector<std::string>& lines, std::size_t& line) {
  while (line < lines.size() && lines[line] != "```text") ++line;
  std::string block;
  // Without an opening fence `line` ends at lines.size() and the block is empty; otherwise it is
  // left on the closing fence, which the caller's loop then steps past.
  for (++line; line < lines.size() && lines[line] != "```"; ++line) block += lines[line] + "\n";
  return block;
}

// The gutter lines after a label line at `line`; leaves `line` on the last.
std::string gutter_block(const std::vector<std::string>& lines, std::size_t& line) {
  std::string block;
  while (line + 1 < lines.size()) {
    std::string text = trim_left(lines[line + 1]);
    // A bare "|" is an empty line of the block; for other lines the "| " gutter is dropped.
    if (text == "|") {
      block += "\n";
    } else if (starts_with(text, "| ")) {
      block += text.substr(2) + "\n";
    } else {
      break;
    }
    ++line;
  }
  return block;
}

}  // namespace

bool parse_doc_command(const std::string& command, DocExample& example) {
  std::string rest = command;
  // "printf '" is eight characters; the quoted input ends at "' | ", and what follows that pipe is
  // the kox command.
  if (starts_with(rest, "printf '")) {
    std::size_t close = rest.find("' | ", 8);
    if (close == std::string::npos) return false;
    example.input = unescape(rest.substr(8, close - 8));
    rest = rest.substr(close + 4);
  }
  // A "< file" redirect is dropped, so its file is not read here.
  std::size_t redirect = rest.find(" < ");
  if (redirect != std::string::npos) rest = rest.substr(0, redirect);
  std::vector<std::string> words = shell_words(rest);
  std::size_t at = 0;
  // Every word before kox must be NAME=value, otherwise the command is rejected, as it is when no
  // kox word appears at all.
  for (; at < words.size() && words[at] != "kox"; ++at) {
    std::size_t equals = words[at].find('=');
    if (equals == std::string::npos) return false;
    example.env[words[at].substr(0, equals)] = words[at].substr(equals + 1);
  }
  if (at == words.size()) return false;
  example.args.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
  return true;
}

std::vector<DocExample> markdown_examples(const std::vector<std::string>& lines) {
  std::vector<DocExample> examples;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (!starts_with(lines[line], "$ ")) continue;
    DocExample example;
    example.line = static_cast<int>(line) + 1;
    // A printf command already supplied its input, so only the output block follows it.
    bool from_printf = starts_with(lines[line], "$ printf");
    if (!parse_doc_command(lines[line].substr(2), example)) continue;
    if (!from_printf) example.input = next_markdown_block(lines, line);
    example.output = next_markdown_block(lines, line);
    examples.push_back(example);
  }
  return examples;
}

std::vector<DocExample> guide_examples(const std::vector<std::string>& lines) {
  std::vector<DocExample> examples;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    std::string text = trim_left(lines[line]);
    if (!starts_with(text, "$ ")) continue;
    DocExample example;
    example.line = static_cast<int>(line) + 1;
    if (!parse_doc_command(text.substr(2), example)) continue;
    // Labels may come in any order, each at most read once in practice; the first line that is not
    // a label ends the example, and absent labels leave DocExample's defaults.
    while (line + 1 < lines.size()) {
      std::string label = trim_left(lines[line + 1]);
      if (label == "input:") {
        ++line;
        example.input = gutter_block(lines, line);
      } else if (label == "output:") {
        ++line;
        example.output = gutter_block(lines, line);
      } else if (label == "standard error:") {
        ++line;
        example.error = gutter_block(lines, line);
      } else if (starts_with(label, "exit status: ")) {
        ++line;
        // 13 is the length of "exit status: ".
        example.status = std::stoi(label.substr(13));
      } else {
        break;
      }
    }
    examples.push_back(example);
  }
  return examples;
}

}  // namespace kox::testing
