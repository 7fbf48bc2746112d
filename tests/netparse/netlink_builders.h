// Builders for crafted rtnetlink bytes in tests: messages, attributes and
// whole datagrams, laid out and padded the way the kernel sends them.
// Everything lives in namespace nlb; a test file says `using namespace nlb;`.
#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace nlb {

using V = std::vector<std::uint8_t>;

// Appends the bytes of any trivially copyable value (an integer or a kernel
// struct) in host byte order.
template <class T>
inline void put(V& out, const T& value) {
  // resize + memcpy rather than insert: g++ 12 at -O2 misreads the
  // insert into an empty vector as an overflow.
  const std::size_t at = out.size();
  out.resize(at + sizeof value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

template <class T>
inline V raw(const T& value) {
  V out;
  put(out, value);
  return out;
}

inline V u16(std::uint16_t v) { return raw(v); }
inline V u32(std::uint32_t v) { return raw(v); }
inline V i32(std::int32_t v) { return raw(v); }

// The bytes of s followed by a NUL, as the kernel sends string attributes.
inline V cstr(std::string_view s) {
  V out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

// Concatenation of any number of byte vectors.
inline V cat(std::initializer_list<V> parts) {
  V out;
  for (const V& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Zero bytes up to the next multiple of 4 (the netlink and rtattr alignment).
inline V pad4(V v) {
  v.resize((v.size() + 3) & ~std::size_t{3}, 0);
  return v;
}

// One netlink message: a 16-byte header whose nlmsg_len covers header and
// body, then the body, padded to 4 bytes (nlmsg_len does not count the pad).
inline V msg(std::uint16_t type, std::uint16_t flags, std::uint32_t seq, std::uint32_t port,
             const V& body = {}) {
  nlmsghdr h{};
  h.nlmsg_len = static_cast<std::uint32_t>(sizeof h + body.size());
  h.nlmsg_type = type;
  h.nlmsg_flags = flags;
  h.nlmsg_seq = seq;
  h.nlmsg_pid = port;
  return pad4(cat({raw(h), body}));
}

// One rtattr: a 4-byte header whose rta_len covers header and value, then the
// value, padded to 4 bytes (rta_len does not count the pad).
inline V attr(std::uint16_t type, const V& value = {}) {
  rtattr h{};
  h.rta_len = static_cast<std::uint16_t>(sizeof h + value.size());
  h.rta_type = type;
  return pad4(cat({raw(h), value}));
}

// An rtattr header claiming rtaLen bytes, followed by exactly the given bytes,
// for lists that lie about their lengths.
inline V rawAttr(std::uint16_t rtaLen, std::uint16_t type, const V& bytes = {}) {
  rtattr h{};
  h.rta_len = rtaLen;
  h.rta_type = type;
  return cat({raw(h), bytes});
}

// An IPv4 address as the bytes of an attribute value.
inline V ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) { return {a, b, c, d}; }

// A nested attribute: the inner attributes, already built, as the value.
inline V nest(std::uint16_t type, std::initializer_list<V> inner) {
  return attr(static_cast<std::uint16_t>(type | NLA_F_NESTED), cat(inner));
}

// v without its last n bytes (all of them when n >= size).
inline V cut(V v, std::size_t n) {
  v.resize(n < v.size() ? v.size() - n : 0);
  return v;
}

// The first n bytes of v (all of v when n >= size).
inline V prefix(const V& v, std::size_t n) {
  return V(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n < v.size() ? n : v.size()));
}

// An NLMSG_ERROR body: the signed code, then the start of the request the
// kernel answers (here a bare header, as with NETLINK_CAP_ACK).
inline V errorBody(std::int32_t code) {
  nlmsghdr echoed{};
  echoed.nlmsg_len = sizeof echoed;
  return cat({i32(code), raw(echoed)});
}

// The fixed headers of the rtnetlink message bodies.
inline V ifinfo(int index, unsigned flags = 0, unsigned short type = 1 /* ARPHRD_ETHER */) {
  ifinfomsg m{};
  m.ifi_family = AF_UNSPEC;
  m.ifi_type = type;
  m.ifi_index = index;
  m.ifi_flags = flags;
  return raw(m);
}

inline V ifaddr(unsigned char family, unsigned char prefixlen, int index,
                unsigned char scope = 0, unsigned char flags = 0) {
  ifaddrmsg m{};
  m.ifa_family = family;
  m.ifa_prefixlen = prefixlen;
  m.ifa_flags = flags;
  m.ifa_scope = scope;
  m.ifa_index = static_cast<std::uint32_t>(index);
  return raw(m);
}

inline V rtmsgHeader(unsigned char family, unsigned char dstLen, unsigned char table,
                     unsigned char type = 1 /* RTN_UNICAST */, unsigned char scope = 0,
                     unsigned char protocol = 0, unsigned flags = 0) {
  rtmsg m{};
  m.rtm_family = family;
  m.rtm_dst_len = dstLen;
  m.rtm_table = table;
  m.rtm_type = type;
  m.rtm_scope = scope;
  m.rtm_protocol = protocol;
  m.rtm_flags = flags;
  return raw(m);
}

}  // namespace nlb
