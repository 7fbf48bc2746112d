#include "netparse/link.h"

#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "netparse/attributes.h"

namespace {

// The kernel ends these strings with a NUL; the last byte is dropped as such.
Bytes withoutLastByte(Bytes value) { return value.empty() ? value : value.first(value.size() - 1); }

constexpr std::uint8_t kVeth[] = {'v', 'e', 't', 'h'};

// The attribute types that readLinkMessage takes.
constexpr std::uint64_t kTaken = typeBit(IFLA_IFNAME) | typeBit(IFLA_ADDRESS) | typeBit(IFLA_MTU) |
                                 typeBit(IFLA_LINK) | typeBit(IFLA_LINK_NETNSID) | typeBit(IFLA_LINKINFO);
static_assert(IFLA_IFNAME < 64 && IFLA_ADDRESS < 64 && IFLA_MTU < 64 && IFLA_LINK < 64 && IFLA_LINK_NETNSID < 64 &&
              IFLA_LINKINFO < 64);

// The last IFLA_INFO_KIND nested in one IFLA_LINKINFO, into kind; kind stays
// as it was when there is none. false for a malformed list.
bool readKind(Bytes linkInfo, Bytes& kind) {
  return walkAttributes(
      linkInfo,
      [&kind](const Attribute& a) {
        kind = withoutLastByte(a.value);
        return true;
      },
      typeBit(IFLA_INFO_KIND));
}

// A malformed message: no view, EINVAL.
void markMalformed(Result<LinkView>& read) { read = {{}, sysError(EINVAL)}; }

// The record a view stands for: an all-zero hardware address counts as
// none, and an empty kind as "device". The one place where records are made,
// from a message or from a dump's copy alike.
LinkInfo recordOf(const LinkView& v) {
  LinkInfo link;
  link.index = v.keys.index;
  link.name.assign(v.name.begin(), v.name.end());
  link.up = v.up;
  if (std::any_of(v.hardwareAddress.begin(), v.hardwareAddress.end(), [](std::uint8_t b) { return b != 0; })) {
    link.hardwareAddress.assign(v.hardwareAddress.begin(), v.hardwareAddress.end());
  }
  link.mtu = v.mtu;
  link.parentIndex = v.keys.parentIndex;
  if (!v.kind.empty()) link.kind.assign(v.kind.begin(), v.kind.end());
  link.parentNamespaceId = v.keys.parentNamespaceId;
  return link;
}

// Copies value to out and gives the end of the copy. The values a dump
// keeps are a few bytes each (a name, a hardware address, a kind): up to 16
// they are moved in at most two overlapping words, fixed-size copies that
// the compiler makes in place, instead of a call to the C library's.
// n bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as a first and a last word.
template <class Word>
[[gnu::always_inline]] inline void copyEnds(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
  Word head = 0;
  Word tail = 0;
  std::memcpy(&head, in, sizeof head);
  std::memcpy(&tail, in + n - sizeof tail, sizeof tail);
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + n - sizeof tail, &tail, sizeof tail);
}

