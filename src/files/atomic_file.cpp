#include "files/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kox::files {
namespace {

// The temporary file in the making, for the signal handler, which may use
// only what is safe in one: a fixed buffer and a flag.
char pending_path[4096];
volatile std::sig_atomic_t pending = 0;

extern "C" void remove_pending_and_die(int signal_number) {
  if (pending != 0) ::unlink(pending_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

bool write_all(int fd, const std::string& text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t done = ::write(fd, at, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += done;
    left -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

std::string temporary_name_pattern(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".kox-files-XXXXXX";
}

bool replace_file(const std::string& path, const std::string& text, const struct stat& like,
                  std::string& problem) {
  std::string temporary = temporary_name_pattern(path);
  if (temporary.size() >= sizeof pending_path) {
    problem = "the name is too long";
    return false;
  }
  // The signals that remove the file wait while it is made and named for
  // the handler: one arriving in between would leave it behind.
  sigset_t removing, before;
  sigemptyset(&removing);
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&removing, signal_number);
  ::sigprocmask(SIG_BLOCK, &removing, &before);
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  const int create_errno = errno;
  if (fd >= 0) {
    std::memcpy(pending_path, temporary.c_str(), temporary.size() + 1);
    pending = 1;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) {
    problem = std::string("cannot create a temporary file: ") + std::strerror(create_errno);
    return false;
  }
  // The owner first: changing it may clear the set-user-ID bits, which
  // fchmod then puts back. Only the superuser may give a file away, so a
  // refusal there is no failure: the file is then the caller's, as after
  // saving it in an editor.
  [[maybe_unused]] bool owned_alike = ::fchown(fd, like.st_uid, like.st_gid) == 0 ||
                                      ::fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0;
  bool written = write_all(fd, text) && ::fchmod(fd, like.st_mode & 07777) == 0 && ::fsync(fd) == 0;
  int saved_errno = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    saved_errno = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
    pending = 0;
    return true;
  }
  if (written) saved_errno = errno;
  ::unlink(temporary.c_str());
  pending = 0;
  problem = std::string("cannot write: ") + std::strerror(saved_errno);
  return false;
}

void remove_temporary_file_on_signals() {
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction action = {};
    action.sa_handler = remove_pending_and_die;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace kox::files
