#include "analysis/section_reader.h"

#include <cstddef>
#include <cstring>

#include "support/byte_class.h"
#include "support/item_buffer.h"
#include "support/memory.h"

namespace kox {

namespace {

// Everything the reader owns while a section is being read. On failure
// `release_all` frees it, line strings already stored included.
struct ReaderStorage {
  ItemBuffer* chars = nullptr;    // bytes of the line being read
  ItemBuffer* lines = nullptr;    // char* of the lines stored so far
  ItemBuffer* records = nullptr;  // one LineInfo per stored line
  char* current = nullptr;        // the completed line until it is stored
  char* inserted = nullptr;       // a vacant line made by the quote step until it is stored
};

void release_all(ReaderStorage& storage) {
  if (storage.lines != nullptr) {
    while (void* item = buffer_next(storage.lines)) release_bytes(*static_cast<char**>(item));
    buffer_destroy(storage.lines);
  }
  if (storage.chars != nullptr) buffer_destroy(storage.chars);
  if (storage.records != nullptr) buffer_destroy(storage.records);
  release_bytes(storage.current);
  release_bytes(storage.inserted);
  storage = ReaderStorage{};
}

// The line before the current one, as the quote step needs it.
struct PreviousLine {
  char* text = nullptr;
  long prefix_end = 0;  // end of its quote prefix
  bool vacant = false;
};

bool quote_or_space(unsigned char c, const CharSet* quote_chars) {
  return c == ' ' || charset_contains(c, quote_chars);
}

// Hands the string in *owned to the pointer buffer and adds its record.
// *owned is cleared as soon as the buffer holds the pointer, so whichever
// step fails, release_all frees the string exactly once.
bool store_line(ReaderStorage& storage, char** owned, unsigned char flags, ErrorMessage& message) {
  buffer_append(storage.lines, owned, message);
  if (error_is_set(message)) return false;
  *owned = nullptr;
  LineInfo record{0, 0, flags, 0};
  buffer_append(storage.records, &record, message);
  return !error_is_set(message);
}

// Makes the quotation levels of `line` and the line before it explicit:
// where their quote prefixes differ, either cuts a vacant line back to the
// shared part or stores a new line holding just the shared part. `line`
// is still storage.current.
bool quote_step(ReaderStorage& storage, PreviousLine& previous, bool first_line,
                const CharSet* quote_chars, bool invis, ErrorMessage& message) {
  char* line = storage.current;
  auto byte = [line](long i) { return static_cast<unsigned char>(line[i]); };

  long run_end = 0;
  while (byte(run_end) != 0 && charset_contains(byte(run_end), quote_chars)) ++run_end;
  long rest = run_end;
  while (byte(rest) != 0 && quote_or_space(byte(rest), quote_chars)) ++rest;
  bool vacant = byte(rest) == 0;
  long prefix_end = run_end;
  while (prefix_end > 0 && line[prefix_end - 1] == ' ') --prefix_end;

  if (!first_line) {
    long shared = 0;
    while (shared < prefix_end && shared < previous.prefix_end &&
           line[shared] == previous.text[shared]) {
      ++shared;
    }
    if (shared != prefix_end || shared != previous.prefix_end) {
      bool insert = invis || (!previous.vacant && !vacant);
      if (insert) {
        storage.inserted = allocate_items<char>(static_cast<std::size_t>(shared) + 1);
        if (storage.inserted == nullptr) {
          error_out_of_memory(message);
          return false;
        }
        std::memcpy(storage.inserted, line, static_cast<std::size_t>(shared));
        storage.inserted[shared] = 0;
        if (!store_line(storage, &storage.inserted, invis ? LINE_INVISIBLE : 0, message)) {
          return false;
        }
      } else {
        // The previous line is already stored, so cutting its string in
        // place shortens the stored line.
        if (previous.vacant) previous.text[shared] = 0;
        if (vacant) {
          line[shared] = 0;
          prefix_end = shared;
        }
      }
    }
  }
  previous = PreviousLine{line, prefix_end, vacant};
  return true;
}

// Takes the collected bytes out as a new string in storage.current.
bool take_line(ReaderStorage& storage, ErrorMessage& message) {
  char zero = 0;
  buffer_append(storage.chars, &zero, message);
  if (error_is_set(message)) return false;
  storage.current = static_cast<char*>(buffer_to_array(storage.chars, message));
  return storage.current != nullptr;
}

bool append_char(ItemBuffer* chars, char c, ErrorMessage& message) {
  buffer_append_char(chars, c, message);
  return !error_is_set(message);
}

// Reads lines into the storage until the section ends; false after a
// failed allocation.
bool read_lines(InStream& in, ReaderStorage& storage, const CharSet* protective_chars,
                const CharSet* quote_chars, long Tab, bool invis, bool quote,
                ErrorMessage& message) {
  bool line_start = true;
  bool blank = true;
  bool first_line = true;
  PreviousLine previous;
  for (;;) {
    int c = in.get();
    if (c == kEndOfInput) break;
    if (c == '\n') {
      if (blank) {
        in.unget();
        return true;
      }
      if (!take_line(storage, message)) return false;
      if (quote && !quote_step(storage, previous, first_line, quote_chars, invis, message)) {
        return false;
      }
      if (!store_line(storage, &storage.current, 0, message)) return false;
      buffer_clear(storage.chars);
      line_start = true;
      blank = true;
      first_line = false;
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    if (line_start) {
      if (charset_contains(byte, protective_chars)) {
        in.unget();
        return true;
      }
      line_start = false;
    }
    if (byte == 0) continue;
    if (byte == '\t') {
      long collected = static_cast<long>(buffer_count(storage.chars));
      for (long n = Tab - collected % Tab; n > 0; --n) {
        if (!append_char(storage.chars, ' ', message)) return false;
      }
    } else if (byte_is_space(byte)) {
      if (!append_char(storage.chars, ' ', message)) return false;
    } else {
      if (!append_char(storage.chars, static_cast<char>(byte), message)) return false;
      blank = false;
    }
  }
  // A last line without its newline is kept, but never compared with the
  // line before it.
  if (!blank) {
    if (!take_line(storage, message)) return false;
    if (!store_line(storage, &storage.current, 0, message)) return false;
  }
  return true;
}

}  // namespace

char** read_section(InStream& in, LineInfo** infos, const CharSet* protective_chars,
                    const CharSet* quote_chars, long Tab, bool invis, bool quote,
                    ErrorMessage& message) {
  error_clear(message);
  *infos = nullptr;
  if (Tab < 1) Tab = 1;  // start-up refuses 0; keeps the tab arithmetic defined
  ReaderStorage storage;
  storage.chars = buffer_create(1, message);
  if (storage.chars != nullptr) storage.lines = buffer_create(sizeof(char*), message);
  if (storage.lines != nullptr) storage.records = buffer_create(sizeof(LineInfo), message);
  if (storage.records == nullptr ||
      !read_lines(in, storage, protective_chars, quote_chars, Tab, invis, quote, message)) {
    release_all(storage);
    return nullptr;
  }
  char* terminator = nullptr;
  buffer_append(storage.lines, &terminator, message);
  if (error_is_set(message)) {
    release_all(storage);
    return nullptr;
  }
  if (buffer_count(storage.records) > 0) {
    *infos = static_cast<LineInfo*>(buffer_to_array(storage.records, message));
    if (*infos == nullptr) {
      release_all(storage);
      return nullptr;
    }
  }
  auto** lines = static_cast<char**>(buffer_to_array(storage.lines, message));
  if (lines == nullptr) {
    release_all(storage);
    return nullptr;
  }
  buffer_destroy(storage.chars);
  buffer_destroy(storage.lines);
  buffer_destroy(storage.records);
  error_clear(message);
  return lines;
}

}  // namespace kox
