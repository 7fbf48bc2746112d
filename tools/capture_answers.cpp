// Records the kernel's real answers to the requests lsnet sends, as seed
// inputs for the fuzz targets. Run it in a namespace built for the purpose
// (tools/capture_corpus.sh does); it only reads.
//
//   capture_answers OUT_DIR [PREFIX]
//
// Writes, under OUT_DIR, files in the input format of each target:
//   answer/  [u32 seq][u32 own port], then per datagram [u32 sender][u16 len][bytes]
//   link/    one RTM_NEWLINK payload
//   addr/    [i32 link index][u8 0], then per payload [u16 len][bytes]
//   route/   [u8 0], then per payload [u16 len][bytes]
// Numbers in host byte order. PREFIX (default "main") starts every file name,
// so captures of several namespaces can share OUT_DIR.
#include "capture_netlink.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using capture::Buffer;
using capture::Datagram;
using capture::die;
using capture::put;

void putFrame(Buffer& out, const std::uint8_t* data, std::size_t len) {
  put(out, static_cast<std::uint16_t>(len));
  out.insert(out.end(), data, data + len);
}

struct Message {
  nlmsghdr header;
  Buffer payload;
};

// Splits a datagram into its messages, stopping at the first that does not
// fit: these answers come from the kernel and are only being recorded.
std::vector<Message> messagesOf(const Buffer& d) {
  std::vector<Message> out;
  std::size_t at = 0;
  while (d.size() - at >= sizeof(nlmsghdr)) {
    nlmsghdr h;
    std::memcpy(&h, d.data() + at, sizeof h);
    if (h.nlmsg_len < sizeof h || h.nlmsg_len > d.size() - at) break;
    out.push_back({h, Buffer(d.begin() + static_cast<std::ptrdiff_t>(at + sizeof h),
                             d.begin() + static_cast<std::ptrdiff_t>(at + h.nlmsg_len))});
    at += NLMSG_ALIGN(h.nlmsg_len);
  }
  return out;
}

// The attributes after a fixed header of hdrLen bytes, by type; the last
// of a repeated type counts.
std::map<std::uint16_t, Buffer> attributesOf(const Buffer& payload, std::size_t hdrLen) {
  std::map<std::uint16_t, Buffer> out;
  std::size_t at = NLMSG_ALIGN(hdrLen);
  while (at + sizeof(rtattr) <= payload.size()) {
    rtattr a;
    std::memcpy(&a, payload.data() + at, sizeof a);
    if (a.rta_len < sizeof a || a.rta_len > payload.size() - at) break;
    out[a.rta_type & NLA_TYPE_MASK] =
        Buffer(payload.begin() + static_cast<std::ptrdiff_t>(at + sizeof a),
               payload.begin() + static_cast<std::ptrdiff_t>(at + a.rta_len));
    at += RTA_ALIGN(a.rta_len);
  }
  return out;
}

// A file-name-safe form of a name the kernel gave.
std::string safe(std::string_view s) {
  std::string out;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.';
    out += ok ? c : '_';
  }
  return out.empty() ? "_" : out;
}

std::string ipv4Text(const Buffer& b) {
  if (b.size() != 4) return "none";
  char text[INET_ADDRSTRLEN];
  ::inet_ntop(AF_INET, b.data(), text, sizeof text);
  return text;
}

std::string routeTypeName(unsigned char type) {
  switch (type) {
    case RTN_UNICAST: return "unicast";
    case RTN_LOCAL: return "local";
    case RTN_BROADCAST: return "broadcast";
    case RTN_BLACKHOLE: return "blackhole";
    case RTN_UNREACHABLE: return "unreachable";
    case RTN_PROHIBIT: return "prohibit";
    default: return "type" + std::to_string(type);
  }
}

class Writer {
 public:
  Writer(std::filesystem::path root, std::string prefix)
      : root_(std::move(root)), prefix_(std::move(prefix)) {}

  void write(const std::string& target, const std::string& name, const Buffer& bytes) {
    std::filesystem::path dir = root_ / target;
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / (prefix_ + "-" + name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) die("write " + file.string());
    std::printf("%s/%s (%zu bytes)\n", target.c_str(), file.filename().c_str(), bytes.size());
  }

 private:
  std::filesystem::path root_;
  std::string prefix_;
};

// One answer as the answer target reads it.
Buffer answerInput(std::uint32_t seq, std::uint32_t port, const std::vector<Datagram>& answer) {
  Buffer out;
  put(out, seq);
  put(out, port);
  for (const Datagram& d : answer) {
    put(out, d.sender);
    putFrame(out, d.bytes.data(), d.bytes.size());
  }
  return out;
}

// The data messages of an answer that belong to the request.
std::vector<Message> dataOf(const std::vector<Datagram>& answer, std::uint16_t type,
                            std::uint32_t seq) {
  std::vector<Message> out;
  for (const Datagram& d : answer) {
    for (Message& m : messagesOf(d.bytes)) {
      if (m.header.nlmsg_seq == seq && m.header.nlmsg_type == type) out.push_back(std::move(m));
    }
  }
  return out;
}

