#include "fuzz/char_set_check.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_input.h"
#include "fuzz/set_model.h"
#include "support/char_set.h"
#include "testing/alloc_hook.h"

namespace kox::fuzz {

namespace {

constexpr int kSlots = 4;

// A set and what the model says it holds; both absent when making it failed.
struct Slot {
  CharSetPtr set;
  Members model;
};

// The first byte at which `set` and `model` disagree, or -1. Allocates
// nothing, so it can run while a failing allocation is armed.
int first_difference(const CharSet& set, const Members& model) {
  for (int c = 0; c < 256; ++c) {
    if (charset_contains(static_cast<unsigned char>(c), set) != model.test(c)) return c;
  }
  return -1;
}

// A set's lists and classes, taken in one pass over the lists: enough to
// tell that an operation left a set alone, or exchanged two, without the
// 256 membership tests that would cost as much again for every byte of a
// long parsed list.
struct Contents {
  const char* included;
  const char* excluded;
  unsigned char classes;
  std::uint64_t hash;
  bool operator==(const Contents&) const = default;
};

Contents contents_of(const CharSet& set) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const char* list : {set.included.get(), set.excluded.get()}) {
    for (const char* p = list; p != nullptr && *p != 0; ++p) {
      hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211u;
    }
    hash = (hash ^ 256) * 1099511628211u;
  }
  return Contents{set.included.get(), set.excluded.get(), set.classes, hash};
}

// Whether the message is exactly `head` + `body` + `tail`, without allocating.
bool message_is(const ErrorMessage& message, std::string_view head, std::string_view body,
                std::string_view tail) {
  std::string_view text(message.text, strnlen(message.text, kErrorMessageSize));
  return text.size() == head.size() + body.size() + tail.size() && text.starts_with(head) &&
         text.substr(head.size(), body.size()) == body && text.ends_with(tail);
}

bool is_out_of_memory(const ErrorMessage& message) {
  return message_is(message, "Out of memory.\n", "", "");
}

// The checks run with the failing allocation armed, so a fault is noted
// as a fixed text and a number, and described only after disarming.
struct Fault {
  const char* what = nullptr;
  long step = -1;  // -1 to -4: parsing set 1 to 4; else the operation's position
  int byte = -1;   // the byte in disagreement, or -1
};

class Checker {
 public:
  // True when a failing allocation was hit since the last call.
  bool failed_now() {
    bool hit = testing::allocation_failure_hit();
    bool now = hit && !hit_seen_;
    hit_seen_ = hit;
    return now;
  }

  // Whether an operation failed. A failure must come from the failing
  // allocation and say "Out of memory."; a success must not have met it.
  bool failed(bool ok, const ErrorMessage& message, long step) {
    bool now = failed_now();
    if (ok && now) note("succeeded although an allocation failed", step);
    if (!ok && !now) note("failed without a failing allocation", step);
    if (!ok && now && !is_out_of_memory(message)) note("failed without \"Out of memory.\"", step);
    return !ok;
  }

  bool agrees(const CharSet& set, const Members& model, const char* what, long step) {
    int byte = first_difference(set, model);
    if (byte < 0) return true;
    note(what, step, byte);
    return false;
  }

  void note(const char* what, long step, int byte = -1) {
    if (fault_.what == nullptr) fault_ = Fault{what, step, byte};
  }
  bool faulty() const { return fault_.what != nullptr; }
  const Fault& fault() const { return fault_; }

 private:
  bool hit_seen_ = false;
  Fault fault_;
};

void parse_slot(const std::string& text, int index, Slot& slot, Checker& checker) {
  ErrorMessage message;
  CharSetPtr set = charset_parse(text.c_str(), message);
  std::optional<Members> expected = model_parse(text);
  long step = -1 - index;
  if (checker.failed_now()) {
    if (set != nullptr) checker.note("parsed although an allocation failed", step);
    if (set == nullptr && !is_out_of_memory(message)) {
      checker.note("a failed parse without \"Out of memory.\"", step);
    }
    return;
  }
  if (set == nullptr) {
    if (expected) checker.note("refused a good set string", step);
    constexpr std::size_t kQuoted = 141;
    std::string_view quoted = std::string_view(text).substr(0, kQuoted);
    if (!message_is(message, "Bad charset syntax: ", quoted, "\n")) {
      checker.note("a bad set string without its message", step);
    }
    return;
  }
  if (!expected) return checker.note("parsed a bad set string", step);
  if (!checker.agrees(*set, *expected, "parsed set disagrees", step)) return;
  slot = Slot{std::move(set), *expected};
}

