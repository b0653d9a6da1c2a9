#include "driver/source_file.h"

#include <cstring>
#include <memory>
#include <utility>

#include "analysis/source_comments.h"
#include "analysis/source_language.h"
#include "driver/input_loop.h"
#include "support/byte_class.h"
#include "support/item_array.h"
#include "support/memory.h"

namespace kox {

namespace {

// The fewest columns a comment's text is re-flowed in.
constexpr long kNarrowest = 8;

bool append(ItemArray<char>& to, const char* p, std::size_t size, ErrorMessage& message) {
  const std::size_t held = to.size();
  if (!to.resize(held + size, message)) return false;
  if (size > 0) std::memcpy(to.begin() + held, p, size);
  return true;
}

// Everything the run keeps, reused by every piece.
struct SourceRun {
  Settings& settings;
  const long width;  // the width that start-up left
  ItemArray<char> text{};
  SourceScan scan{};
  ItemArray<char> shown{};   // a piece's text, as the pipeline reads it
  ItemArray<char> flowed{};  // what the pipeline makes of it
  std::unique_ptr<OutStream> scratch{};
  // The body characters for comments: those given, and letters and digits,
  // so that words that happen to start alike are never taken as a prefix
  // (the comment's own leader is set aside before).
  CharSetPtr body_chars{};
  CharSetPtr protective_chars{};  // none: a comment's text never begins its line
  TextRunPtr pipeline{};          // made under the pieces' settings

  const char* at(std::size_t offset) const { return text.begin() + offset; }
  const SourceLine& line(std::size_t k) const { return scan.lines[k]; }
};

// The settings of the runs over the pieces, put back when they end.
class PieceSettings {
 public:
  PieceSettings(Settings& s, CharSetPtr& body_chars, CharSetPtr& protective_chars)
      : s_(s), saved_(s), body_chars_(body_chars), protective_chars_(protective_chars) {
    std::swap(s.body_chars, body_chars_);
    // Protection asks how a line of the file begins; the text of a
    // comment begins after its leader ([# +log_file+ is ...]).
    std::swap(s.protective_chars, protective_chars_);
    // A box's border is set aside before; a character that ends two
    // lines of a comment in one column is no border.
    if (s.suffix < 0) s.suffix = 0;
    s.structure = true;
    s.keep_words = true;
    s.check = false;
    s.source = 0;
  }
  ~PieceSettings() {
    std::swap(s_.body_chars, body_chars_);
    std::swap(s_.protective_chars, protective_chars_);
    s_.suffix = saved_.suffix;
    s_.structure = saved_.structure;
    s_.keep_words = saved_.keep_words;
    s_.check = saved_.check;
    s_.source = saved_.source;
  }
  PieceSettings(const PieceSettings&) = delete;
  PieceSettings& operator=(const PieceSettings&) = delete;

