// Links: the record, its decoder, and what the two link queries make of
// their answers.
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
};

// Decodes one RTM_NEWLINK payload (ifinfomsg + attributes). EINVAL when the
// payload is shorter than ifinfomsg or an attribute list, nested IFLA_LINKINFO
// included, is malformed. The record copies what it keeps.
// IFLA_IFNAME and IFLA_INFO_KIND lose their last byte, whatever it is (the
// kernel always ends them with a NUL); an empty IFLA_INFO_KIND counts as no
// kind. IFLA_MTU, IFLA_LINK and IFLA_LINK_NETNSID values under 4 bytes are
// ignored; longer ones give their first 4. When an attribute comes twice,
// the last one counts.
Result<LinkInfo> decodeLinkMessage(Bytes payload);

// What listLinks makes of the payloads of its dump, apart from the socket:
// fed each payload in order, then told how the exchange ended. The first
// decoding failure is kept and later payloads are not decoded.
class LinkCollector {
 public:
  void add(Bytes payload);
  // An exchange error other than the interruption gives no links and that
  // error; else a decoding failure gives no links and its error; else the
  // links, with the interruption error when the dump was interrupted.
  Result<std::vector<LinkInfo>> finish(const Error& exchange) &&;

 private:
  std::vector<LinkInfo> links_;
  Error decodeError_;
};

// What linkByIndex makes of the payloads of its lookup: any exchange error;
// else ENODEV when no link message came, EINVAL when more than one came, or
// the decoding of the one that came.
class SingleLink {
 public:
  void add(Bytes payload);
  Result<LinkInfo> finish(const Error& exchange) &&;

 private:
  int count_ = 0;
  Result<LinkInfo> first_;
};
