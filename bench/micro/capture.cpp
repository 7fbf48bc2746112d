// Records the kernel's answers to the four requests lsnet makes, in the
// network namespace it runs in, for the micro-benchmarks to replay:
//   lsnet_capture OUT_DIR PREFIX
// writes OUT_DIR/PREFIX-{links,addrs,routes,lookup}.answer, each
//   [u32 sequence number][u32 own port id]
//   then per datagram [u32 sender port id][u32 length][the datagram's bytes]
// in host byte order. The lookup asks for the first veth link (or the
// first link when there is none). It only reads.
#include "capture_netlink.h"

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

using capture::Answer;
using capture::Buffer;
using capture::Datagram;
using capture::die;
using capture::exchange;
using capture::put;

// The index of the first veth link of a link dump; of the first link when
// there is no veth.
std::uint32_t lookupTarget(const Answer& links) {
  std::uint32_t first = 0;
  for (const Datagram& d : links.datagrams) {
    std::size_t at = 0;
    while (d.bytes.size() - at >= NLMSG_LENGTH(sizeof(ifinfomsg))) {
      nlmsghdr h;
      std::memcpy(&h, d.bytes.data() + at, sizeof h);
      if (h.nlmsg_len < sizeof h || h.nlmsg_len > d.bytes.size() - at) break;
      if (h.nlmsg_type == RTM_NEWLINK && h.nlmsg_len >= NLMSG_LENGTH(sizeof(ifinfomsg))) {
        ifinfomsg info;
        std::memcpy(&info, d.bytes.data() + at + NLMSG_HDRLEN, sizeof info);
        if (first == 0) first = static_cast<std::uint32_t>(info.ifi_index);
        // IFLA_INFO_KIND "veth" anywhere in the message is enough here.
        std::string_view text(reinterpret_cast<const char*>(d.bytes.data() + at), h.nlmsg_len);
        if (text.find(std::string_view("veth\0", 5)) != std::string_view::npos) {
          return static_cast<std::uint32_t>(info.ifi_index);
        }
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
  Answer links = exchange(linkDumpRequest(), 1);
  write(base + "links.answer", links);
  write(base + "addrs.answer", exchange(addrDumpRequest(), 2));
  write(base + "routes.answer", exchange(routeDumpRequest(), 3));
  write(base + "lookup.answer", exchange(linkLookupRequest(lookupTarget(links)), 4));
  return 0;
}
