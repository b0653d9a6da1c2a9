#include "analysis/source_language.h"

#include <cstring>
#include <initializer_list>

#include "support/byte_class.h"

namespace kox {

namespace {

bool starts_with(const char* p, const char* end, const char* word) {
  const std::size_t n = std::strlen(word);
  return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// Whether `name` appears in [p, end) as a word of its own (the end of a
// path such as /usr/bin/python3 counts: digits and dots may follow).
bool names(const char* p, const char* end, const char* name) {
  const std::size_t n = std::strlen(name);
  for (const char* q = p; q + n <= end; ++q) {
    if (std::memcmp(q, name, n) != 0) continue;
    const bool starts = q == p || q[-1] == '/' || q[-1] == ' ';
    const auto after = q + n < end ? static_cast<unsigned char>(q[n]) : ' ';
    if (starts && !byte_is_letter(after)) return true;
  }
  return false;
}

// The language a #! line names, or kDetect when it names none known.
SourceLanguage from_interpreter(const char* p, const char* end) {
  if (names(p, end, "python") || names(p, end, "python3") || names(p, end, "python2")) {
    return SourceLanguage::kPython;
  }
  for (const char* name : {"sh", "bash", "dash", "ksh", "zsh", "perl", "ruby", "Rscript", "make",
                           "awk", "gawk", "tclsh", "wish", "fish"}) {
    if (names(p, end, name)) return SourceLanguage::kHash;
  }
  if (names(p, end, "lua") || names(p, end, "luajit") || names(p, end, "runghc")) {
    return SourceLanguage::kDash;
  }
  if (names(p, end, "node") || names(p, end, "deno")) return SourceLanguage::kC;
  return SourceLanguage::kDetect;
}

// A line of dashes alone is a rule or a YAML document's start, no comment.
bool only_dashes(const char* p, const char* end) {
  while (p < end && (*p == '-' || *p == ' ' || *p == '\r')) ++p;
  return p == end;
}

// A C preprocessor directive: #include, #  define, #if... A space may
// follow the # before the words no comment starts with; #if, #else and
// #error count only without one ("# if the file..." is a comment).
bool preprocessor_line(const char* p, const char* end) {
  if (p == end || *p != '#') return false;
  const char* q = p + 1;
  while (q < end && (*q == ' ' || *q == '\t')) ++q;
  for (const char* word :
       {"include", "define", "undef", "ifdef", "ifndef", "endif", "elif", "pragma"}) {
    if (starts_with(q, end, word)) return true;
  }
  return q == p + 1 &&
         (starts_with(q, end, "if") || starts_with(q, end, "else") || starts_with(q, end, "error"));
}

// Python's def and class lines end in a colon (Ruby's do not).
bool ends_in_colon(const char* p, const char* end) {
  while (end > p && (end[-1] == ' ' || end[-1] == '\r' || end[-1] == '\t')) --end;
  return end > p && end[-1] == ':';
}

// Perl's documentation (=pod, =head1 ... =cut), Ruby's =begin, and the
// line after which both keep data: sure signs of the # family, whatever
// the lines of documentation or data would vote for.
bool perl_or_ruby_line(const char* p, const char* end) {
  for (const char* word : {"=pod", "=head", "=cut", "=over", "=item", "=begin", "=encoding"}) {
    if (starts_with(p, end, word)) return true;
  }
  while (end > p && (end[-1] == ' ' || end[-1] == '\r' || end[-1] == '\t')) --end;
  return (end - p == 7 && (std::memcmp(p, "__END__", 7) == 0)) ||
         (end - p == 8 && std::memcmp(p, "__DATA__", 8) == 0);
}

}  // namespace

SourceLanguage detect_source_language(const char* text, std::size_t size) {
  if (size == 0) return SourceLanguage::kC;
  const char* const end = text + size;
  const char* first_end = static_cast<const char*>(std::memchr(text, '\n', size));
  if (first_end == nullptr) first_end = end;
  if (starts_with(text, end, "#!")) {
    const SourceLanguage named = from_interpreter(text + 2, first_end);
    if (named != SourceLanguage::kDetect) return named;
  }
  long c_votes = 0;
  long python_votes = 0;
  long hash_votes = 0;
  long dash_votes = 0;
  for (const char* line = text; line < end;) {
    const char* line_end = static_cast<const char*>(std::memchr(line, '\n', end - line));
    if (line_end == nullptr) line_end = end;
    if ((*line == '=' || *line == '_') && perl_or_ruby_line(line, line_end)) {
      return SourceLanguage::kHash;
    }
    const char* p = line;
    while (p < line_end && (*p == ' ' || *p == '\t')) ++p;
    // Every vote starts with one of these bytes.
    if (p == line_end || std::strchr("/#dicf\"-", *p) == nullptr) {
      line = line_end + 1;
      continue;
    }
    if (starts_with(p, line_end, "//") || starts_with(p, line_end, "/*") ||
        preprocessor_line(p, line_end) || starts_with(p, line_end, "#[") ||
        starts_with(p, line_end, "#![")) {
      ++c_votes;
    } else if (((starts_with(p, line_end, "def ") || starts_with(p, line_end, "class ")) &&
                ends_in_colon(p, line_end)) ||
               starts_with(p, line_end, "import ") || starts_with(p, line_end, "\"\"\"") ||
               (starts_with(p, line_end, "from ") && names(p, line_end, "import"))) {
      ++python_votes;
    } else if (starts_with(p, line_end, "#") && !(line == text && starts_with(p, end, "#!"))) {
      ++hash_votes;
    } else if (starts_with(p, line_end, "--") && !only_dashes(p, line_end)) {
      ++dash_votes;
    }
    line = line_end + 1;
  }
  if (python_votes > 0 && hash_votes + python_votes > c_votes &&
      hash_votes + python_votes >= dash_votes) {
    return SourceLanguage::kPython;
  }
  if (hash_votes > c_votes && hash_votes >= dash_votes) return SourceLanguage::kHash;
  if (dash_votes > c_votes) return SourceLanguage::kDash;
  return SourceLanguage::kC;
}

}  // namespace kox
