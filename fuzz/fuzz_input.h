// Shared pieces of the fuzz targets: cutting the fuzzer's bytes into framed
// fields, and a check that stops the run loudly when a contract is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytes.h"

// abort() rather than assert(): a broken contract must be a crash that
// libFuzzer keeps, whether or not NDEBUG is set.
#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

// Reads the fields of a framed input in host byte order, as the kernel lays
// out its own numbers. A field cut short by the end of the input reads as
// zero, and a frame longer than what is left gets what is left, so every input
// means something and the fuzzer wastes no runs on rejected framing.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

  bool empty() const { return rest_.empty(); }

  template <class U>
  U number() {
    U v{};
    std::size_t n = rest_.size() < sizeof v ? rest_.size() : sizeof v;
    std::memcpy(&v, rest_.data(), n);
    rest_ = rest_.subspan(n);
    return v;
  }

  // The next frame, [u16 length][bytes], copied into a buffer of exactly its
  // size: the parsers get views, and only a buffer that ends where the frame
  // ends lets AddressSanitizer see a read past it.
  std::vector<std::uint8_t> frame() {
    std::size_t len = number<std::uint16_t>();
    if (len > rest_.size()) len = rest_.size();
    std::vector<std::uint8_t> out(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(len));
    rest_ = rest_.subspan(len);
    return out;
  }

 private:
  Bytes rest_;
};

// Reads every byte of a view, so a view that points outside its buffer is
// seen by AddressSanitizer at the place that handed it out.
inline void touch(Bytes b) {
  volatile std::uint8_t sink = 0;
  for (std::uint8_t x : b) sink = sink ^ x;
  (void)sink;
}
