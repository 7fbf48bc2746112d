// rtnetlink requests over a NETLINK_ROUTE socket, which answers for the
// network namespace the thread was in when the socket was opened.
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

// Where answers are received: 64 KiB at first, and grown past a datagram
// that did not fit, for the rest of its life. One serves the sockets of a
// run one after another, so that a namespace's socket costs no buffer of
// its own.
class ReceiveBuffer {
 public:
  // The room for the next answer; empty when it cannot be had.
  std::span<std::uint8_t> room();
  // A datagram of length bytes did not fit: the next room holds it.
  void makeRoomFor(std::size_t length);

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t wanted_ = std::size_t{64} * 1024;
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
  // use this socket or buffer. The answer is received into buffer; ENOMEM
  // when it has no room. Each send and each datagram received waits at most
  // timeout (EAGAIN after that). After a failure, what the kernel still had
  // queued of that answer is dropped, so the next request reads only its own.
  Exchanged exchange(std::span<std::uint8_t> request, ReceiveBuffer& buffer, Answer::PayloadSink onPayload,
                     std::chrono::milliseconds timeout = kExchangeTimeout) const;

 private:
  int fd_ = -1;
  std::uint32_t port_ = 0;
};

// The exchange as the queries make it, so that a test can stand in for the
// kernel: SocketExchange is the real one.
class Exchange {
 public:
  virtual ~Exchange() = default;
  // One request's exchange, as NetlinkSocket::exchange makes it, with its
  // default time-out.
  virtual Exchanged run(std::span<std::uint8_t> request, Answer::PayloadSink onPayload) = 0;
};

// The real exchange: every request over one socket, into a buffer that
// outlives it.
class SocketExchange final : public Exchange {
 public:
  SocketExchange(NetlinkSocket socket, ReceiveBuffer& buffer) : socket_(std::move(socket)), buffer_(buffer) {}
  Exchanged run(std::span<std::uint8_t> request, Answer::PayloadSink onPayload) override {
    return socket_.exchange(request, buffer_, onPayload);
  }

 private:
  NetlinkSocket socket_;
  ReceiveBuffer& buffer_;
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