bool fitsFrames(const std::vector<Datagram>& answer) {
  for (const Datagram& d : answer) {
    if (d.bytes.size() > UINT16_MAX) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR [PREFIX]\n", argv[0]);
    return 2;
  }
  Writer writer(argv[1], argc == 3 ? argv[2] : "main");
  std::uint32_t seq = 1;

  const auto record = [&](const std::string& name, Request req) {
    const std::uint32_t s = seq++;
    capture::Answer exchanged = capture::exchange(std::move(req), s);
    std::vector<Datagram> answer = std::move(exchanged.datagrams);
    if (fitsFrames(answer)) {
      writer.write("answer", name, answerInput(s, exchanged.port, answer));
    } else {
      std::fprintf(stderr, "capture_answers: %s: a datagram over 64 KiB, not recorded\n",
                   name.c_str());
    }
    return std::make_pair(s, answer);
  };

  // Links: every message on its own; the first veth is looked up by index
  // afterwards, as the peer search does, and so is an index no link has.
  auto [linkSeq, links] = record("link-dump", linkDumpRequest());
  std::uint32_t lookup = 1;
  for (const Message& m : dataOf(links, RTM_NEWLINK, linkSeq)) {
    ifinfomsg info{};
    std::memcpy(&info, m.payload.data(), std::min(sizeof info, m.payload.size()));
    auto attrs = attributesOf(m.payload, sizeof(ifinfomsg));
    std::string name(attrs[IFLA_IFNAME].begin(), attrs[IFLA_IFNAME].end());
    if (!name.empty() && name.back() == '\0') name.pop_back();
    auto linkinfo = attrs.find(IFLA_LINKINFO);
    if (lookup == 1 && linkinfo != attrs.end()) {
      auto nested = attributesOf(linkinfo->second, 0);
      if (std::string_view(reinterpret_cast<const char*>(nested[IFLA_INFO_KIND].data()),
                           nested[IFLA_INFO_KIND].size()) == std::string_view("veth\0", 5)) {
        lookup = static_cast<std::uint32_t>(info.ifi_index);
      }
    }
    writer.write("link", safe(name), m.payload);
  }
  record("link-by-index", linkLookupRequest(lookup));
  record("link-missing", linkLookupRequest(0x7fffffff));

  // Addresses: each message with its own link index, and the whole dump once
  // for each link that has an address, so the collector sees other links'
  // messages between its own.
  auto [addrSeq, addrs] = record("addr-dump", addrDumpRequest());
  std::vector<Message> addrMessages = dataOf(addrs, RTM_NEWADDR, addrSeq);
  std::map<std::int32_t, int> perLink;
  for (const Message& m : addrMessages) {
    ifaddrmsg a{};
    std::memcpy(&a, m.payload.data(), std::min(sizeof a, m.payload.size()));
    const auto index = static_cast<std::int32_t>(a.ifa_index);
    auto attrs = attributesOf(m.payload, sizeof(ifaddrmsg));
    Buffer one;
    put(one, index);
    put(one, std::uint8_t{0});
    putFrame(one, m.payload.data(), m.payload.size());
    writer.write("addr", std::to_string(index) + "-" + ipv4Text(attrs[IFA_LOCAL]) + "-" +
                             ipv4Text(attrs[IFA_ADDRESS]),
                 one);
    ++perLink[index];
  }
  for (const auto& [index, count] : perLink) {
    Buffer dump;
    put(dump, index);
    put(dump, std::uint8_t{0});
    for (const Message& m : addrMessages) putFrame(dump, m.payload.data(), m.payload.size());
    writer.write("addr", "dump-for-" + std::to_string(index), dump);
  }

  // Routes: the main table's each on its own (the others are dropped on
  // their header, which the whole dump covers), then the whole dump.
  auto [routeSeq, routes] = record("route-dump", routeDumpRequest());
  std::vector<Message> routeMessages = dataOf(routes, RTM_NEWROUTE, routeSeq);
  Buffer dump;
  put(dump, std::uint8_t{0});
  for (const Message& m : routeMessages) {
    putFrame(dump, m.payload.data(), m.payload.size());
    rtmsg r{};
    std::memcpy(&r, m.payload.data(), std::min(sizeof r, m.payload.size()));
    if (r.rtm_table != RT_TABLE_MAIN) continue;
    auto attrs = attributesOf(m.payload, sizeof(rtmsg));
    Buffer one;
    put(one, std::uint8_t{0});
    putFrame(one, m.payload.data(), m.payload.size());
    std::string dst = attrs.count(RTA_DST) ? ipv4Text(attrs[RTA_DST]) : "default";
    writer.write("route",
                 dst + "_" + std::to_string(r.rtm_dst_len) + "-" + routeTypeName(r.rtm_type), one);
  }
  writer.write("route", "dump", dump);
  return 0;
}
