// Micro-benchmarks of the answer reader and the three message decoders on
// real kernel answers (captures/, recorded by capture.sh on a host of 32
// containers and in one of its containers). Run by hand:
//   build/bench/bench/micro/lsnet_micro [--benchmark_filter=REGEX]
// LSNET_CAPTURES names another directory of captures.
#include <benchmark/benchmark.h>
#include <linux/netlink.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "netparse/addr.h"
#include "netparse/answer.h"
#include "netparse/collector.h"
#include "netparse/link.h"
#include "netparse/route.h"

namespace {

using Buffer = std::vector<std::uint8_t>;

struct Datagram {
  std::uint32_t sender = 0;
  Buffer bytes;
};

// One recorded answer: what the exchange knew, every datagram as received,
// and the data payloads the reader takes out of them.
struct Capture {
  std::uint32_t seq = 0;
  std::uint32_t port = 0;
  std::uint16_t recordType = 0;  // of the answer's records: that of its first message that is no control
  std::vector<Datagram> datagrams;
  std::vector<Buffer> payloads;
  std::size_t messages = 0;  // every message of every datagram, the ending one included
};

template <class T>
bool take(const Buffer& file, std::size_t& at, T& value) {
  if (file.size() - at < sizeof value) return false;
  std::memcpy(&value, file.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "lsnet_micro: %s\n", what.c_str());
  std::exit(1);
}

Capture load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path + " (run bench/micro/capture.sh, or set LSNET_CAPTURES)");
  const Buffer file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Capture c;
  std::size_t at = 0;
  if (!take(file, at, c.seq) || !take(file, at, c.port)) fail(path + ": no header");
  while (at < file.size()) {
    Datagram d;
    std::uint32_t length = 0;
    if (!take(file, at, d.sender) || !take(file, at, length) || file.size() - at < length) {
      fail(path + ": torn datagram");
    }
    d.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                   file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    c.datagrams.push_back(std::move(d));
  }
  for (const Datagram& d : c.datagrams) {
    for (std::size_t at = 0; c.recordType == 0 && at + sizeof(nlmsghdr) <= d.bytes.size();) {
      nlmsghdr h;
      std::memcpy(&h, d.bytes.data() + at, sizeof h);
      if (h.nlmsg_len < sizeof h) break;
      if (h.nlmsg_type >= NLMSG_MIN_TYPE) c.recordType = h.nlmsg_type;
      at += NLMSG_ALIGN(h.nlmsg_len);
    }
  }
  // The reader itself, which the tests vouch for, takes the payloads out.
  Answer answer(c.seq, c.port, c.recordType);
  for (const Datagram& d : c.datagrams) {
    Result<Answer::Step> step =
        answer.feed(d.bytes, d.sender, [&](Bytes p) { c.payloads.emplace_back(p.begin(), p.end()); });
    if (!step.ok()) fail(path + ": the reader refuses it");
    if (step.value == Answer::Step::Done) break;
  }
  if (c.payloads.empty()) fail(path + ": no data messages");
  for (const Datagram& d : c.datagrams) {
    for (std::size_t at = 0; at + sizeof(nlmsghdr) <= d.bytes.size();) {
      nlmsghdr h;
      std::memcpy(&h, d.bytes.data() + at, sizeof h);
      if (h.nlmsg_len < sizeof h) break;
      ++c.messages;
      at += NLMSG_ALIGN(h.nlmsg_len);
    }
  }
  return c;
}

void perMessage(benchmark::State& state, const Capture& c) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.payloads.size()));
  std::size_t bytes = 0;
  for (const Buffer& p : c.payloads) bytes += p.size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The whole answer through the reader, payloads handed to a sink that only
// looks at their size. The reader walks the message headers and never the
// payloads, so its rate is counted in messages, not bytes.
void feedAnswer(benchmark::State& state, const Capture& c) {
  for (auto _ : state) {
    Answer answer(c.seq, c.port, c.recordType);
    std::size_t seen = 0;
    for (const Datagram& d : c.datagrams) {
      Result<Answer::Step> step = answer.feed(d.bytes, d.sender, [&](Bytes p) { seen += p.size(); });
      if (step.value == Answer::Step::Done) break;
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.messages));
}

void decodeLinks(benchmark::State& state, const Capture& c) {
  for (auto _ : state) {
    for (const Buffer& p : c.payloads) {
      Result<LinkInfo> link = decodeLinkMessage(p);
      benchmark::DoNotOptimize(link);
    }
  }
  perMessage(state, c);
}

// What listLinks does with the payloads: decode and keep every link.
void collectLinks(benchmark::State& state, const Capture& c) {
  for (auto _ : state) {
    ListCollector collector([](Bytes p) { return decodeLinkMessage(p); });
    for (const Buffer& p : c.payloads) collector.add(p);
    Result<std::vector<LinkInfo>> links = std::move(collector).finish({});
    benchmark::DoNotOptimize(links);
  }
  perMessage(state, c);
}

// What listAddrs does with the payloads: read every address and group them
// by link.
void collectAddrs(benchmark::State& state, const Capture& c) {
  for (auto _ : state) {
    ListCollector collector([](Bytes p) { return readAddrMessage(p); });
    for (const Buffer& p : c.payloads) collector.add(p);
    AddressBook book(std::move(collector).finish({}).value);
    benchmark::DoNotOptimize(book);
  }
  perMessage(state, c);
}

void decodeRoutes(benchmark::State& state, const Capture& c) {
  for (auto _ : state) {
    for (const Buffer& p : c.payloads) {
      auto route = decodeRouteMessage(p);
      benchmark::DoNotOptimize(route);
    }
  }
  perMessage(state, c);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* dir = std::getenv("LSNET_CAPTURES");
  const std::string base = dir != nullptr ? dir : LSNET_CAPTURES_DIR;

  // Loaded once and kept for the whole run; the benchmarks only read them.
  static std::vector<std::pair<std::string, Capture>> captures;
  for (const char* where : {"host", "container"}) {
    for (const char* what : {"links", "addrs", "routes", "lookup"}) {
      const std::string name = std::string(where) + "-" + what;
      captures.emplace_back(name, load(base + "/" + name + ".answer"));
    }
  }
  for (const auto& [name, capture] : captures) {
    const Capture* c = &capture;
    benchmark::RegisterBenchmark(("Answer::feed/" + name).c_str(),
                                 [c](benchmark::State& s) { feedAnswer(s, *c); });
    const std::string what = name.substr(name.find('-') + 1);
    if (what == "links" || what == "lookup") {
      benchmark::RegisterBenchmark(("decodeLinkMessage/" + name).c_str(),
                                   [c](benchmark::State& s) { decodeLinks(s, *c); });
    }
    if (what == "links") {
      benchmark::RegisterBenchmark(("listLinks/" + name).c_str(),
                                   [c](benchmark::State& s) { collectLinks(s, *c); });
    }
    if (what == "addrs") {
      benchmark::RegisterBenchmark(("listAddrs/" + name).c_str(),
                                   [c](benchmark::State& s) { collectAddrs(s, *c); });
    }
    if (what == "routes") {
      benchmark::RegisterBenchmark(("decodeRouteMessage/" + name).c_str(),
                                   [c](benchmark::State& s) { decodeRoutes(s, *c); });
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
