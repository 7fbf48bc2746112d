// Links: the record and its decoder, and the keys that the partner search
// matches links on, with the dump that keeps them beside its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

// What the partner search matches a link on: the fields of these names that
// decodeLinkMessage gives, and whether its kind is "veth".
struct LinkKeys {
  std::int32_t index = 0;
  bool veth = false;
  std::uint32_t parentIndex = 0;
  std::optional<std::int32_t> parentNamespaceId;
};

// One link message as read, before anything is copied: the keys, and views
// into the payload of what the whole record is made of. Valid only as long
// as the payload.
struct LinkView {
  LinkKeys keys;
  bool up = false;
  std::uint32_t mtu = 0;
  Bytes name;             // IFLA_IFNAME without its last byte
  Bytes hardwareAddress;  // IFLA_ADDRESS as it came
  Bytes kind;             // IFLA_INFO_KIND without its last byte
};

// Reads one RTM_NEWLINK payload without copying or allocating anything.
// decodeLinkMessage is this reading made into a record, so the two fail
// (EINVAL) on the same payloads and agree on every field.
Result<LinkView> readLinkMessage(Bytes payload);

// A link dump kept as it came: the keys of every link, and a copy of what
// the whole records are made of (name, hardware address, kind; a few dozen
// bytes a link where its message has some 1.5 KB), from which they are made
// only when asked, so that a namespace where the search finds nothing costs
// no records. The collector of the dump fills it through keep().
class LinkDump {
 public:
  LinkDump() = default;

  // One entry per link, in the kernel's order.
  std::span<const LinkKeys> keys() const;

  // Every link in full, in the order of keys(): what decodeLinkMessage gives
  // for each message of the dump.
  std::vector<LinkInfo> decodeAll() const;

  // Keeps one link, copying what it needs of view.
  void keep(const LinkView& view);

  struct Storage;

 private:
  // When the dump goes, its storage is kept for the next dump of the thread.
  struct GiveBack {
    void operator()(Storage* storage) const noexcept;
  };
  // Behind one pointer, so that handing the dump up from the collector to
  // the search moves one word; none until the first link is kept.
  std::unique_ptr<Storage, GiveBack> storage_;
};
