// The bytes of every request lsnet sends, in one place: the queries send
// them, and the capture tools send the same ones to record real answers.
// nlmsg_seq and nlmsg_pid are left 0; the exchange fills them in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

// One request message, held in place (no allocation).
class Request {
 public:
  static constexpr std::size_t kCapacity = 64;
  std::span<std::uint8_t> bytes() { return {bytes_.data(), size_}; }
  std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }

  // Appends the bytes of a trivially copyable value, then zero bytes up to
  // the next multiple of 4, netlink's alignment. Every request here is a few
  // dozen bytes; one that would not fit is a mistake in this file, caught by
  // the static_asserts beside the builders and the tests.
  template <class T>
  void append(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (size_ + sizeof value > kCapacity) return;
    std::memcpy(bytes_.data() + size_, &value, sizeof value);
    size_ = std::min(kCapacity, (size_ + sizeof value + 3) & ~std::size_t{3});
  }

 private:
  std::array<std::uint8_t, kCapacity> bytes_{};
  std::size_t size_ = 0;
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
