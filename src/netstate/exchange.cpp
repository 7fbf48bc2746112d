#include "netstate/exchange.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

namespace {

std::atomic<std::uint32_t> sequenceCounter{0};

// Owns the socket, so every way out of an exchange closes it.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// EAGAIN and EWOULDBLOCK are the same value on Linux, but not by any promise.
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

Error socketError(int err) { return sysError(wouldBlock(err) ? EAGAIN : err); }

// The socket is non-blocking, and a send or a receive waits here only when
// it would block: the kernel builds each datagram of an answer during the
// call before, so this is almost never reached, and the exchange pays no
// system call for its time-outs. Each wait has its own deadline, counted
// from the first time that datagram would have blocked; at the deadline the
// wait gives EAGAIN, as a socket time-out would.
class Waiter {
 public:
  explicit Waiter(std::chrono::milliseconds limit) : limit_(limit) {}

  // A new datagram: its wait starts afresh.
  void next() { waiting_ = false; }

  // Out of line and apart from the exchange's own code, which runs for
  // every namespace the partner search visits and almost never waits.
  [[gnu::cold, gnu::noinline]] Error wait(int fd, short events) {
    if (!waiting_) {
      deadline_ = std::chrono::steady_clock::now() + limit_;
      waiting_ = true;
    }
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return sysError(EAGAIN);
      pollfd p{fd, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready > 0) return {};
      if (ready < 0 && errno != EINTR) return sysError(errno);
    }
  }

 private:
  std::chrono::milliseconds limit_;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

// Receive buffers. Each exchange holds one of its own for as long as it
// runs, so a payload sink that makes a query of its own cannot overwrite the
// datagram it is reading. The thread keeps one spare, so the many exchanges
// of a report allocate nothing after the first; and it remembers the largest
// datagram seen, so a buffer that had to grow stays grown for the run.
constexpr std::size_t kStartSize = 65536;
constexpr std::size_t kPage = 4096;

struct Buffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

thread_local Buffer spareBuffer;
thread_local std::size_t receiveSize = kStartSize;

class BufferLease {
 public:
  BufferLease() {
    if (spareBuffer.bytes && spareBuffer.size >= receiveSize) {
      held_ = std::move(spareBuffer);
      spareBuffer = {};
      return;
    }
    allocate();
  }
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;
  ~BufferLease() {
    if (held_.bytes && held_.size >= receiveSize && held_.size > spareBuffer.size) {
      spareBuffer = std::move(held_);
    }
  }
  std::uint8_t* data() const { return held_.bytes.get(); }
  std::size_t size() const { return held_.size; }

 private:
  // The first exchange of the thread, or one after a buffer had to grow.
  [[gnu::cold, gnu::noinline]] void allocate() {
    // Out of memory is an error of this exchange, not the end of the run.
    held_.bytes.reset(new (std::nothrow) std::uint8_t[receiveSize]);
    if (held_.bytes) held_.size = receiveSize;
  }

  Buffer held_;
};

// A datagram of length bytes was lost for want of room: the next buffer
// holds it, rounded up to whole pages.
void makeRoomFor(std::size_t length) {
  const std::size_t rounded = (length + kPage - 1) / kPage * kPage;
  if (rounded > receiveSize) receiveSize = rounded;
}

Error sendRequest(int sock, std::span<std::uint8_t> request, Waiter& waiter) {
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  for (;;) {
    ssize_t sent = ::sendto(sock, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
                            sizeof kernel);
    if (sent >= 0) [[likely]] return {};
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return socketError(errno);
    if (Error e = waiter.wait(sock, POLLOUT)) return e;
  }
}

Exchanged receiveAnswer(int sock, Answer& answer, const BufferLease& buffer, Waiter& waiter,
                        Answer::PayloadSink onPayload) {
  for (;;) {
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC makes the call give the datagram's real length, so one that
    // did not fit is seen instead of read as a shorter answer. Peeking at
    // each length first would cost a call per datagram; a datagram this
    // large is rare, so losing it and asking again is the cheaper way.
    ssize_t n = ::recvfrom(sock, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
    if (n < 0) [[unlikely]] {
      if (errno == EINTR) continue;
      if (!wouldBlock(errno)) return {socketError(errno)};
      if (Error e = waiter.wait(sock, POLLIN)) return {e};
      continue;
    }
    waiter.next();
    const auto length = static_cast<std::size_t>(n);
    if (length > buffer.size()) [[unlikely]] {
      makeRoomFor(length);
      return {sysError(EINVAL), true};
    }

    Result<Answer::Step> step = answer.feed(Bytes(buffer.data(), length), from.nl_pid, onPayload);
    if (!step.ok() || step.value == Answer::Step::Done) return {step.error};
  }
}

// The next value of the process-wide sequence counter (1 for the first request).
std::uint32_t nextSequence() { return sequenceCounter.fetch_add(1) + 1; }

}  // namespace

Exchanged rtnetlinkExchange(std::span<std::uint8_t> request, Answer::PayloadSink onPayload,
                            std::chrono::milliseconds timeout) {
  auto header = readAt<nlmsghdr>(request);
  if (!header) [[unlikely]] return {sysError(EINVAL)};

  const BufferLease buffer;
  if (buffer.data() == nullptr) [[unlikely]] return {sysError(ENOMEM)};

  Fd sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
  if (sock.get() < 0) [[unlikely]] return {socketError(errno)};
  Waiter waiter(timeout);

  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;  // nl_pid 0: the kernel assigns the port id
  if (::bind(sock.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) [[unlikely]] {
    return {socketError(errno)};
  }

  header->nlmsg_len = static_cast<std::uint32_t>(request.size());
  header->nlmsg_seq = nextSequence();
  header->nlmsg_pid = 0;
  std::memcpy(request.data(), &*header, sizeof *header);
  if (Error e = sendRequest(sock.get(), request, waiter)) [[unlikely]] return {e};
  waiter.next();

  sockaddr_nl own{};
  socklen_t ownLength = sizeof own;
  if (::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&own), &ownLength) != 0) [[unlikely]] {
    return {socketError(errno)};
  }

  Answer answer(header->nlmsg_seq, own.nl_pid);
  return receiveAnswer(sock.get(), answer, buffer, waiter, onPayload);
}
