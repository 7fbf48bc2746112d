// What the capture tools share: one exchange that sends one of lsnet's own
// requests (netparse/requests.h, the bytes lsnet sends) and keeps the raw
// datagrams of the answer, so that what they record is what lsnet reads.
// Used by tools/capture_answers.cpp (fuzz corpora) and
// bench/micro/capture.cpp.
#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "netparse/requests.h"

namespace capture {

using Buffer = std::vector<std::uint8_t>;

template <class T>
void put(Buffer& out, const T& value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

// These tools run by hand on a fixture; any failure ends them with its reason.
[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Datagram {
  std::uint32_t sender;
  Buffer bytes;
};

struct Answer {
  std::uint32_t seq = 0;
  std::uint32_t port = 0;  // the socket's own port id
  std::vector<Datagram> datagrams;
};

// Whether a datagram holds the message that ends the answer, by the rules
// lsnet ends one by: NLMSG_DONE, NLMSG_ERROR, or data without NLM_F_MULTI.
// A torn datagram ends the recording too.
inline bool endsAnswer(const Buffer& d, std::uint32_t seq) {
  std::size_t at = 0;
  while (d.size() - at >= sizeof(nlmsghdr)) {
    nlmsghdr h;
    std::memcpy(&h, d.data() + at, sizeof h);
    if (h.nlmsg_len < sizeof h || h.nlmsg_len > d.size() - at) return true;
    if (h.nlmsg_seq == seq && (h.nlmsg_type == NLMSG_DONE || h.nlmsg_type == NLMSG_ERROR ||
                               (h.nlmsg_flags & NLM_F_MULTI) == 0)) {
      return true;
    }
    at += NLMSG_ALIGN(h.nlmsg_len);
  }
  return false;
}

// One request on a socket of its own, as lsnet sends it (the acknowledgement
// that follows a lookup's answer would otherwise open the next answer), with
// every datagram of the answer as received.
inline Answer exchange(Request request, std::uint32_t seq) {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) die("socket");
  // A request the kernel never answers must not hang the capture.
  const timeval timeout{5, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) die("setsockopt");
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) die("bind");

  // The sequence number is the exchange's to fill in, as lsnet's does.
  const std::span<std::uint8_t> bytes = request.bytes();
  nlmsghdr h;
  std::memcpy(&h, bytes.data(), sizeof h);
  h.nlmsg_seq = seq;
  std::memcpy(bytes.data(), &h, sizeof h);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) < 0) {
    die("sendto");
  }
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) die("getsockname");

  Answer answer{seq, local.nl_pid, {}};
  // Larger than lsnet's buffer, so a datagram lsnet would refuse is still
  // seen whole and the caller can decide what to do with it.
  Buffer buffer(std::size_t{1} << 17);
  for (;;) {
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) die("recvfrom");
    if (static_cast<std::size_t>(n) > buffer.size()) {
      errno = EMSGSIZE;
      die("recvfrom");
    }
    answer.datagrams.push_back({from.nl_pid, Buffer(buffer.begin(), buffer.begin() + n)});
    if (endsAnswer(answer.datagrams.back().bytes, seq)) break;
  }
  ::close(fd);
  return answer;
}

}  // namespace capture
