// Links: the record and its decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"

struct LinkInfo {
  std::int32_t index = 0;
  std::string name;                           // IFLA_IFNAME without its NUL
  bool up = false;                            // IFF_UP: administrative state
  std::vector<std::uint8_t> hardwareAddress;  // empty when absent or all zero
  std::uint32_t mtu = 0;
  std::uint32_t parentIndex = 0;              // IFLA_LINK
  std::string kind = "device";                // IFLA_INFO_KIND without its NUL; "device"
                                              // when there is none or it is empty
  // IFLA_LINK_NETNSID: present when the parent lives in another namespace,
  // as the id that this link's namespace gives that one.
  std::optional<std::int32_t> parentNamespaceId;

  bool isVeth() const { return kind == "veth"; }
};

// Decodes one RTM_NEWLINK payload (ifinfomsg + attributes). EINVAL when the
// payload is shorter than ifinfomsg, an attribute list, nested IFLA_LINKINFO
// included, is malformed, or IFLA_MTU, IFLA_LINK or IFLA_LINK_NETNSID holds
// fewer than its 4 bytes (a longer one gives its first 4). IFLA_IFNAME and
// IFLA_INFO_KIND lose their last byte, whatever it is (the kernel always ends
// them with a NUL); an empty IFLA_INFO_KIND counts as no kind. When an
// attribute comes twice, the last one counts.
Result<LinkInfo> decodeLinkMessage(Bytes payload);
