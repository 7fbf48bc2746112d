// A host for the report's tests: the start namespace and named namespaces,
// each answering the queries from its fields, with failures to order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// One namespace of the fake host: what it answers from inside, and what the
// start namespace's questions about its entry answer.
struct Namespace {
  std::vector<LinkInfo> links;
  Error linksError;
  std::map<int, std::vector<AddrInfo>> addrs;  // by link index; one dump holds them all
  Error addrsError;
  std::vector<RouteInfo> routes;
  Error routesError;
  std::map<std::uint32_t, LinkInfo> madeSince;  // links a lookup finds that the dump did not hold
  std::map<std::uint32_t, Error> lookupError;  // by index; a link found nowhere is ENODEV from the kernel
  // What this namespace answers when asked for the start namespace's id.
  Result<std::int32_t> startId{kNoNamespaceId, {}};

  // As an entry of the netns directory.
  std::int32_t id = kNoNamespaceId;  // the id the start namespace gives it
  Error idError;                      // asking that id fails
  bool notNamespace = false;          // the kernel's EINVAL: no network namespace behind the entry
  Error openError;
  Error enterError;
  Error identifyError;
  bool isStart = false;      // the entry is the start namespace's own file
  bool processFile = false;  // the entry links into /proc
};

constexpr NamespaceHandle kOrigNS = 3;

// The host. It keeps a log of the calls and checks the rules of the search:
// at most one entry handle and one connection open, every entry left for
// the start namespace, and (when watching an Output) no query after a
// failed write.
class Kernel final : public ::Kernel {
 public:
  Namespace start;
  std::map<std::string, Namespace> named;
  Error dirError;
  Error currentError;
  Error connectError;       // every connection fails
  Error probeError;         // entering the start namespace from inside it
  Error returnError;        // going back to the start namespace from a named one
  Error closeError;         // every close of a handle reports it (the handle goes all the same)
  bool holdsAdmin = true;
  const Output* watched = nullptr;
  std::vector<std::string> log;
  int queries = 0;
  int queriesAfterFailedWrite = 0;
  int origClosed = 0;
  int idleConnections = 0;  // connections closed without a question asked over them
  // Called at each query, with its log line: a test's way to act in the
  // middle of a run.
  std::function<void(const std::string&)> onQuery;

  class Connection final : public Queries {
   public:
    // Counted once made, so that memory running out while it is made
    // leaves nothing counted open.
    Connection(Kernel& k, std::optional<std::string> where) : k_(k), where_(std::move(where)) { ++k_.connections_; }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() override {
      --k_.connections_;
      if (!asked_) ++k_.idleConnections;
    }

    Result<std::vector<LinkInfo>> listLinks() override {
      ask("links " + name());
      return answer(ns().links, ns().linksError);
    }
    Result<AddressBook> listAddrs() override {
      ask("addrs " + name());
      if (ns().addrsError && !isInterrupted(ns().addrsError)) return {{}, ns().addrsError};
      std::vector<LinkAddr> all;
      for (const auto& [index, list] : ns().addrs) {
        for (const AddrInfo& a : list) all.push_back({index, a});
      }
      return {AddressBook(std::move(all)), ns().addrsError};
    }
    Result<std::vector<RouteInfo>> listRoutes() override {
      ask("routes " + name());
      return answer(ns().routes, ns().routesError);
    }
    Result<LinkInfo> linkByIndex(std::uint32_t index) override {
      ask("lookup " + name() + " " + std::to_string(index));
      if (auto e = ns().lookupError.find(index); e != ns().lookupError.end()) return {{}, e->second};
      if (auto m = ns().madeSince.find(index); m != ns().madeSince.end()) return {m->second, {}};
      for (const LinkInfo& l : ns().links) {
        if (static_cast<std::uint32_t>(l.index) == index) return {l, {}};
      }
      return {{}, kernelError(index == 0 ? EINVAL : ENODEV)};
    }
    Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override {
      if (where_) {
        EXPECT_EQ(target, kOrigNS) << "a named namespace is only asked about the start namespace";
        ask("startid " + *where_);
        return ns().startId;
      }
      const std::string& entry = k_.handles_.at(target);
      ask("id " + entry);
      const Namespace& n = k_.named.at(entry);
      if (n.idError) return {0, n.idError};
      if (n.notNamespace) return {0, kernelError(EINVAL)};
      return {n.id, {}};
    }

   private:
    void ask(const std::string& what) {
      asked_ = true;
      k_.query(what);
    }
    std::string name() const { return where_.value_or("start"); }
    Namespace& ns() { return where_ ? k_.named.at(*where_) : k_.start; }
    Kernel& k_;
    std::optional<std::string> where_;
    bool asked_ = false;
  };

