// The requests the capture tools send, laid out byte for byte as lsnet sends
// them, so that what they record is what lsnet reads. Shared by
// tools/capture_answers.cpp (fuzz corpora) and bench/micro/capture.cpp.
#pragma once

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace capture {

using Buffer = std::vector<std::uint8_t>;

template <class T>
void put(Buffer& out, const T& value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

// Header and one fixed body; nlmsg_len, seq and pid are filled by the sender.
template <class Body>
Buffer request(std::uint16_t type, std::uint16_t flags, const Body& body) {
  Buffer out;
  nlmsghdr h{};
  h.nlmsg_type = type;
  h.nlmsg_flags = flags;
  put(out, h);
  put(out, body);
  out.resize(NLMSG_ALIGN(out.size()), 0);
  return out;
}

// The link requests carry the extension mask lsnet asks for.
inline Buffer linkRequest(std::uint16_t flags, std::int32_t index) {
  ifinfomsg info{};
  info.ifi_family = AF_UNSPEC;
  info.ifi_index = index;
  Buffer out = request(RTM_GETLINK, flags, info);
  rtattr mask{};
  mask.rta_len = RTA_LENGTH(sizeof(std::uint32_t));
  mask.rta_type = IFLA_EXT_MASK;
  put(out, mask);
  put(out, static_cast<std::uint32_t>(RTEXT_FILTER_VF));
  return out;
}

}  // namespace capture
