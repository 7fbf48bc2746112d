// The run when memory runs out, with an allocator that fails on request:
// what was earned is still told, and nothing on the way out needs memory.
// A binary of its own, since it replaces the global operator new.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>

#include "report/fake_kernel.h"
#include "report/run.h"

namespace {

bool failAllocations = false;
long allocationsLeft = -1;  // how many more succeed; -1 for no limit

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsLeft == 0) failAllocations = true;
  if (allocationsLeft > 0) --allocationsLeft;
  if (failAllocations) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  if (allocationsLeft == 0) failAllocations = true;
  if (allocationsLeft > 0) --allocationsLeft;
  if (failAllocations) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { std::free(p); }

namespace {

using namespace fake;

// Standard error into room of its own, so that telling needs no memory.
struct Err {
  std::array<char, 4096> bytes{};
  std::size_t used = 0;
  void put(std::string_view piece) {
    for (char c : piece) {
      if (used < bytes.size()) bytes[used++] = c;
    }
  }
  std::string_view text() const { return {bytes.data(), used}; }
};

struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Runs the report over kernel, memory running out at the query that the
// log line when names.
Ran runOutOfMemoryAt(fake::Kernel& kernel, const std::string& when) {
  kernel.onQuery = [&when](const std::string& what) {
    if (what == when) failAllocations = true;
  };
  Err err;
  Ran r;
  r.out.reserve(64 * 1024);  // the report's bytes, written before memory runs out
  Output out(r.out, false);
  r.status = runAndTell(out, kernel, {}, [&err](std::string_view piece) { err.put(piece); });
  failAllocations = false;
  allocationsLeft = -1;
  kernel.onQuery = nullptr;
  r.err = std::string(err.text());
  return r;
}

fake::Kernel host() {
  fake::Kernel k;
  k.start.links = {link(1, "lo", true), veth0()};
  k.named = {{"blue", blue()}};
  return k;
}

// Memory runs out inside the partner's namespace, and the way back fails
// too: the failed return is told, then "out of memory", status 1; nothing
// aborts on the way out.
TEST(OutOfMemory, AfterAFailedReturnStillTellsAndEnds) {
  fake::Kernel kernel = host();
  kernel.returnError = sysError(ENOMEM);
  const Ran r = runOutOfMemoryAt(kernel, "links blue");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lsnet: could not return to the start namespace: cannot allocate memory\nout of memory\n");
  EXPECT_EQ(r.out, "");
}

// What the run had earned before memory ran out comes first: at every point
// where memory may run out, standard error is lines of the whole run's, in
// its order, then "out of memory"; and where it runs out late, all of them.
TEST(OutOfMemory, EarnedLinesComeFirst) {
  const auto crowded = [] {
    fake::Kernel k = host();
    k.named["a"] = blue();
    k.named["a"].id = 9;
    k.named["a"].idError = sysError(EMFILE);
    k.named["b"] = blue();
    k.named["b"].id = 8;
    k.named["b"].openError = sysError(EPERM);
    for (int i = 0; i < 40; ++i) k.start.routes.push_back(route({10, 0, static_cast<std::uint8_t>(i), 0}, 24, 7));
    return k;
  };
  fake::Kernel whole = crowded();
  const Ran all = runOutOfMemoryAt(whole, "");
  ASSERT_EQ(all.status, 1);
  const std::string earned =
      "lsnet: incomplete report: partner of veth0: namespace a: too many open files\n"
      "lsnet: not every named namespace could be searched for veth partners: that needs root (CAP_SYS_ADMIN)\n";
  ASSERT_EQ(all.err, earned);
  bool wholeThenOut = false;
  for (long budget = 0;; ++budget) {
    SCOPED_TRACE(budget);
    fake::Kernel kernel = crowded();

    kernel.onQuery = nullptr;
    Err err;
    Ran r;
    r.out.reserve(64 * 1024);
    {
      Output out(r.out, false);
      allocationsLeft = budget;
      r.status = runAndTell(out, kernel, {}, [&err](std::string_view piece) { err.put(piece); });
      allocationsLeft = -1;
      failAllocations = false;
    }
    r.err = std::string(err.text());
    // Whatever was open when memory ran out is closed, and the thread is home.
    EXPECT_TRUE(kernel.settled());
    EXPECT_EQ(kernel.origClosed, 1);
    if (r.err == all.err) break;  // memory lasted
    EXPECT_EQ(r.status, 1);
    const std::string out = "out of memory\n";
    ASSERT_GE(r.err.size(), out.size());
    EXPECT_EQ(r.err.substr(r.err.size() - out.size()), out);
    const std::string before = r.err.substr(0, r.err.size() - out.size());
    EXPECT_TRUE(before.empty() || before == earned.substr(0, earned.find('\n') + 1) || before == earned) << before;
    wholeThenOut = wholeThenOut || before == earned;
    ASSERT_LT(budget, 100000);
  }
  EXPECT_TRUE(wholeThenOut) << "no point where every earned line was told before running out";
}

}  // namespace
