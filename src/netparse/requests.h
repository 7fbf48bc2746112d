// The bytes of every request lsnet sends, in one place: the queries send
// them, and the capture tools send the same ones to record real answers.
// nlmsg_seq and nlmsg_pid are left 0; the exchange fills them in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

template <std::size_t Size>
class RequestBuilder;

// One request message, held in place (no allocation).
class Request {
 public:
  static constexpr std::size_t kCapacity = 64;
  std::span<std::uint8_t> bytes() { return {bytes_.data(), size_}; }
  std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }

 private:
  template <std::size_t Size>
  friend class RequestBuilder;
  std::array<std::uint8_t, kCapacity> bytes_{};
  std::size_t size_ = 0;
};

// Lays out a Request of which Size bytes are in place. The size is part of
// the type and every append gives a builder of the larger size, so a value
// that would not fit is refused when the request is compiled: nothing is
// ever left out of a request at run time.
template <std::size_t Size = 0>
class RequestBuilder {
 public:
  static_assert(Size % 4 == 0 && Size <= Request::kCapacity);

  // Only an empty request is begun; the others come from append.
  RequestBuilder()
    requires(Size == 0)
  = default;

  // The size after a value of type T and its padding: netlink aligns every
  // part of a message to 4 bytes.
  template <class T>
  static constexpr std::size_t kSizeWith = (Size + sizeof(T) + 3) & ~std::size_t{3};

  // The bytes of a trivially copyable value, then zero bytes up to the next
  // multiple of 4.
  template <class T>
    requires std::is_trivially_copyable_v<T> && (kSizeWith<T> <= Request::kCapacity)
  RequestBuilder<kSizeWith<T>> append(const T& value) const {
    RequestBuilder<kSizeWith<T>> next(bytes_);
    std::memcpy(next.bytes_.data() + Size, &value, sizeof value);
    return next;
  }

  // The request as laid out so far.
  Request request() const {
    Request r;
    r.bytes_ = bytes_;
    r.size_ = Size;
    return r;
  }

 private:
  template <std::size_t>
  friend class RequestBuilder;
  explicit RequestBuilder(const std::array<std::uint8_t, Request::kCapacity>& bytes) : bytes_(bytes) {}
  std::array<std::uint8_t, Request::kCapacity> bytes_{};
};

// RTM_GETLINK dump of every link, with IFLA_EXT_MASK = RTEXT_FILTER_VF.
Request linkDumpRequest();

// RTM_GETLINK of the link with this index, with the same mask.
// The index is signed on the wire; one above INT32_MAX names no link.
Request linkLookupRequest(std::uint32_t index);

// RTM_GETADDR dump of the IPv4 addresses of every link.
Request addrDumpRequest();

// RTM_GETROUTE dump of the IPv4 routes of every table; no table is named.
Request routeDumpRequest();

// RTM_GETNSID of the namespace that the descriptor fd is open on (NETNSA_FD).
Request namespaceIdRequest(int fd);

// The type of the records that answer a request of type requestType (one of
// the four above): RTM_NEWLINK for RTM_GETLINK, and so on; 0, which no
// record has, for any other.
std::uint16_t answerTypeOf(std::uint16_t requestType);