// A new set from a and b: union or difference, in the order given. Both
// inputs must stay as they were.
void combine_into(Slot& target, const Slot& a, const Slot& b, bool is_union, long step,
                  Checker& checker) {
  const Contents a_before = contents_of(*a.set);
  const Contents b_before = contents_of(*b.set);
  ErrorMessage message;
  CharSetPtr result = is_union ? charset_union(*a.set, *b.set, message)
                               : charset_difference(*a.set, *b.set, message);
  if (contents_of(*a.set) != a_before || contents_of(*b.set) != b_before) {
    return checker.note("changed an input", step);
  }
  if (checker.failed(result != nullptr, message, step)) return;
  Members expected = is_union ? (a.model | b.model) : (a.model & ~b.model);
  if (!checker.agrees(*result, expected, is_union ? "union disagrees" : "difference disagrees",
                      step)) {
    return;
  }
  target = Slot{std::move(result), expected};
}

// Augments or diminishes a by b in place; a failure leaves a as it was.
void change_in_place(Slot& a, const Slot& b, bool augment, long step, Checker& checker) {
  const Contents before = contents_of(*a.set);
  ErrorMessage message;
  bool ok = augment ? charset_augment(*a.set, *b.set, message)
                    : charset_diminish(*a.set, *b.set, message);
  if (checker.failed(ok, message, step)) {
    if (contents_of(*a.set) != before) checker.note("a failed change changed the set", step);
    return;
  }
  a.model = augment ? (a.model | b.model) : (a.model & ~b.model);
  checker.agrees(*a.set, a.model, augment ? "augment disagrees" : "diminish disagrees", step);
}

// Exchanges the contents of a and b (the same set when a is b).
void swap(Slot& a, Slot& b, long step, Checker& checker) {
  const Contents a_before = contents_of(*a.set);
  const Contents b_before = contents_of(*b.set);
  charset_swap(*a.set, *b.set);
  std::swap(a.model, b.model);
  if (contents_of(*a.set) != b_before || contents_of(*b.set) != a_before) {
    checker.note("swap did not exchange the sets", step);
  }
}

void apply(unsigned char op, Slot* slots, long step, Checker& checker) {
  Slot& a = slots[(op >> 3) & 3];
  Slot& b = slots[(op >> 5) & 3];
  if (a.set == nullptr || b.set == nullptr) return;
  switch (op & 7) {
    case 0:
      return combine_into(a, a, b, true, step, checker);
    case 1:
      return combine_into(a, a, b, false, step, checker);
    case 2:
      return change_in_place(a, b, true, step, checker);
    case 3:
      return change_in_place(a, b, false, step, checker);
    case 4:
      return swap(a, b, step, checker);
    case 5:
      return combine_into(a, b, a, true, step, checker);
    case 6:
      return combine_into(a, b, a, false, step, checker);
    default:
      return change_in_place(b, a, true, step, checker);
  }
}

}  // namespace

std::string check_char_sets(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return "";
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string texts[kSlots];
  for (std::string& text : texts) {
    std::size_t stop = rest.find('\0');
    text = std::string(rest.substr(0, stop));
    rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop + 1);
  }
  const long before = testing::live_allocations();
  Checker checker;
  {
    Slot slots[kSlots];
    testing::fail_allocation_at(failing_allocation(data[0]));
    for (int i = 0; i < kSlots && !checker.faulty(); ++i)
      parse_slot(texts[i], i, slots[i], checker);
    for (std::size_t i = 0; i < rest.size() && !checker.faulty(); ++i) {
      apply(static_cast<unsigned char>(rest[i]), slots, static_cast<long>(i), checker);
    }
    for (const Slot& slot : slots) {
      if (slot.set != nullptr) {
        checker.agrees(*slot.set, slot.model, "a set at the end disagrees",
                       static_cast<long>(rest.size()));
      }
    }
    testing::fail_allocation_at(0);
  }
  if (checker.faulty()) {
    const Fault& fault = checker.fault();
    std::string where = fault.step < 0 ? "parsing set " + std::to_string(-fault.step)
                                       : "operation " + std::to_string(fault.step + 1);
    std::string byte = fault.byte < 0 ? "" : " at byte " + std::to_string(fault.byte);
    return std::string(fault.what) + byte + ", " + where;
  }
  if (testing::live_allocations() != before) return "sets leaked";
  return "";
}

}  // namespace kox::fuzz
