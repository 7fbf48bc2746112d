#include "netstate/exchange.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<std::uint32_t> sequenceCounter{0};

constexpr std::size_t kReceiveSize = 65536;
constexpr time_t kTimeoutSeconds = 60;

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

// A socket time-out shows as EAGAIN or EWOULDBLOCK (the same value on Linux,
// but not by any promise); callers see EAGAIN either way.
Error socketError(int err) {
  if (err == EWOULDBLOCK) err = EAGAIN;
  return sysError(err);
}

// One receive buffer for the thread, reused by every exchange, so a report of
// many queries does not allocate 64 KiB each time. The payload views handed
// out point into it, so a sink must not start an exchange of its own.
thread_local std::array<std::uint8_t, kReceiveSize> receiveBuffer;

}  // namespace

std::uint32_t nextSequence() { return sequenceCounter.fetch_add(1) + 1; }

Error rtnetlinkExchange(std::span<std::uint8_t> request, Answer::PayloadSink onPayload) {
  auto header = readAt<nlmsghdr>(request);
  if (!header) return sysError(EINVAL);

  Fd sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (sock.get() < 0) return socketError(errno);

  const timeval timeout{kTimeoutSeconds, 0};
  if (::setsockopt(sock.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0 ||
      ::setsockopt(sock.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
    return socketError(errno);
  }

  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;  // nl_pid 0: the kernel assigns the port id
  if (::bind(sock.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return socketError(errno);
  }

  header->nlmsg_len = static_cast<std::uint32_t>(request.size());
  header->nlmsg_seq = nextSequence();
  header->nlmsg_pid = 0;
  std::memcpy(request.data(), &*header, sizeof *header);

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  for (;;) {
    ssize_t sent = ::sendto(sock.get(), request.data(), request.size(), 0,
                            reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
    if (sent >= 0) break;
    if (errno != EINTR) return socketError(errno);
  }

  sockaddr_nl own{};
  socklen_t ownLength = sizeof own;
  if (::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&own), &ownLength) != 0) {
    return socketError(errno);
  }

  Answer answer(header->nlmsg_seq, own.nl_pid);
  std::uint8_t* const buffer = receiveBuffer.data();
  for (;;) {
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC makes the call give the datagram's real length, so one that
    // did not fit is seen and refused instead of read as a shorter answer.
    ssize_t n = ::recvfrom(sock.get(), buffer, kReceiveSize, MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      if (errno == EINTR) continue;
      return socketError(errno);
    }
    if (static_cast<std::size_t>(n) > kReceiveSize) return sysError(EINVAL);

    Result<Answer::Step> step =
        answer.feed(Bytes(buffer, static_cast<std::size_t>(n)), from.nl_pid, onPayload);
    if (!step.ok() || step.value == Answer::Step::Done) return step.error;
  }
}
