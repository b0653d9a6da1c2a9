#include "analysis/section_reader.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "support/byte_class.h"
#include "support/item_buffer.h"
#include "support/line_array.h"
#include "support/memory.h"

namespace kox {

namespace {

// Everything the reader owns while a section is being read; whatever it
// still holds is released with it, line strings already stored included.
struct ReaderStorage {
  ItemBufferPtr chars;     // bytes of the line being read
  LineArrayBuilder lines;  // the lines stored so far
  ItemBufferPtr records;   // one LineInfo per stored line
};

// The line before the current one, as the quote step needs it.
struct PreviousLine {
  char* text = nullptr;
  long prefix_end = 0;  // end of its quote prefix
  bool vacant = false;
};

bool quote_or_space(unsigned char c, const CharTable& quote_chars) {
  return c == ' ' || quote_chars.contains(c);
}

// Hands the line to the line builder and adds its record.
bool store_line(ReaderStorage& storage, Owned<char[]> line, unsigned char flags,
                ErrorMessage& message) {
  if (!storage.lines.add(std::move(line), message)) return false;
  LineInfo record{0, 0, flags, 0};
  return buffer_append(*storage.records, &record, message);
}

// Makes the quotation levels of `line` and the line before it explicit:
// where their quote prefixes differ, either cuts a vacant line back to the
// shared part or stores a new line holding just the shared part. `line`
// is not stored yet.
bool quote_step(ReaderStorage& storage, PreviousLine& previous, char* line, bool first_line,
                const ReadOptions& options, ErrorMessage& message) {
  auto byte = [line](long i) { return static_cast<unsigned char>(line[i]); };

  long run_end = 0;
  while (byte(run_end) != 0 && options.quote_chars.contains(byte(run_end))) ++run_end;
  long rest = run_end;
  while (byte(rest) != 0 && quote_or_space(byte(rest), options.quote_chars)) ++rest;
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
      bool insert = options.invis || (!previous.vacant && !vacant);
      if (insert) {
        Owned<char[]> inserted = allocate_array<char>(static_cast<std::size_t>(shared) + 1);
        if (inserted == nullptr) {
          error_out_of_memory(message);
          return false;
        }
        std::memcpy(inserted.get(), line, static_cast<std::size_t>(shared));
        inserted[shared] = 0;
        if (!store_line(storage, std::move(inserted), options.invis ? LINE_INVISIBLE : 0,
                        message)) {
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

// Takes the collected bytes out as a new string.
Owned<char[]> take_line(ReaderStorage& storage, ErrorMessage& message) {
  char zero = 0;
  if (!buffer_append(*storage.chars, &zero, message)) return nullptr;
  return buffer_to_array<char>(*storage.chars, message);
}

// Reads lines into the storage until the section ends; false after a
// failed allocation.
bool read_lines(InStream& in, const ReadOptions& options, ReaderStorage& storage,
                ErrorMessage& message) {
  const long Tab = options.Tab < 1 ? 1 : options.Tab;  // start-up refuses 0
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
      Owned<char[]> line = take_line(storage, message);
      if (line == nullptr) return false;
      if (options.quote &&
          !quote_step(storage, previous, line.get(), first_line, options, message)) {
        return false;
      }
      if (!store_line(storage, std::move(line), 0, message)) return false;
      buffer_clear(*storage.chars);
      line_start = true;
      blank = true;
      first_line = false;
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    if (line_start) {
      if (options.protective_chars.contains(byte)) {
        in.unget();
        return true;
      }
      line_start = false;
    }
    if (byte == 0) continue;
    if (byte == '\t') {
      long collected = static_cast<long>(buffer_count(*storage.chars));
      for (long n = Tab - collected % Tab; n > 0; --n) {
        if (!buffer_append_char(*storage.chars, ' ', message)) return false;
      }
    } else if (byte_is_space(byte)) {
      if (!buffer_append_char(*storage.chars, ' ', message)) return false;
    } else {
      if (!buffer_append_char(*storage.chars, static_cast<char>(byte), message)) return false;
      blank = false;
    }
  }
  // A last line without its newline is kept, but never compared with the
  // line before it.
  if (!blank) {
    Owned<char[]> line = take_line(storage, message);
    if (line == nullptr || !store_line(storage, std::move(line), 0, message)) return false;
  }
  return true;
}

}  // namespace

std::optional<Section> read_section(InStream& in, const ReadOptions& options,
                                    ErrorMessage& message) {
  ReaderStorage storage;
  storage.chars = buffer_create(1, message);
  if (storage.chars == nullptr || !storage.lines.start(message)) return std::nullopt;
  storage.records = buffer_create(sizeof(LineInfo), message);
  if (storage.records == nullptr || !read_lines(in, options, storage, message)) {
    return std::nullopt;
  }
  Section section;
  if (buffer_count(*storage.records) > 0) {
    section.infos = buffer_to_array<LineInfo>(*storage.records, message);
    if (section.infos == nullptr) return std::nullopt;
  }
  section.lines = storage.lines.finish(message);
  if (!section.lines) return std::nullopt;
  return section;
}

}  // namespace kox
