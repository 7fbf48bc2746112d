// Records the kernel's answers to the four requests lsnet makes, in the
// network namespace it runs in, for the micro-benchmarks to replay:
//   lsnet_capture OUT_DIR PREFIX
// writes OUT_DIR/PREFIX-{links,addrs,routes,lookup}.answer, each
//   [u32 sequence number][u32 own port id]
//   then per datagram [u32 sender port id][u32 length][the datagram's bytes]
// in host byte order. The lookup asks for the first veth link (or the
// first link when there is none). It only reads.
#include "../../tools/capture_requests.h"

#include <linux/if_link.h>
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
#include <string>
#include <string_view>
#include <vector>

namespace {

using capture::Buffer;
using capture::linkRequest;
using capture::put;
using capture::request;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "lsnet_capture: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Datagram {
  std::uint32_t sender;
  Buffer bytes;
};

struct Answer {
  std::uint32_t seq = 0;
  std::uint32_t port = 0;
  std::vector<Datagram> datagrams;
};

// Whether a datagram holds the message that ends the answer, by the rules
// lsnet ends one by: NLMSG_DONE, NLMSG_ERROR, or data without NLM_F_MULTI.
bool ends(const Buffer& d, std::uint32_t seq) {
  std::size_t at = 0;
  while (d.size() - at >= sizeof(nlmsghdr)) {
    nlmsghdr h;
    std::memcpy(&h, d.data() + at, sizeof h);
    if (h.nlmsg_len < sizeof h || h.nlmsg_len > d.size() - at) return true;  // torn: stop here too
    if (h.nlmsg_seq == seq && (h.nlmsg_type == NLMSG_DONE || h.nlmsg_type == NLMSG_ERROR ||
                               (h.nlmsg_flags & NLM_F_MULTI) == 0)) {
      return true;
    }
    at += NLMSG_ALIGN(h.nlmsg_len);
  }
  return false;
}

// One request on a socket of its own, as lsnet sends it.
Answer exchange(Buffer request, std::uint32_t seq) {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) die("socket");
  const timeval timeout{5, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) die("setsockopt");
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) die("bind");

  nlmsghdr h;
  std::memcpy(&h, request.data(), sizeof h);
  h.nlmsg_len = static_cast<std::uint32_t>(request.size());
  h.nlmsg_seq = seq;
  std::memcpy(request.data(), &h, sizeof h);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) < 0) {
    die("sendto");
  }
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) die("getsockname");

  Answer answer{seq, local.nl_pid, {}};
  Buffer buffer(65536);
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
    if (ends(answer.datagrams.back().bytes, seq)) break;
  }
  ::close(fd);
  return answer;
}


// The index of the first veth link of a link dump; of the first link when
// there is no veth.
std::int32_t lookupTarget(const Answer& links) {
  std::int32_t first = 0;
  for (const Datagram& d : links.datagrams) {
    std::size_t at = 0;
    while (d.bytes.size() - at >= NLMSG_LENGTH(sizeof(ifinfomsg))) {
      nlmsghdr h;
      std::memcpy(&h, d.bytes.data() + at, sizeof h);
      if (h.nlmsg_len < sizeof h || h.nlmsg_len > d.bytes.size() - at) break;
      if (h.nlmsg_type == RTM_NEWLINK && h.nlmsg_len >= NLMSG_LENGTH(sizeof(ifinfomsg))) {
        ifinfomsg info;
        std::memcpy(&info, d.bytes.data() + at + NLMSG_HDRLEN, sizeof info);
        if (first == 0) first = info.ifi_index;
        // IFLA_INFO_KIND "veth" anywhere in the message is enough here.
        std::string_view text(reinterpret_cast<const char*>(d.bytes.data() + at), h.nlmsg_len);
        if (text.find(std::string_view("veth\0", 5)) != std::string_view::npos) return info.ifi_index;
      }
      at += NLMSG_ALIGN(h.nlmsg_len);
    }
  }
  return first;
}

void write(const std::string& path, const Answer& answer) {
  Buffer out;
  put(out, answer.seq);
  put(out, answer.port);
  for (const Datagram& d : answer.datagrams) {
    put(out, d.sender);
    put(out, static_cast<std::uint32_t>(d.bytes.size()));
    out.insert(out.end(), d.bytes.begin(), d.bytes.end());
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) die(path);
  if (std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) die(path);
  std::printf("%s: %zu datagrams, %zu bytes\n", path.c_str(), answer.datagrams.size(), out.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR PREFIX\n", argv[0]);
    return 2;
  }
  const std::string base = std::string(argv[1]) + "/" + argv[2] + "-";
  ifaddrmsg addr{};
  addr.ifa_family = AF_INET;
  rtmsg route{};
  route.rtm_family = AF_INET;

  Answer links = exchange(linkRequest(NLM_F_REQUEST | NLM_F_DUMP, 0), 1);
  write(base + "links.answer", links);
  write(base + "addrs.answer", exchange(request(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, addr), 2));
  write(base + "routes.answer", exchange(request(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP, route), 3));
  write(base + "lookup.answer", exchange(linkRequest(NLM_F_REQUEST | NLM_F_ACK, lookupTarget(links)), 4));
  return 0;
}
