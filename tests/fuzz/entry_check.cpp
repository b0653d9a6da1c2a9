#include "fuzz/entry_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "driver/entry.h"
#include "driver/help_text.h"
#include "fuzz/fuzz_input.h"
#include "testing/alloc_hook.h"

namespace kox::fuzz {

namespace {

// Line breaking can still cost, for a paragraph of many short words at a
// great width, up to its words times the words that one line holds (64 KB
// of one-letter words at w9999: half a second in a release build), and
// `f` repeats part of that for every width it cannot rule out (the same
// text under `f w1000`: sixteen seconds). Output that the rules make slow
// from little input is not a fault, so runs whose estimate (below) passes
// this budget are left out. The budget is about two seconds of this
// instrumented build; prose, with its short paragraphs, runs in a
// fraction of that.
constexpr double kLineBreakingBudget = 2e7;
constexpr std::size_t kPage = 4096;
// Reports are short; room reserved for them up front keeps the failing
// allocation away from the string that collects standard error.
constexpr std::size_t kReportRoom = 1 << 14;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  bool out_failed = false;
  bool read_failed = false;
  bool hit = false;  // the failing allocation was reached
  bool leaked = false;
};

// A file that takes `room` bytes and then refuses to grow, as a full disk.
// The room is whole pages: the system then takes a write up to the last
// byte that fits before it refuses, as a disk does.
class FullDisk {
 public:
  explicit FullDisk(std::size_t room) : fd_(::memfd_create("kox-out", MFD_ALLOW_SEALING)) {
    if (fd_ >= 0 && (::ftruncate(fd_, static_cast<off_t>(room)) != 0 ||
                     ::fcntl(fd_, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FullDisk() {
    if (fd_ >= 0) ::close(fd_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  int fd() const { return fd_; }
  // What was written.
  std::string written() const {
    off_t size = ::lseek(fd_, 0, SEEK_CUR);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (!text.empty() && ::pread(fd_, text.data(), text.size(), 0) != size) text = "(unreadable)";
    return text;
  }

 private:
  int fd_;
};

Outcome run_once(const FuzzRun& run, MemoryDelivery delivery, std::size_t room, long fail_at) {
  static OutStream out;
  static OutStream err;
  Outcome outcome;
  FullDisk disk(room);
  if (disk.fd() < 0) return outcome;
  const std::vector<const char*> argv = run.argv();
  const Environment env = run.environment();
  InStream in;
  instream_open_memory(in, run.text.data(), run.text.size(), delivery);
  outstream_open_fd(out, disk.fd());
  outcome.err.reserve(kReportRoom);
  outstream_open_string(err, &outcome.err);

  const long before = testing::live_allocations();
  testing::fail_allocation_at(fail_at);
  outcome.status = kox_main(argv.data(), env, in, out, err);
  outcome.hit = testing::allocation_failure_hit();
  testing::fail_allocation_at(0);
  outcome.leaked = testing::live_allocations() != before;

  outcome.out = disk.written();
  outcome.out_failed = out.write_failed;
  outcome.read_failed = in.read_failed;
  return outcome;
}

bool is_blank_byte(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == 0;
}

// The line-breaking cost of the text at `width`: for each run of lines
// between blank ones, its words times the words that fit on a line, by
// the text's average word length. Example: 6 words of 4 letters in one
// run, width 12: 12 / (4 + 1) + 1 = 3 a line, cost 6 * 3 = 18.
double line_breaking_cost(const std::string& text, long width) {
  double words_in_all = 0;
  double letters = 0;
  std::vector<double> runs{0};  // words in each run of non-blank lines
  bool line_blank = true;
  bool in_word = false;
  for (unsigned char c : text) {
    if (c == '\n') {
      if (line_blank && runs.back() > 0) runs.push_back(0);
      line_blank = true;
      in_word = false;
      continue;
    }
    if (is_blank_byte(c)) {
      in_word = false;
      continue;
    }
    line_blank = false;
    ++letters;
    if (!in_word) {
      ++runs.back();
      ++words_in_all;
    }
    in_word = true;
  }
  if (words_in_all == 0) return 0;
  double per_line = static_cast<double>(width) / (letters / words_in_all + 1) + 1;
  double cost = 0;
  for (double words : runs) cost += words * std::min(words, per_line);
  return cost;
}

// Whether the run would break lines beyond the budget.
bool slow_line_breaking(const FuzzRun& run) {
  const std::vector<const char*> argv = run.argv();
  StartupState state;
  ErrorMessage message;
  if (!start_up(argv.data(), run.environment(), state, message) || state.asks_to_stop()) {
    return false;
  }
  const Settings& s = state.settings;
  double widths_tried = s.fit ? static_cast<double>(s.width) : 1;
  return line_breaking_cost(run.text, s.width) * widths_tried > kLineBreakingBudget;
}

MemoryDelivery delivery_of(unsigned char byte) {
  std::size_t piece = static_cast<std::size_t>((byte & 15) + 1) << (4 * ((byte >> 5) & 3));
  return MemoryDelivery{.piece = piece, .fails_at_end = (byte & 16) != 0};
}

std::size_t room_of(unsigned char byte) {
  return (byte == 0 ? 256 : byte) * kPage;
}

std::string check_reference(const Outcome& a) {
  if (a.status < 0) return "no output file";
  if (a.leaked) return "the reference run leaked";
  if (a.status != 0 && a.status != 1) return "the reference run's status is not 0 or 1";
  if (a.out_failed && (a.status != 1 || !a.err.starts_with("kox error:\n"))) {
    return "a failed write without its report on standard error";
  }
  return "";
}

// The length of the start of `report` that ends `text` after a prefix of
// `reference`; 0 when there is none. Example: text [ab kox er], reference
// [ab cd], report [kox error:...]: 6, leaving [ab ], a prefix.
std::size_t begun_report(std::string_view text, std::string_view reference,
                         std::string_view report) {
  for (std::size_t k = std::min(text.size(), report.size()); k > 0; --k) {
    if (text.ends_with(report.substr(0, k)) &&
        reference.starts_with(text.substr(0, text.size() - k))) {
      return k;
    }
  }
  return 0;
}

// The second run met a fault: its report must be one that fault explains,
// on standard error or at the end of standard output, and the text before
// it a prefix of the reference output.
std::string check_faulty(const Outcome& b, const Outcome& a) {
  if (b.status != 1) return "a fault with status " + std::to_string(b.status);
  std::vector<std::string> reports;
  if (b.hit) {
    reports.push_back("kox error:\nOut of memory.\n");
    reports.push_back(reports.back() + kHelpText);  // while the environment's sets were built
  }
  if (b.read_failed) reports.push_back("kox error:\nCannot read standard input.\n");
  if (b.out_failed) reports.push_back("kox error:\nCannot write standard output.\n");
  std::string_view text = b.out;
  if (!b.err.empty()) {
    if (std::find(reports.begin(), reports.end(), b.err) == reports.end()) {
      return "standard error got \"" + b.err + "\"";
    }
    // A report begun on standard output when the disk filled is repeated
    // on standard error; what of it fitted stays at the end of the text.
    if (b.out_failed) text.remove_suffix(begun_report(text, a.out, b.err));
  } else {
    if (b.out_failed) return "the report was lost with standard output";
    auto ends_text = [&](const std::string& report) { return text.ends_with(report); };
    auto report = std::find_if(reports.begin(), reports.end(), ends_text);
    if (report == reports.end()) return "no report of the fault at the end of standard output";
    text.remove_suffix(report->size());
  }
  if (!std::string_view(a.out).starts_with(text)) {
    std::size_t at = 0;
    while (at < text.size() && at < a.out.size() && text[at] == a.out[at]) ++at;
    return "the output before the report leaves the reference output at byte " +
           std::to_string(at) + " of " + std::to_string(text.size());
  }
  return "";
}

}  // namespace

std::string check_entry(const std::uint8_t* data, std::size_t size) {
  const FuzzRun run = decode_run(data, size);
  if (slow_line_breaking(run)) return "";
  const std::size_t room = room_of(run.control[3]);
  const Outcome a = run_once(run, MemoryDelivery{}, room, 0);
  std::string fault = check_reference(a);
  if (!fault.empty()) return fault;

  const Outcome b =
      run_once(run, delivery_of(run.control[2]), room, failing_allocation(run.control[1]));
  if (b.leaked) return "leak in the run with faults";
  if (!b.hit && !b.read_failed) {
    if (b.status != a.status || b.out != a.out || b.err != a.err || b.out_failed != a.out_failed) {
      return "reading in pieces changed the run";
    }
    return "";
  }
  return check_faulty(b, a);
}

}  // namespace kox::fuzz
