/*
 * Implements the slow paths of InStream and OutStream: refilling from a descriptor or a memory
 * source, looking ahead, and flushing to a descriptor, string, item array or comparison. load
 * hands out the next batch of input in [pos, end), and each new byte goes to the comparison once,
 * as it first enters that range. reach_end makes the end final and reports it to the comparison.
 * OutStream's inline put, write and fill fall back on place_through when the buffer lacks room,
 * flushing between pieces.
 */
#include "support/streams.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kox {

namespace {

// A descriptor left non-blocking by another process sharing it reports
// EAGAIN when it is not ready; wait until it is instead of failing. False
// when the wait itself fails.
bool wait_until_ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    // A timeout of -1 blocks until the descriptor is ready; an interrupted wait is retried.
    int ready = ::poll(&entry, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool is_would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

bool InStream::load() {
  if (pos < end) return true;
  if (at_end) return false;
  if (fd < 0) {
    if (rest == rest_end) {
      reach_end(fails_at_end);
      return false;
    }
    std::size_t left = static_cast<std::size_t>(rest_end - rest);
    pos = rest;
    // E.g. with 10 bytes left and piece 4, refills hand out 4, 4, then 2 bytes; piece 0 hands out
    // all 10 at once.
    end = rest + (piece == 0 || piece > left ? left : piece);
    rest = end;
    compare(pos, static_cast<std::size_t>(end - pos));
    return true;
  }
  for (;;) {
    ssize_t got = ::read(fd, storage.get(), kCapacity);
    if (got > 0) {
      pos = storage.get();
      end = storage.get() + got;
      compare(pos, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // When the wait itself fails, the would-block error falls through to reach_end as a failed
    // read.
    if (got < 0 && is_would_block(errno) && wait_until_ready(fd, POLLIN)) continue;
    // A read of 0 bytes is the end of the file, not a failure.
    reach_end(got < 0);
    return false;
  }
}

void InStream::ensure(std::size_t count) {
  auto held = [this] { return static_cast<std::size_t>(end - pos); };
  // load runs only when no bytes are held, so at the end of input nothing more can be looked
  // ahead.
  if (held() >= count || !load()) return;
  if (fd < 0) {
    // A memory source is one block: its next piece follows in place.
    const std::size_t more = std::min(count - held(), static_cast<std::size_t>(rest_end - rest));
    compare(end, more);
    end += more;
    rest = end;
    return;
  }
  while (held() < count && !at_end) {
    const std::size_t kept = held();
    // The regions may overlap, hence memmove; the bytes before pos are dropped here.
    std::memmove(storage.get(), pos, kept);
    pos = storage.get();
    end = pos + kept;
    const ssize_t got = ::read(fd, storage.get() + kept, kCapacity - kept);
    if (got > 0) {
      compare(end, static_cast<std::size_t>(got));
      end += got;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && is_would_block(errno) && wait_until_ready(fd, POLLIN)) continue;
    // At the end the loop stops with fewer than `count` bytes held.
    reach_end(got < 0);
  }
}

void InStream::reach_end(bool failed) {
  at_end = true;
  if (failed) read_failed = true;
  if (comparison != nullptr) comparison->end_input();
}

bool instream_open_fd(InStream& in, int fd) {
  in = InStream{};
  in.storage = allocate_array<unsigned char>(InStream::kCapacity);
  if (in.storage == nullptr) return false;
  in.fd = fd;
  in.pos = in.end = in.storage.get();
  return true;
}

void instream_open_memory(InStream& in, const char* data, std::size_t size,
                          MemoryDelivery delivery) {
  in = InStream{};
  in.rest = reinterpret_cast<const unsigned char*>(data);
  in.rest_end = in.rest + size;
  in.pos = in.end = in.rest;
  in.piece = delivery.piece;
  in.fails_at_end = delivery.fails_at_end;
}

template <class Put>
void OutStream::place_through(std::size_t size, Put put) {
  while (size > 0) {
    if (length == kCapacity) flush();
    std::size_t room = kCapacity - length;
    // E.g. length 65530 and size 10: 6 bytes fill the buffer, a flush follows, then the last 4
    // bytes are placed.
    std::size_t chunk = size < room ? size : room;
    put(buffer + length, chunk);
    length += chunk;
    size -= chunk;
  }
}

void OutStream::write_through(const char* text, std::size_t size) {
  place_through(size, [&text](unsigned char* to, std::size_t n) {
    std::memcpy(to, text, n);
    text += n;
  });
}

void OutStream::fill_through(char c, std::size_t count) {
  place_through(count, [c](unsigned char* to, std::size_t n) { std::memset(to, c, n); });
}

void OutStream::write(const char* text) {
  write(text, std::strlen(text));
}

void OutStream::flush() {
  const unsigned char* data = buffer;
  std::size_t left = length;
  // length is cleared first, so the bytes handed on below are never flushed again, whatever the
  // outcome.
  length = 0;
  if (comparison != nullptr) {
    // A comparison takes every byte in place of the descriptor and the sink.
    comparison->take_output(data, left);
    return;
  }
  if (fd < 0) {
    if (collect != nullptr) {
      // An empty array may hold no storage at all: nothing to copy.
      if (left == 0) return;
      ErrorMessage ignored;
      const std::size_t held = collect->size();
      // When the array cannot grow, this batch is dropped and the stream marked failed, with no
      // exception.
      if (!collect->resize(held + left, ignored)) {
        write_failed = true;
        return;
      }
      std::memcpy(collect->begin() + held, data, left);
    } else if (sink != nullptr) {
      sink->append(reinterpret_cast<const char*>(data), left);
    }
    return;
  }
  // Once write_failed is set, later flushes write nothing to the descriptor; a partial write
  // advances data and writes the rest.
  while (left > 0 && !write_failed) {
    ssize_t done = ::write(fd, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && is_would_block(errno) && wait_until_ready(fd, POLLOUT)) continue;
    // A write of 0 bytes counts as a failure, so the loop cannot spin without progress.
    if (done <= 0) {
      write_failed = true;
      break;
    }
    data += done;
    left -= static_cast<std::size_t>(done);
  }
}

void outstream_open_fd(OutStream& out, int fd) {
  out.length = 0;
  out.fd = fd;
  out.sink = nullptr;
  out.collect = nullptr;
  out.comparison = nullptr;
  out.write_failed = false;
}

void outstream_open_string(OutStream& out, std::string* sink) {
  out.length = 0;
  out.fd = -1;
  out.sink = sink;
  out.collect = nullptr;
  out.comparison = nullptr;
  out.write_failed = false;
}

void outstream_open_collect(OutStream& out, ItemArray<char>* collect) {
  // Resets every field, then sets collect, which flush checks before the sink.
  outstream_open_string(out, nullptr);
  out.collect = collect;
}

}  // namespace kox
