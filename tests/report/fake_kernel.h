// A host for the report's tests: the start namespace and named namespaces,
// each answering the queries from its fields, with failures to order.
#pragma once

#include <gtest/gtest.h>
#include <linux/if_link.h>
#include <net/if.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "netparse/collector.h"
#include "netparse/netlink_builders.h"
#include "netparse/nsid.h"
#include "netstate/kernel.h"
#include "terminal/output.h"

namespace fake {

inline LinkInfo link(int index, std::string name, bool up = false, std::string kind = "device",
                     std::uint32_t parentIndex = 0, std::optional<std::int32_t> parentNamespaceId = std::nullopt) {
  LinkInfo l;
  l.index = index;
  l.name = std::move(name);
  l.up = up;
  l.kind = std::move(kind);
  l.parentIndex = parentIndex;
  l.parentNamespaceId = parentNamespaceId;
  return l;
}

inline LinkInfo veth(int index, std::string name, std::uint32_t parentIndex,
                     std::optional<std::int32_t> parentNamespaceId = std::nullopt) {
  return link(index, std::move(name), true, "veth", parentIndex, parentNamespaceId);
}

inline AddrInfo addr(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, int length) {
  return AddrInfo{{a, b, c, d}, length};
}

inline RouteInfo route(std::array<std::uint8_t, 4> dst, int length, std::uint32_t oif,
                       std::optional<std::array<std::uint8_t, 4>> prefSrc = std::nullopt) {
  return RouteInfo{dst, length, std::nullopt, prefSrc, oif};
}

// A listing's answer: its records with an error beside them. As the real
// queries do, an interruption keeps the records and any other error drops them.
template <class T>
Result<std::vector<T>> answer(const std::vector<T>& records, const Error& error) {
  if (error && !isInterrupted(error)) return {{}, error};
  return {records, error};
}

// The RTM_NEWLINK payload that decodes to l, for the dump that keeps its bytes.
inline nlb::V linkMessage(const LinkInfo& l) {
  using namespace nlb;
  V m = cat({ifinfo(l.index, l.up ? IFF_UP : 0), attr(IFLA_IFNAME, cstr(l.name)), attr(IFLA_MTU, u32(l.mtu)),
             attr(IFLA_LINK, u32(l.parentIndex))});
  if (!l.hardwareAddress.empty()) m = cat({m, attr(IFLA_ADDRESS, l.hardwareAddress)});
  if (l.kind != "device") m = cat({m, nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr(l.kind))})});
  if (l.parentNamespaceId) m = cat({m, attr(IFLA_LINK_NETNSID, i32(*l.parentNamespaceId))});
  return m;
}

// One namespace of the fake host.
struct Namespace {
  std::vector<LinkInfo> links;
  Error linksError;
  std::map<int, std::vector<AddrInfo>> addrs;  // by link index
  std::map<int, Error> addrsError;             // by link index
  std::vector<RouteInfo> routes;
  Error routesError;
  std::map<std::uint32_t, Error> lookupError;  // by index; a missing link is ENODEV from the kernel
  // What this namespace answers when asked for the start namespace's id.
  Result<std::int32_t> startId{kNoNamespaceId, {}};
  Error openError;
  Error enterError;
  bool isStart = false;  // the entry is the start namespace's own file
};

constexpr NamespaceHandle kOrigNS = 3;

// The host. It keeps a log of the namespace calls and checks the rules of
// the search: at most one entry handle open, every entry left for the start
// namespace, and (when watching an Output) no query after a failed write.
class Kernel final : public ::Kernel {
 public:
  Namespace start;
  std::map<std::string, Namespace> named;
  Error dirError;
  Error currentError;
  Error returnError;        // what going back to the start namespace gives
  const Output* watched = nullptr;
  std::vector<std::string> log;
  int queries = 0;
  int queriesAfterFailedWrite = 0;
  int origClosed = 0;

