// Bounds-checked reading of kernel bytes. Every parser of outside input goes
// through ByteReader, so no length that came from the kernel is ever trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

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

// A non-owning reference to a callable, so the hot paths can hand out views
// without std::function's allocation.
template <class Sig>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  // Implicit because it is used like a function parameter; the requires-clause
  // keeps copies and moves on the implicit constructors.
  // cppcheck-suppress noExplicitConstructor
  FunctionRef(F&& f)  // NOLINT(google-explicit-constructor,bugprone-forwarding-reference-overload): see above
      : obj_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};
