// One rtnetlink request over a NETLINK_ROUTE socket of its own. The socket is
// made at the call, so the answer is for the network namespace the calling
// thread is in at that moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "netparse/answer.h"
#include "base/bytes.h"
#include "base/error.h"

// How long each send and each receive may wait.
inline constexpr std::chrono::milliseconds kExchangeTimeout{60'000};

// How one exchange ended: the first error, or the interruption error after a
// complete but interrupted dump. tooLarge says that a datagram was longer
// than the receive buffer; the datagram is lost and with it the answer
// (error is EINVAL then), but the socket's next exchange has a buffer large
// enough for it.
struct Exchanged {
  Error error;
  bool tooLarge = false;
};

// A NETLINK_ROUTE socket. It answers for the network namespace the calling
// thread was in when it was opened, for as long as it stays open, so one
// socket serves every query of one namespace.
class NetlinkSocket {
 public:
  NetlinkSocket() = default;  // none: every exchange fails with EBADF
  NetlinkSocket(NetlinkSocket&& other) noexcept;
  NetlinkSocket& operator=(NetlinkSocket&& other) noexcept;
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  ~NetlinkSocket();

  // socket, bind (the kernel assigns the port id) and getsockname, in the
  // thread's namespace; the error of the call that failed.
  static Result<NetlinkSocket> open();

  // Sends request (a whole netlink message; its nlmsg_len, nlmsg_seq and
  // nlmsg_pid are filled here; EINVAL when it is shorter than a header) and
  // hands every data payload of the answer to onPayload, in order of
  // arrival; each view is valid only during its call, and onPayload must not
  // use this socket. The receive buffer starts at 64 KiB; ENOMEM when it
  // cannot be had. Each send and each datagram received waits at most
  // timeout (EAGAIN after that). After a failure, what the kernel still had
  // queued of that answer is dropped, so the next request reads only its own.
  Exchanged exchange(std::span<std::uint8_t> request, Answer::PayloadSink onPayload,
                     std::chrono::milliseconds timeout = kExchangeTimeout);

 private:
  void drainQueued();

  int fd_ = -1;
  std::uint32_t port_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t bufferSize_ = 0;
  // Grown past a datagram that did not fit, for the rest of the socket's life.
  std::size_t wanted_ = std::size_t{64} * 1024;
};

// One request over a socket of its own, opened for it and closed after it.
Exchanged rtnetlinkExchange(std::span<std::uint8_t> request, Answer::PayloadSink onPayload,
                            std::chrono::milliseconds timeout = kExchangeTimeout);

// The exchange as the queries make it, so that a test can stand in for the
// kernel: SocketExchange is the real one.
class Exchange {
 public:
  virtual ~Exchange() = default;
  // What rtnetlinkExchange does, with its default time-out.
  virtual Exchanged run(std::span<std::uint8_t> request, Answer::PayloadSink onPayload) = 0;
};

// The real exchange: every request over one socket.
class SocketExchange final : public Exchange {
 public:
  explicit SocketExchange(NetlinkSocket socket) : socket_(std::move(socket)) {}
  Exchanged run(std::span<std::uint8_t> request, Answer::PayloadSink onPayload) override {
    return socket_.exchange(request, onPayload);
  }

 private:
  NetlinkSocket socket_;
};

// How often a query is made again: a dump that ends interrupted (it may lack
// what changed meanwhile), up to this many attempts in all, the last one's
// answer then being taken as it is; and an answer lost to a datagram too
// large for the buffer, up to this many more times with the larger buffer
// (the state may grow meanwhile), before its EINVAL is taken.
inline constexpr int kDumpAttempts = 4;
inline constexpr int kRegrowAttempts = 3;

enum class Repeat { lookup, dump };  // a lookup is never repeated for an interruption

// Runs request through exchange into a collector from makeCollector, and
// gives what the collector finishes with. Each repetition starts with a new
// collector, so nothing of a lost or interrupted answer is kept.
template <class MakeCollector>
auto runQuery(Exchange& exchange, std::span<std::uint8_t> request, Repeat repeat, MakeCollector makeCollector) {
  int interrupted = 0;
  int regrown = 0;
  for (;;) {
    auto collector = makeCollector();
    Exchanged e = exchange.run(request, [&collector](Bytes payload) { collector.add(payload); });
    if (e.tooLarge && regrown++ < kRegrowAttempts) continue;
    if (repeat == Repeat::dump && isInterrupted(e.error) && ++interrupted < kDumpAttempts) continue;
    return std::move(collector).finish(e.error);
  }
}
