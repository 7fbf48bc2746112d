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
#include <utility>

#include "netparse/requests.h"

namespace {

std::atomic<std::uint32_t> sequenceCounter{0};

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

  Error wait(int fd, short events) {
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

constexpr std::size_t kPage = 4096;

// The room a datagram of length bytes needs: whole pages.
std::size_t roomFor(std::size_t length) { return (length + kPage - 1) / kPage * kPage; }

Error sendRequest(int sock, std::span<std::uint8_t> request, Waiter& waiter) {
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  for (;;) {
    ssize_t sent = ::sendto(sock, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
                            sizeof kernel);
    if (sent >= 0) return {};
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return socketError(errno);
    if (Error e = waiter.wait(sock, POLLOUT)) return e;
  }
}

// Drops every datagram queued on fd; the kernel makes each next one of a
// dump as the one before is read, so this ends with the dump.
void dropQueued(int fd) {
  std::uint8_t byte = 0;
  while (::recv(fd, &byte, sizeof byte, MSG_DONTWAIT | MSG_TRUNC) >= 0 || errno == EINTR) {
  }
}

// Receives the answer into room, buffer's; a datagram too long for it is
// lost, and buffer grows to hold it the next time.
Exchanged receiveAnswer(int fd, std::span<std::uint8_t> room, ReceiveBuffer& buffer, Answer& answer, Waiter& waiter,
                        Answer::PayloadSink onPayload) {
  for (;;) {
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC makes the call give the datagram's real length, so one that
    // did not fit is seen instead of read as a shorter answer. Peeking at
    // each length first would cost a call per datagram; a datagram this
    // large is rare, so losing it and asking again is the cheaper way.
    ssize_t n = ::recvfrom(fd, room.data(), room.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!wouldBlock(errno)) return {socketError(errno)};
      if (Error e = waiter.wait(fd, POLLIN)) return {e};
      continue;
    }
    waiter.next();
    const auto length = static_cast<std::size_t>(n);
    if (length > room.size()) {
      buffer.makeRoomFor(length);
      return {sysError(EINVAL), true};
    }
    Result<Answer::Step> step = answer.feed(Bytes(room.data(), length), from.nl_pid, onPayload);
    if (!step.ok() || step.value == Answer::Step::Done) return {step.error};
  }
}

// The next value of the process-wide sequence counter (1 for the first request).
std::uint32_t nextSequence() { return sequenceCounter.fetch_add(1) + 1; }

}  // namespace

Result<NetlinkSocket> NetlinkSocket::open() {
  Result<NetlinkSocket> opened;
  NetlinkSocket& s = opened.value;
  s.fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (s.fd_ < 0) return {{}, socketError(errno)};
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;  // nl_pid 0: the kernel assigns the port id
  if (::bind(s.fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return {{}, socketError(errno)};
  sockaddr_nl own{};
  socklen_t ownLength = sizeof own;
  if (::getsockname(s.fd_, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0) return {{}, socketError(errno)};
  s.port_ = own.nl_pid;
  return opened;
}

NetlinkSocket::NetlinkSocket(NetlinkSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

NetlinkSocket& NetlinkSocket::operator=(NetlinkSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    port_ = other.port_;
  }
  return *this;
}

NetlinkSocket::~NetlinkSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::span<std::uint8_t> ReceiveBuffer::room() {
  if (size_ < wanted_) {
    // Out of memory is an error of the exchange that wanted the room, not
    // the end of the run.
    bytes_.reset(new (std::nothrow) std::uint8_t[wanted_]);
    size_ = bytes_ ? wanted_ : 0;
  }
  return {bytes_.get(), size_};
}

void ReceiveBuffer::makeRoomFor(std::size_t length) { wanted_ = std::max(wanted_, roomFor(length)); }

Exchanged NetlinkSocket::exchange(std::span<std::uint8_t> request, ReceiveBuffer& buffer,
                                  Answer::PayloadSink onPayload, std::chrono::milliseconds timeout) const {
  auto header = readAt<nlmsghdr>(request);
  if (!header) return {sysError(EINVAL)};
  if (fd_ < 0) return {sysError(EBADF)};
  const std::span<std::uint8_t> room = buffer.room();
  if (room.empty()) return {sysError(ENOMEM)};
  Waiter waiter(timeout);

  header->nlmsg_len = static_cast<std::uint32_t>(request.size());
  header->nlmsg_seq = nextSequence();
  header->nlmsg_pid = 0;
  std::memcpy(request.data(), &*header, sizeof *header);
  if (Error e = sendRequest(fd_, request, waiter)) return {e};
  waiter.next();

  Answer answer(header->nlmsg_seq, port_, answerTypeOf(header->nlmsg_type));
  const Exchanged received = receiveAnswer(fd_, room, buffer, answer, waiter, onPayload);
  // The rest of a lost or failed answer may still be queued, under a
  // sequence number that is over: dropped, so the next request reads its own.
  if (received.error && !isInterrupted(received.error)) dropQueued(fd_);
  return received;
}

