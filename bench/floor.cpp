// The floor a report cannot go below: exactly the system calls of lsnet's
// query pattern, in lsnet's order, with as little work around them as the
// pattern allows. No record is built and no line is formatted; what the
// pattern needs of each answer (link indexes, kinds, parents, the routes'
// devices) is read off the bytes in place. It prints how many partners it
// found, in one write, so that its runs can be checked like lsnet's.
//   floor          (in the namespace to report on)
#include <dirent.h>
#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts the veth links of the starting network namespace whose other end turns up in a namespace
// named under /var/run/netns. Each request goes through exchange, which opens a fresh socket, so
// it reaches whichever namespace the thread is in at that moment. Answers land in the shared
// receive buffer and are walked in place, so a sink must copy what it keeps and must not start
// another request. search moves the thread into one entry after another and has to bring it back
// before main goes on.
std::uint8_t receive[65536];
std::uint32_t seq = 0;

// Copies instead of casting, so p may be unaligned; the caller makes sure that sizeof(T) bytes are
// there.
template <class T>
T at(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One request on a socket of its own; each data payload goes to sink.
template <class Sink>
void exchange(std::uint8_t* req, std::uint32_t len, Sink sink) {
  int s = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  nlmsghdr h = at<nlmsghdr>(req);
  h.nlmsg_len = len;
  h.nlmsg_seq = ++seq;
  std::memcpy(req, &h, sizeof h);
  // local still has port id 0 after the bind, which as a destination means the kernel.
  sendto(s, req, len, 0, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_nl own{};
  socklen_t ol = sizeof own;
  getsockname(s, reinterpret_cast<sockaddr*>(&own), &ol);
  for (bool done = false; !done;) {
    ssize_t n = recvfrom(s, receive, sizeof receive, MSG_TRUNC, nullptr, nullptr);
    if (n < 0) {
      if (errno != EAGAIN) break;
      pollfd p{s, POLLIN, 0};
      poll(&p, 1, 60000);
      continue;
    }
    for (std::size_t off = 0; off + 16 <= static_cast<std::size_t>(n);) {
      auto m = at<nlmsghdr>(receive + off);
      if (m.nlmsg_len < 16) break;
      // Neither type reaches the sink, so a request refused outright looks to the caller like an
      // empty answer.
      if (m.nlmsg_type == NLMSG_DONE || m.nlmsg_type == NLMSG_ERROR) {
        done = true;
        break;
      }
      sink(receive + off + 16, m.nlmsg_len - 16);
      // An answer that is no dump has no NLMSG_DONE after it; reading on could sit in poll. The
      // acknowledgement a lookup asks for stays unread and goes with the socket.
      if ((m.nlmsg_flags & NLM_F_MULTI) == 0) {
        done = true;
        break;
      }
      off += NLMSG_ALIGN(m.nlmsg_len);
    }
  }
  close(s);
}

struct Link {
  std::int32_t index;
  bool veth;
  std::uint32_t parent;
  // Kept apart from parentNsid because 0 is a valid namespace id and cannot stand for "not given".
  bool parentElsewhere;
  std::int32_t parentNsid;
};

template <class Each>
void eachAttr(const std::uint8_t* p, std::size_t len, Each each) {
  for (std::size_t off = 0; off + 4 <= len;) {
    auto a = at<rtattr>(p + off);
    // A length below the 4-byte header could leave off where it is and loop forever; one past the
    // end would read beyond the message.
    if (a.rta_len < 4 || off + a.rta_len > len) return;
    each(a.rta_type & NLA_TYPE_MASK, p + off + 4, a.rta_len - 4u);
    // The padding is not part of rta_len: a 9-byte attribute moves off by 12.
    off += RTA_ALIGN(a.rta_len);
  }
}

std::vector<Link> links(bool lookup = false, std::int32_t index = 0) {
  struct {
    nlmsghdr h;
    ifinfomsg i;
    rtattr a;
    std::uint32_t mask;
  } r{};
  r.h.nlmsg_type = RTM_GETLINK;
  r.h.nlmsg_flags = lookup ? NLM_F_REQUEST | NLM_F_ACK : NLM_F_REQUEST | NLM_F_DUMP;
  r.i.ifi_index = index;
  r.a.rta_len = RTA_LENGTH(4);
  r.a.rta_type = IFLA_EXT_MASK;
  r.mask = RTEXT_FILTER_VF;
  std::vector<Link> out;
  exchange(reinterpret_cast<std::uint8_t*>(&r), sizeof r, [&](const std::uint8_t* p, std::size_t len) {
    Link l{at<std::int32_t>(p + 4), false, 0, false, 0};
    eachAttr(p + 16, len - 16, [&](unsigned type, const std::uint8_t* v, std::size_t vl) {
      if (type == IFLA_LINK && vl >= 4) l.parent = at<std::uint32_t>(v);
      if (type == IFLA_LINK_NETNSID && vl >= 4) {
        l.parentElsewhere = true;
        l.parentNsid = at<std::int32_t>(v);
      }
      if (type == IFLA_LINKINFO) {
        eachAttr(v, vl, [&](unsigned t, const std::uint8_t* k, std::size_t kl) {
          // The payload counts the closing NUL, so "veth" is 5 bytes long; longer kinds with the
          // same beginning fail the length test.
          if (t == IFLA_INFO_KIND && kl == 5 && std::memcmp(k, "veth", 4) == 0) l.veth = true;
        });
      }
    });
    out.push_back(l);
  });
  return out;
}

void addrs() {
  struct {
    nlmsghdr h;
    ifaddrmsg a;
  } r{};
  r.h.nlmsg_type = RTM_GETADDR;
  r.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  r.a.ifa_family = AF_INET;
  exchange(reinterpret_cast<std::uint8_t*>(&r), sizeof r, [](const std::uint8_t*, std::size_t) {});
}

// The route dump, then one device lookup per main-table route.
int routes() {
  struct {
    nlmsghdr h;
    rtmsg m;
  } r{};
  r.h.nlmsg_type = RTM_GETROUTE;
  r.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  r.m.rtm_family = AF_INET;
  std::vector<std::uint32_t> oifs;
  exchange(reinterpret_cast<std::uint8_t*>(&r), sizeof r, [&](const std::uint8_t* p, std::size_t len) {
    auto m = at<rtmsg>(p);
    if (m.rtm_family != AF_INET || (m.rtm_flags & RTM_F_CLONED) || m.rtm_table != RT_TABLE_MAIN) return;
    std::uint32_t oif = 0;
    eachAttr(p + 12, len - 12, [&](unsigned t, const std::uint8_t* v, std::size_t vl) {
      if (t == RTA_OIF && vl >= 4) oif = at<std::uint32_t>(v);
    });
    // Routes are not merged by device, and one without RTA_OIF stays in as 0: three routes over
    // device 2 cost three lookups.
    oifs.push_back(oif);
  });
  // Waits until the dump has ended, since a lookup inside the sink would overwrite the datagram
  // being walked.
  for (std::uint32_t oif : oifs) links(true, static_cast<std::int32_t>(oif));
  return static_cast<int>(oifs.size());
}

// Asks the namespace the thread is in now which id it gives the one behind origNS, so search calls
// it while inside the entry. Without an id in the answer it returns NETNSA_NSID_NOT_ASSIGNED.
std::int32_t startId(int origNS) {
  struct {
    nlmsghdr h;
    std::uint8_t family[4];
    rtattr a;
    std::uint32_t fd;
  } r{};
  r.h.nlmsg_type = RTM_GETNSID;
  r.h.nlmsg_flags = NLM_F_REQUEST;
  r.a.rta_len = RTA_LENGTH(4);
  r.a.rta_type = NETNSA_FD;
  r.fd = static_cast<std::uint32_t>(origNS);
  std::int32_t id = NETNSA_NSID_NOT_ASSIGNED;
  exchange(reinterpret_cast<std::uint8_t*>(&r), sizeof r, [&](const std::uint8_t* p, std::size_t len) {
    eachAttr(p + 4, len - 4, [&](unsigned t, const std::uint8_t* v, std::size_t vl) {
      if (t == NETNSA_NSID && vl >= 4) id = at<std::int32_t>(v);
    });
  });
  return id;
}

std::vector<std::string> entries() {
  static std::uint8_t buf[65536];
  std::vector<std::string> names;
  int d = open("/var/run/netns/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return names;
  for (long n; (n = getdents64(d, buf, sizeof buf)) > 0;) {
    for (long off = 0; off < n;) {
      // In a linux_dirent64 the record length is at byte 16, after two 8-byte fields, and the name
      // at 19, after the type byte.
      auto reclen = at<std::uint16_t>(buf + off + 16);
      const char* name = reinterpret_cast<const char*>(buf + off + 19);
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
      off += reclen;
    }
  }
  close(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool search(const Link& start, int origNS) {
  char path[512];
  for (const std::string& e : entries()) {
    std::snprintf(path, sizeof path, "/var/run/netns/%s", e.c_str());
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    if (setns(fd, CLONE_NEWNET) != 0) {
      close(fd);
      continue;
    }
    bool found = false;
    std::vector<Link> remote = links();
    for (const Link& l : remote) {
      // For a start veth with index 7, only a veth here whose IFLA_LINK is 7 qualifies. Indexes
      // repeat across namespaces, so the checks below must still tie it to the start namespace.
      if (!l.veth || l.parent != static_cast<std::uint32_t>(start.index)) continue;
      if (l.parentElsewhere) {
        found = startId(origNS) == l.parentNsid;
      } else {
        // Without a namespace id the peer is in the link's own namespace, so this entry must be
        // the start namespace itself; device and inode together identify it.
        struct stat a {}, b {};
        found = fstat(fd, &a) == 0 && fstat(origNS, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
      }
      if (found) break;
    }
    if (found) {
      // One dump more than there are links: 3 links give 4.
      for (std::size_t i = 0; i <= remote.size(); ++i) addrs();
      routes();
    }
    close(fd);
    // Comes before the return as well, or main's next dumps would describe the entry instead of
    // the start namespace.
    setns(origNS, CLONE_NEWNET);
    if (found) return true;
  }
  return false;
}

}  // namespace

int main() {
  char self[64];
  // setns changes only the calling thread, so the handle is taken from the thread's own entry.
  std::snprintf(self, sizeof self, "/proc/%d/task/%d/ns/net", getpid(), gettid());
  int origNS = open(self, O_RDONLY | O_CLOEXEC);
  if (origNS < 0) return 1;
  int found = 0;
  for (const Link& l : links()) {
    addrs();
    if (l.veth && search(l, origNS)) ++found;
  }
  routes();
  close(origNS);
  char line[64];
  int n = std::snprintf(line, sizeof line, "%d partners\n", found);
  return write(1, line, static_cast<std::size_t>(n)) == n ? 0 : 1;
}
