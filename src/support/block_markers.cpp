/*
 * Recognizes, from the bytes alone, the marks that can open a block at a position in a line: list
 * bullets and numbers, doc tags, entry names and HTML block tags. Each function looks only at a
 * position and the bytes after it, up to `end`, and keeps no state. Most read through an accessor
 * that yields 0 at or past `end`, so the checks on the following bytes need no separate length
 * tests.
 */
#include "support/block_markers.h"

#include <cstring>

#include "support/byte_class.h"

namespace kox {

Marker list_marker(const char* text, long pos, long end) {
  // No accepted byte is 0, so reading past `end` fails every test the way a mismatching byte
  // would.
  auto at = [&](long i) -> unsigned char {
    return i < end ? static_cast<unsigned char>(text[i]) : 0;
  };
  long i = pos;
  long columns = 0;
  const unsigned char c = at(i);
  if (c == '-' || c == '*' || c == '+') {
    i += 1;
  } else if (c == 0xE2 && at(i + 1) == 0x80 && at(i + 2) == 0xA2) {
    i += 3;
    columns = 1;
  } else if (byte_is_digit(c)) {
    while (byte_is_digit(at(i)) && i - pos < 9) ++i;
    if (at(i) != '.' && at(i) != ')') return {};
    ++i;
  } else if (byte_is_lower(c) && (at(i + 1) == '.' || at(i + 1) == ')')) {
    i += 2;
  } else if (c == '(') {
    ++i;
    const long inner = i;
    if (byte_is_digit(at(i))) {
      while (byte_is_digit(at(i)) && i - inner < 9) ++i;
    } else if (byte_is_lower(at(i)) && at(i + 1) == ')') {
      ++i;
    } else {
      while (at(i) != 0 && std::strchr("ivxlcdm", at(i)) != nullptr && i - inner < 7) ++i;
    }
    // An empty [()] has no inner bytes and is no marker.
    if (i == inner || at(i) != ')') return {};
    ++i;
  } else {
    return {};
  }
  // Only the bullet sets its columns earlier; every other marker is ASCII, one column per byte.
  if (columns == 0) columns = i - pos;
  return {i - pos, columns};
}

bool doc_tag_at(const char* text, long pos, long end) {
  auto at = [&](long i) -> unsigned char {
    return i < end ? static_cast<unsigned char>(text[i]) : 0;
  };
  const unsigned char c = at(pos);
  // The second character of a name after [@] may be a digit or [_]
  // ([@X86_PC:] in kernel-doc); after [\\] it is a letter, as [\\x41] is
  // an escape.
  const unsigned char second = at(pos + 2);
  // E.g. [\c ] fails because its second character is a space, and [\x41] fails because a digit may
  // follow only after [@].
  if (!((c == '@' || c == '\\' || c == ':') && byte_is_letter(at(pos + 1)) &&
        (byte_is_letter(second) || (c == '@' && (byte_is_digit(second) || second == '_'))))) {
    return false;
  }
  if (c == ':') {
    // A role is inline markup, not a field: [:func:`x`], [:py:meth:`y`].
    for (long i = pos + 1; byte_is_alnum(at(i)) || at(i) == '_' || at(i) == '-' || at(i) == ':';
         ++i) {
      // In [:py:meth:`y`] the colons before [p] and [m] go on, and the colon before the backtick
      // ends the test as a role.
      if (at(i) == ':' && at(i + 1) == '`') return false;
    }
  }
  // The name (letters, digits, [_]) ends the word, or a direction, type
  // or colon follows it: [\param[in]], [@param {int}], [@num_cmds:],
  // [:raises:]; [@google-cloud/x] and [@user's] are text.
  long i = pos + 1;
  while (byte_is_alnum(at(i)) || at(i) == '_') ++i;
  const unsigned char after = at(i);
  // The 0 from the accessor covers a name that ends the text, so [@param] at the end is a tag.
  return after == 0 || after == ' ' || after == '[' || after == '{' || after == ':';
}

long entry_name_end(const char* text, long pos, long end) {
  while (pos < end) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (!byte_is_alnum(c) && c != '_' && c != '.' && c != '*') break;
    ++pos;
  }
  return pos;
}

bool entry_word(const char* text, long bytes) {
  // The name must fill everything before the final colon: [(int):] has a name end of 0, and [a:b]
  // does not end in a colon.
  return bytes >= 2 && text[bytes - 1] == ':' && entry_name_end(text, 0, bytes) == bytes - 1;
}

bool block_tag_at(const char* text, long pos, long end) {
  static constexpr const char* kNames[] = {
      "address", "article",  "aside",   "base",     "basefont", "blockquote", "body",
      "caption", "center",   "col",     "colgroup", "dd",       "details",    "dialog",
      "dir",     "div",      "dl",      "dt",       "fieldset", "figcaption", "figure",
      "footer",  "form",     "frame",   "frameset", "h1",       "h2",         "h3",
      "h4",      "h5",       "h6",      "head",     "header",   "hr",         "html",
      "iframe",  "legend",   "li",      "link",     "main",     "menu",       "menuitem",
      "nav",     "noframes", "ol",      "optgroup", "option",   "p",          "param",
      "search",  "section",  "summary", "table",    "tbody",    "td",         "tfoot",
      "th",      "thead",    "title",   "tr",       "track",    "ul"};
  if (pos >= end || text[pos] != '<') return false;
  auto at = [&](long i) -> unsigned char {
    return i < end ? static_cast<unsigned char>(text[i]) : 0;
  };
  if (at(pos + 1) == '?' ||
      (at(pos + 1) == '!' && (at(pos + 2) == '[' || byte_is_upper(at(pos + 2)) ||
                              (at(pos + 2) == '-' && at(pos + 3) == '-')))) {
    // Every form here is a block except [<![] not followed by the whole [<![CDATA[].
    return at(pos + 2) != '[' || (end - pos >= 9 && std::memcmp(text + pos, "<![CDATA[", 9) == 0);
  }
  long i = pos + 1;
  // Skipping the slash makes i differ from pos + 1 for a closing tag, which the raw-block check
  // below relies on.
  if (i < end && text[i] == '/') ++i;
  long name_end = i;
  while (name_end < end && byte_is_alnum(static_cast<unsigned char>(text[name_end]))) ++name_end;
  const long n = name_end - i;
  // The longest known names, such as blockquote, have ten bytes, so `name` holds any accepted name
  // and its null.
  if (n == 0 || n > 10) return false;
  // [<div.x>] fails here; [<divx>] passes this test but matches no known name.
  if (name_end < end && text[name_end] != ' ' && text[name_end] != '>' &&
      !(text[name_end] == '/' && name_end + 1 < end && text[name_end + 1] == '>')) {
    return false;
  }
  char name[11];
  for (long k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    // Lower-casing lets [<TABLE] match "table".
    name[k] = static_cast<char>(byte_is_upper(c) ? c + ('a' - 'A') : c);
  }
  name[n] = 0;
  // A raw block opens with its tag, and does not close at it.
  if (i == pos + 1) {
    for (const RawBlock& raw : kRawBlocks) {
      // open + 1 skips the [<] of each raw opening tag, so [<pre>] matches, while [</pre>] never
      // reaches this loop.
      if (std::strcmp(raw.open + 1, name) == 0) return true;
    }
  }
  for (const char* known : kNames) {
    if (std::strcmp(known, name) == 0) return true;
  }
  return false;
}

}  // namespace kox