 private:
  struct Saved {
    explicit Saved(const Settings& s)
        : suffix(s.suffix),
          structure(s.structure),
          keep_words(s.keep_words),
          check(s.check),
          source(s.source) {}
    long suffix;
    bool structure;
    bool keep_words;
    bool check;
    long source;
  };
  Settings& s_;
  Saved saved_;
  CharSetPtr& body_chars_;
  CharSetPtr& protective_chars_;
};

// The text of line k of a piece: after its leader (or head), before its
// closer and border, without white space at its end.
void piece_text(const SourceRun& run, const CommentPiece& piece, std::size_t k, const char*& begin,
                const char*& end) {
  const SourceLine& l = run.line(k);
  std::size_t stop = l.end;
  if (k + 1 == piece.end_line) stop -= piece.closer;
  if (piece.border != 0) {
    // The border ends the line, white space after it aside.
    while (stop > l.begin && byte_is_space(static_cast<unsigned char>(*run.at(stop - 1)))) --stop;
    stop -= piece.border;
  }
  std::size_t start =
      k == piece.first_line && piece.head != 0 ? l.begin + piece.head : l.begin + piece.leader;
  if (start > stop) start = stop;
  begin = run.at(start);
  end = run.at(stop);
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
}

// Writes one output line of a piece: its leader (or head), text, border
// and closer, and the line end.
void write_line(const SourceRun& run, const CommentPiece& piece, bool first, const char* text,
                std::size_t length, const char* closer, std::size_t closer_length, bool crlf,
                bool newline, OutStream& out) {
  const SourceLine& head_line = run.line(piece.first_line);
  const SourceLine& leader_line = run.line(piece.leader_line);
  const char* prefix =
      first && piece.head != 0 ? run.at(head_line.begin) : run.at(leader_line.begin);
  std::size_t prefix_length = first && piece.head != 0 ? piece.head : piece.leader;
  const long pad = first && piece.head != 0 ? 0 : piece.leader_pad;
  if (length == 0 && piece.border == 0 && closer_length == 0) {
    // An empty line: the leader without its trailing white space.
    while (prefix_length > 0 &&
           (prefix[prefix_length - 1] == ' ' || prefix[prefix_length - 1] == '\t')) {
      --prefix_length;
    }
    out.write(prefix, prefix_length);
  } else {
    out.write(prefix, prefix_length);
    out.fill(' ', static_cast<std::size_t>(pad));
    out.write(text, length);
    if (piece.border != 0) {
      const long used =
          source_columns(text, text + length, source_columns(prefix, prefix + prefix_length) + pad);
      out.fill(' ',
               static_cast<std::size_t>(used < piece.box_columns ? piece.box_columns - used : 1));
      out.write(run.at(piece.border_at), piece.border);
    }
    if (closer_length > 0) out.write(closer, closer_length);
  }
  if (!newline) return;
  if (crlf) out.put('\r');
  out.put('\n');
}

// Re-flows one piece into `out`; false after the message (out of memory).
bool write_piece(SourceRun& run, const CommentPiece& piece, OutStream& out, ErrorMessage& message) {
  const SourceLine& first = run.line(piece.first_line);
  const SourceLine& last = run.line(piece.end_line - 1);
  const SourceLine& leader_line = run.line(piece.leader_line);
  const long leader_columns =
      source_columns(run.at(leader_line.begin), run.at(leader_line.begin + piece.leader)) +
      piece.leader_pad;
  const long head_columns =
      piece.head != 0 ? source_columns(run.at(first.begin), run.at(first.begin + piece.head)) : 0;
  const long prefix_columns = leader_columns > head_columns ? leader_columns : head_columns;
  const long width =
      piece.border != 0 ? piece.box_columns - prefix_columns - 1 : run.width - prefix_columns;
  auto as_it_stands = [&] {
    out.write(run.at(first.begin), last.next - first.begin);
    return true;
  };
  // A box is as wide as its border makes it: one wider than the width
  // stays as it is, since no re-flowing inside it brings it within.
  if (width < kNarrowest ||
      (piece.border != 0 && piece.box_columns + static_cast<long>(piece.border) > run.width)) {
    return as_it_stands();
  }
  run.shown.clear();
  for (std::size_t k = piece.first_line; k < piece.end_line; ++k) {
    const char* begin;
    const char* end;
    piece_text(run, piece, k, begin, end);
    if (!append(run.shown, begin, static_cast<std::size_t>(end - begin), message) ||
        !append(run.shown, "\n", 1, message)) {
      return false;
    }
  }
  run.flowed.clear();
  OutStream& scratch = *run.scratch;
  outstream_open_collect(scratch, &run.flowed);
  InStream in;
  instream_open_memory(in, run.shown.begin(), run.shown.size());
  ErrorMessage refusal;
  const bool flowed = process_text(*run.pipeline, width, in, scratch, refusal);
  scratch.flush();
  if (scratch.write_failed || error_is_out_of_memory(refusal)) {
    error_out_of_memory(message);
    return false;
  }
  if (!flowed) return as_it_stands();
  // Put back what was set aside.
  const bool crlf = first.next - first.end == 2;
  const bool newline_at_end = last.next > last.end;
  const char* closer = run.at(last.end - piece.closer);
  const char* p = run.flowed.begin();
  const char* const end = run.flowed.end();
  bool first_line = true;
  while (p < end) {
    const char* stop = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (stop == nullptr) stop = end;
    const char* next = stop < end ? stop + 1 : end;
    const char* text_end = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
    const bool final = next == end;
    if (final && piece.closer != 0) {
      // The closer ends the last line; where the line would then be too
      // wide, its last word goes down to a line of its own with it.
      const char* prefix = run.at(first_line && piece.head != 0 ? first.begin : leader_line.begin);
      const std::size_t prefix_length = first_line && piece.head != 0 ? piece.head : piece.leader;
      const long used = source_columns(
          closer, closer + piece.closer,
          source_columns(p, text_end,
                         source_columns(prefix, prefix + prefix_length) +
                             (first_line && piece.head != 0 ? 0 : piece.leader_pad)));
      const char* space = text_end;
      while (space > p && space[-1] != ' ') --space;
      if (used > run.width && space > p) {
        const char* kept_end = space;
        while (kept_end > p && kept_end[-1] == ' ') --kept_end;
        write_line(run, piece, first_line, p, static_cast<std::size_t>(kept_end - p), nullptr, 0,
                   crlf, true, out);
        write_line(run, piece, false, space, static_cast<std::size_t>(text_end - space), closer,
                   piece.closer, crlf, newline_at_end, out);
        break;
      }
      write_line(run, piece, first_line, p, static_cast<std::size_t>(text_end - p), closer,
                 piece.closer, crlf, newline_at_end, out);
      break;
    }
    write_line(run, piece, first_line, p, static_cast<std::size_t>(text_end - p), nullptr, 0, crlf,
               !final || newline_at_end, out);
    first_line = false;
    p = next;
  }
  return true;
}

}  // namespace

bool process_source(Settings& settings, InStream& in, OutStream& out, ErrorMessage& message) {
  SourceRun run{.settings = settings, .width = settings.width};
  while (in.load()) {
    if (!append(run.text, reinterpret_cast<const char*>(in.pos),
                static_cast<std::size_t>(in.end - in.pos), message)) {
      return false;
    }
    in.pos = in.end;
  }
  if (in.read_failed) return true;  // the caller reports it
  auto language = static_cast<SourceLanguage>(settings.source);
  if (language == SourceLanguage::kDetect) {
    language = detect_source_language(run.text.begin(), run.text.size());
  }
  if (!scan_source(run.text.begin(), run.text.size(), language, run.scan, message)) return false;
  if (!run.scan.pieces.empty()) {
    run.scratch = make_owned<OutStream>();
    if (run.scratch == nullptr) {
      error_out_of_memory(message);
      return false;
    }
    CharSetPtr words = charset_parse("_A_a_0", message);
    if (words == nullptr) return false;
    run.body_chars = charset_union(*settings.body_chars, *words, message);
    if (run.body_chars == nullptr) return false;
    run.protective_chars = charset_parse("", message);
    if (run.protective_chars == nullptr) return false;
  }
  std::size_t done = 0;  // offset of the first byte not written yet
  if (!run.scan.pieces.empty()) {
    PieceSettings piece_settings(settings, run.body_chars, run.protective_chars);
    run.pipeline = make_text_run(settings, message);
    if (run.pipeline == nullptr) return false;
    for (const CommentPiece& piece : run.scan.pieces) {
      const std::size_t start = run.line(piece.first_line).begin;
      if (start > done) out.write(run.at(done), start - done);
      if (!write_piece(run, piece, out, message)) return false;
      done = run.line(piece.end_line - 1).next;
      if (out.write_failed) return true;  // the caller reports it
    }
  }
  // An empty input has no bytes to point at.
  if (run.text.size() > done) out.write(run.at(done), run.text.size() - done);
  return true;
}

}  // namespace kox