  Result<std::unique_ptr<Queries>> connect() override {
    query("connect " + current_.value_or("start"));
    if (connectError) return {nullptr, connectError};
    EXPECT_EQ(connections_, 0) << "a second connection opened";
    return {std::make_unique<Connection>(*this, current_), {}};
  }
  Result<NamespaceHandle> currentNamespace() override {
    if (currentError) return {-1, currentError};
    return {kOrigNS, {}};
  }
  Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) override {
    query("scan");
    EXPECT_EQ(dir, "/var/run/netns/");
    if (dirError) return {{}, dirError};
    // The map keeps its names in byte order already.
    Result<std::vector<std::string>> entries;
    for (const auto& [name, ns] : named) entries.value.push_back(name);
    return entries;
  }
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view entry) override {
    EXPECT_EQ(dir, "/var/run/netns/");
    const std::string name(entry);
    query("open " + name);
    EXPECT_EQ(open_, -1) << "a second entry handle opened";
    auto it = named.find(name);
    if (it == named.end()) return {-1, sysError(ENOENT)};
    if (it->second.openError) return {-1, it->second.openError};
    // Named before it counts as open: memory may run out in between.
    handles_[next_] = name;
    open_ = next_++;
    return {open_, {}};
  }
  // Both run while an exception unwinds too: as the real ones, they cannot
  // throw, and a log line that finds no memory is left out.
  Error enterNamespace(NamespaceHandle handle) noexcept override {
    if (handle == kOrigNS) {
      if (!current_) {
        note("probe");
        return probeError;
      }
      note("back");
      if (returnError) return returnError;
      current_.reset();
      return {};
    }
    const auto entry = handles_.find(handle);
    if (entry == handles_.end()) return sysError(EBADF);
    try {
      log.push_back("enter " + entry->second);
      const Namespace& ns = named.find(entry->second)->second;
      if (ns.enterError) return ns.enterError;
      current_ = entry->second;
    } catch (const std::bad_alloc&) {
      return sysError(ENOMEM);
    }
    return {};
  }
  Error closeNamespace(NamespaceHandle& handle) noexcept override {
    if (handle == kOrigNS) {
      ++origClosed;
    } else {
      EXPECT_EQ(handle, open_);
      open_ = -1;
    }
    handle = -1;
    return closeError;
  }
  Result<NamespaceIdentity> identifyNamespace(NamespaceHandle handle) override {
    if (handle == kOrigNS) return {{1, 1}, {}};
    const Namespace& n = named.at(handles_.at(handle));
    if (n.identifyError) return {{}, n.identifyError};
    return {{1, n.isStart ? 1U : 100U + static_cast<unsigned>(handle)}, {}};
  }
  bool linksIntoProc(std::string_view /*dir*/, std::string_view name) override {
    return named.at(std::string(name)).processFile;
  }
  bool holdsAdminCapability() override { return holdsAdmin; }

  // After a run: no handle or connection open and the thread back home.
  bool settled() const { return open_ == -1 && connections_ == 0 && !current_; }
  bool entryClosed() const { return open_ == -1; }
  // The log's lines that start with prefix.
  int count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

 private:
  void note(const char* what) noexcept {
    try {
      log.emplace_back(what);
    } catch (const std::bad_alloc&) {
    }
  }
  void query(const std::string& what) {
    ++queries;
    if (watched != nullptr && watched->failed()) ++queriesAfterFailedWrite;
    log.push_back(what);
    if (onQuery) onQuery(what);
  }

  std::optional<std::string> current_;
  int connections_ = 0;
  NamespaceHandle open_ = -1;
  NamespaceHandle next_ = 10;
  std::map<NamespaceHandle, std::string> handles_;
};

// A namespace holding the partner eth0 of the start link with index 7, at
// index 2: its parent lives in the start namespace, which this namespace
// calls id 0, and the start namespace calls it id 5.
inline Namespace blue() {
  Namespace ns;
  ns.links = {link(1, "lo"), veth(2, "eth0", 7, 0)};
  ns.addrs[2] = {addr(10, 0, 0, 2, 24)};
  ns.routes = {route({10, 0, 0, 0}, 24, 2, std::array<std::uint8_t, 4>{10, 0, 0, 2})};
  ns.startId = {0, {}};
  ns.id = 5;
  return ns;
}

// The start link whose partner blue() holds.
inline LinkInfo veth0() { return veth(7, "veth0", 2, 5); }

// The lines of a partner's search for a partner found in the namespace
// named entry as blue() has it.
inline std::string blueFound(const std::string& entry = "blue") {
  return "   Veth interface\n"
         "   Peer in namespace: " + entry + " as eth0\n"
         "      10.0.0.2/24\n"
         "   Interfaces in namespace: " + entry + "\n"
         "     lo DOWN\n"
         "     eth0 UP\n"
         "        10.0.0.2/24\n"
         "   Routes in namespace: " + entry + "\n"
         "     10.0.0.0/24  dev eth0 src 10.0.0.2\n";
}
inline const std::string kBlueFound = blueFound();
inline const std::string kNotFound = "   Peer not found \xe2\x80\x94 may be deleted or hidden\n";

}  // namespace fake