[[gnu::always_inline]] inline std::uint8_t* copySmall(std::uint8_t* out, Bytes value) {
  const std::size_t n = value.size();
  const std::uint8_t* in = value.data();
  if (n > 16) {
    std::memcpy(out, in, n);
  } else if (n >= 8) {
    copyEnds<std::uint64_t>(out, in, n);
  } else if (n >= 4) {
    copyEnds<std::uint32_t>(out, in, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
  return out + n;
}

}  // namespace

Result<LinkView> readLinkMessage(Bytes payload) {
  // Filled in place and handed back as it is, on every way out, so that the
  // view is never copied into its result: it is read for every link of every
  // namespace the search visits.
  Result<LinkView> read;
  LinkView& view = read.value;
  auto header = readAt<ifinfomsg>(payload);
  if (!header) {
    markMalformed(read);
    return read;
  }
  view.keys.index = header->ifi_index;
  view.up = (header->ifi_flags & IFF_UP) != 0;

  // When an attribute comes twice, the last one counts; a number under 4
  // bytes is not taken.
  const bool whole = walkAttributes(
      payload.subspan(sizeof(ifinfomsg)),
      [&view](const Attribute& attr) {
        switch (attr.type) {
          case IFLA_IFNAME:
            view.name = withoutLastByte(attr.value);
            break;
          case IFLA_ADDRESS:
            view.hardwareAddress = attr.value;
            break;
          case IFLA_MTU:
            if (auto v = readAt<std::uint32_t>(attr.value)) view.mtu = *v;
            break;
          case IFLA_LINK:
            if (auto v = readAt<std::uint32_t>(attr.value)) view.keys.parentIndex = *v;
            break;
          case IFLA_LINK_NETNSID:
            if (auto v = readAt<std::int32_t>(attr.value)) view.keys.parentNamespaceId = *v;
            break;
          case IFLA_LINKINFO:
            return readKind(attr.value, view.kind);
          default:
            break;
        }
        return true;
      },
      kTaken);
  if (!whole) {
    markMalformed(read);
    return read;
  }
  view.keys.veth = std::equal(view.kind.begin(), view.kind.end(), std::begin(kVeth), std::end(kVeth));
  return read;
}

Result<LinkInfo> decodeLinkMessage(Bytes payload) {
  Result<LinkView> view = readLinkMessage(payload);
  if (!view.ok()) return {{}, view.error};
  return {recordOf(view.value), {}};
}

// What a dump keeps: the keys of every link, and for each link, one after
// another in bytes, its Rest and then its name, hardware address and kind.
struct LinkDump::Storage {
  struct Rest {
    bool up = false;
    std::uint32_t mtu = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t addressLength = 0;
    std::uint32_t kindLength = 0;
  };
  std::vector<LinkKeys> keys;
  // Room for the copies, of which the first used bytes are filled: its size
  // is its room, so that a copy needs no clearing of its bytes first.
  std::vector<std::uint8_t> bytes;
  std::size_t used = 0;
};

namespace {

// The storage of the thread's last dump, emptied. The partner search makes a
// dump in every namespace it visits and drops it before the next, so the
// dumps of a run take their storage from here and allocate nothing after
// the first.
thread_local std::unique_ptr<LinkDump::Storage> spareStorage;

// A container's namespace has a few links, whose names, addresses and kinds
// take a few dozen bytes each: storage of these sizes holds its dump.
constexpr std::size_t kUsualLinks = 4;
constexpr std::size_t kUsualBytes = 256;

// The storage of a dump's first link: the thread's spare, or new storage of
// the usual size.
[[gnu::noinline]] std::unique_ptr<LinkDump::Storage> takeStorage() {
  if (spareStorage) return std::move(spareStorage);
  auto storage = std::make_unique<LinkDump::Storage>();
  storage->keys.reserve(kUsualLinks);
  storage->bytes.resize(kUsualBytes);
  return storage;
}

}  // namespace

void LinkDump::GiveBack::operator()(Storage* storage) const noexcept {
  std::unique_ptr<Storage> owned(storage);
  if (spareStorage) return;
  owned->keys.clear();
  owned->used = 0;
  spareStorage = std::move(owned);
}

std::span<const LinkKeys> LinkDump::keys() const {
  if (!storage_) return {};
  return storage_->keys;
}

void LinkDump::keep(const LinkView& view) {
  if (!storage_) storage_.reset(takeStorage().release());
  Storage& s = *storage_;
  s.keys.push_back(view.keys);
  Storage::Rest rest;
  rest.up = view.up;
  rest.mtu = view.mtu;
  // Attribute values are under 64 KiB: their lengths fit.
  rest.nameLength = static_cast<std::uint32_t>(view.name.size());
  rest.addressLength = static_cast<std::uint32_t>(view.hardwareAddress.size());
  rest.kindLength = static_cast<std::uint32_t>(view.kind.size());
  // Plain copies into room already made: this runs for every link of every
  // namespace the search visits, and the room, taken over from the thread's
  // last dump, seldom has to grow (which is when its new part is cleared).
  const std::size_t need = sizeof rest + view.name.size() + view.hardwareAddress.size() + view.kind.size();
  if (s.bytes.size() - s.used < need) s.bytes.resize(std::max(2 * s.bytes.size(), s.used + need));
  std::uint8_t* out = s.bytes.data() + s.used;
  std::memcpy(out, &rest, sizeof rest);
  out += sizeof rest;
  out = copySmall(out, view.name);
  out = copySmall(out, view.hardwareAddress);
  copySmall(out, view.kind);
  s.used += need;
}

std::vector<LinkInfo> LinkDump::decodeAll() const {
  std::vector<LinkInfo> links;
  if (!storage_) return links;
  const Storage& s = *storage_;
  links.reserve(s.keys.size());
  ByteReader reader(Bytes(s.bytes).first(std::min(s.used, s.bytes.size())));
  for (const LinkKeys& linkKeys : s.keys) {
    auto rest = reader.read<Storage::Rest>();
    if (!rest) break;
    LinkView view;
    view.keys = linkKeys;
    view.up = rest->up;
    view.mtu = rest->mtu;
    auto name = reader.take(rest->nameLength);
    auto address = reader.take(rest->addressLength);
    auto kind = reader.take(rest->kindLength);
    if (!name || !address || !kind) break;
    view.name = *name;
    view.hardwareAddress = *address;
    view.kind = *kind;
    links.push_back(recordOf(view));
  }
  return links;
}