  Result<std::vector<LinkInfo>> listLinks() override {
    query();
    return answer(here().links, here().linksError);
  }
  // The links' messages through the real collector of the dump.
  Result<LinkDump> listLinkKeys() override {
    query();
    ListCollector<decltype(&readLinkMessage), LinkDump> collector(readLinkMessage);
    for (const LinkInfo& l : here().links) collector.add(linkMessage(l));
    return std::move(collector).finish(here().linksError);
  }
  Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& l) override {
    query();
    auto it = here().addrs.find(l.index);
    auto failed = here().addrsError.find(l.index);
    return answer(it == here().addrs.end() ? std::vector<AddrInfo>{} : it->second,
                  failed == here().addrsError.end() ? Error{} : failed->second);
  }
  Result<std::vector<RouteInfo>> listRoutes() override {
    query();
    return answer(here().routes, here().routesError);
  }
  Result<LinkInfo> linkByIndex(std::uint32_t index) override {
    query();
    if (auto e = here().lookupError.find(index); e != here().lookupError.end()) return {{}, e->second};
    for (const LinkInfo& l : here().links) {
      if (static_cast<std::uint32_t>(l.index) == index) return {l, {}};
    }
    return {{}, kernelError(index == 0 ? EINVAL : ENODEV)};
  }
  Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override {
    query();
    EXPECT_EQ(target, kOrigNS);
    log.push_back("nsid");
    return here().startId;
  }
  Result<NamespaceHandle> currentNamespace() override {
    if (currentError) return {-1, currentError};
    return {kOrigNS, {}};
  }
  Result<NamespaceEntries> readNamespaceEntries(const std::string& dir) override {
    query();
    EXPECT_EQ(dir, "/var/run/netns/");
    log.push_back("scan");
    if (dirError) return {{}, dirError};
    // The map keeps its names in byte order already.
    Result<NamespaceEntries> entries;
    for (const auto& [name, ns] : named) EXPECT_FALSE(entries.value.append(name));
    return entries;
  }
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view entry) override {
    query();
    EXPECT_EQ(dir, "/var/run/netns/");
    const std::string name(entry);
    EXPECT_EQ(open_, -1) << "a second entry handle opened";
    auto it = named.find(name);
    if (it == named.end()) return {-1, sysError(ENOENT)};
    if (it->second.openError) return {-1, it->second.openError};
    log.push_back("open " + name);
    open_ = next_++;
    handles_[open_] = name;
    return {open_, {}};
  }
  Error enterNamespace(NamespaceHandle handle) override {
    query();
    if (handle == kOrigNS) {
      log.push_back("back");
      if (returnError) return returnError;
      current_.reset();
      return {};
    }
    const std::string& name = handles_.at(handle);
    if (named.at(name).enterError) return named.at(name).enterError;
    log.push_back("enter " + name);
    current_ = name;
    return {};
  }
  Error closeNamespace(NamespaceHandle& handle) override {
    if (handle == kOrigNS) {
      ++origClosed;
    } else {
      EXPECT_EQ(handle, open_);
      open_ = -1;
    }
    handle = -1;
    return {};
  }
  Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) override {
    EXPECT_EQ(b, kOrigNS);
    return {named.at(handles_.at(a)).isStart, {}};
  }

  // After a search: no handle open and the thread back home.
  bool settled() const { return open_ == -1 && !current_; }
  bool entryClosed() const { return open_ == -1; }

 private:
  Namespace& here() { return current_ ? named.at(*current_) : start; }
  void query() {
    ++queries;
    if (watched != nullptr && watched->failed()) ++queriesAfterFailedWrite;
  }

  std::optional<std::string> current_;
  NamespaceHandle open_ = -1;
  NamespaceHandle next_ = 10;
  std::map<NamespaceHandle, std::string> handles_;
};

// A namespace holding the partner eth0 of the start link with index 7: its
// parent lives in the start namespace, which this namespace calls id 0.
inline Namespace blue() {
  Namespace ns;
  ns.links = {link(1, "lo"), veth(2, "eth0", 7, 0)};
  ns.addrs[2] = {addr(10, 0, 0, 2, 24)};
  ns.routes = {route({10, 0, 0, 0}, 24, 2, std::array<std::uint8_t, 4>{10, 0, 0, 2})};
  ns.startId = {0, {}};
  return ns;
}

inline const std::string kBlueFound =
    "   Veth interface\n"
    "   Peer in namespace: blue as eth0\n"
    "      10.0.0.2/24\n"
    "   Interfaces in namespace: blue\n"
    "     lo DOWN\n"
    "     eth0 UP\n"
    "        10.0.0.2/24\n"
    "   Routes in namespace: blue\n"
    "     10.0.0.0/24  dev eth0 src 10.0.0.2\n";
inline const std::string kNotFound = "   Peer not found \xe2\x80\x94 may be deleted or hidden\n";

}  // namespace fake
