// Bounds-checked reading of kernel bytes. The decoders of message bodies and
// of the values inside them read through ByteReader, so no length that came
// from the kernel is trusted before it is checked. Three loops keep an offset
// of their own instead and write the same checks out where they read: the
// attribute walk (netparse/attributes.h), the split of a datagram into
// messages (netparse/answer.cpp) and the getdents64 record reader
// (netparse/dirents.cpp). They run for every attribute, message and entry of
// every namespace the partner search visits, so each is written as one
// offset and one length read a step; each says beside its loop what it
// checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

using Bytes = std::span<const std::uint8_t>;

class ByteReader {
 public:
  explicit ByteReader(Bytes b) : rest_(b) {}
  std::size_t remaining() const { return rest_.size(); }
  Bytes rest() const { return rest_; }

  std::optional<Bytes> take(std::size_t n) {
    if (n > rest_.size()) return std::nullopt;
    Bytes head = rest_.first(n);
    rest_ = rest_.subspan(n);
    return head;
  }
  void skip(std::size_t n) { rest_ = rest_.subspan(n < rest_.size() ? n : rest_.size()); }

  template <class U>
  std::optional<U> read() {  // an integer or a kernel struct, copied out
    static_assert(std::is_trivially_copyable_v<U>);
    auto b = take(sizeof(U));
    if (!b) return std::nullopt;
    U v;
    std::memcpy(&v, b->data(), sizeof v);
    return v;
  }

 private:
  Bytes rest_;
};

// Reads a fixed-layout value from the start of bytes that must hold at least
// sizeof(U); nullopt when they are shorter.
template <class U>
std::optional<U> readAt(Bytes b) {
  return ByteReader(b).read<U>();
}
