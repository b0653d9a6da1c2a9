/*
 * Decodes a fuzzer byte string into a FuzzRun of control bytes, four optional environment values,
 * an argument list and a text, and maps one control byte to a failing-allocation number. A decoded
 * run then supplies the argv array and an Environment whose lookup reads the run's own values by
 * name. Both hold pointers into the run's strings, so the run must outlive them.
 */
#include "fuzz/fuzz_input.h"

#include <cstring>

namespace kox::fuzz {

namespace {

constexpr const char* kVariables[4] = {"KOXINIT", "KOXBODY", "KOXPROTECT", "KOXQUOTE"};

const char* lookup(const char* name, const void* context) {
  const FuzzRun& run = *static_cast<const FuzzRun*>(context);
  for (int i = 0; i < 4; ++i) {
    if (std::strcmp(name, kVariables[i]) == 0) {
      // An unset variable reads as null, which differs from a set but empty value.
      return run.env[i] ? run.env[i]->c_str() : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<const char*> FuzzRun::argv() const {
  std::vector<const char*> argv{"kox"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return argv;
}

Environment FuzzRun::environment() const {
  return Environment{lookup, this};
}

FuzzRun decode_run(const std::uint8_t* data, std::size_t size) {
  FuzzRun run;
  std::size_t at = 0;
  // With fewer than four bytes the rest of control stays zero and `at` equals size, so every field
  // is empty.
  for (; at < kControlBytes && at < size; ++at) run.control[at] = data[at];
  std::string bytes(reinterpret_cast<const char*>(data) + at, size - at);
  std::size_t start = 0;
  // The next field, up to a NUL byte or the end; "" once the bytes are used up.
  auto field = [&] {
    std::size_t stop = bytes.find('\0', start);
    if (stop == std::string::npos) stop = bytes.size();
    std::string value = start < bytes.size() ? bytes.substr(start, stop - start) : "";
    // `start` may pass the end; the guard above then yields "" for every later field.
    start = stop + 1;
    return value;
  };
  for (int i = 0; i < 4; ++i) {
    std::string value = field();
    // The field is read even when its bit is clear, so the later fields keep their places.
    if (run.control[0] & (1 << i)) run.env[i] = value;
  }
  std::string args = field();
  // Allowing begin to equal the size keeps a trailing empty argument: "j\n" gives "j" and "".
  for (std::size_t begin = 0; !args.empty() && begin <= args.size();) {
    std::size_t stop = args.find('\n', begin);
    if (stop == std::string::npos) stop = args.size();
    run.args.push_back(args.substr(begin, stop - begin));
    begin = stop + 1;
  }
  if (start < bytes.size()) run.text = bytes.substr(start);
  return run;
}

long failing_allocation(unsigned char byte) {
  if (byte <= 128) return byte;
  long step = byte - 128;
  // Example: 200 is step 72, giving 128 + 4 * 5184 = 20864.
  return 128 + 4 * step * step;
}

}  // namespace kox::fuzz
