#include "netparse/link.h"

#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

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

// The attribute types that readLinkMessage takes, one bit each.
constexpr std::uint64_t kTaken = (std::uint64_t{1} << IFLA_IFNAME) | (std::uint64_t{1} << IFLA_ADDRESS) |
                                 (std::uint64_t{1} << IFLA_MTU) | (std::uint64_t{1} << IFLA_LINK) |
                                 (std::uint64_t{1} << IFLA_LINK_NETNSID) | (std::uint64_t{1} << IFLA_LINKINFO);
static_assert(IFLA_IFNAME < 64 && IFLA_ADDRESS < 64 && IFLA_MTU < 64 && IFLA_LINK < 64 && IFLA_LINK_NETNSID < 64 &&
              IFLA_LINKINFO < 64);


// The last IFLA_INFO_KIND nested in one IFLA_LINKINFO, into kind; kind stays
// as it was when there is none. false for a malformed list.
bool readKind(Bytes linkInfo, Bytes& kind) {
  ByteReader reader(linkInfo);
  while (reader.remaining() > 0) {
    std::optional<Attribute> a = takeAttribute(reader);
    if (!a) return false;
    if (a->type == IFLA_INFO_KIND) kind = withoutLastByte(a->value);
  }
  return true;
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

// A container's namespace has a few links, whose names, addresses and kinds
// take a few dozen bytes each: storage of these sizes holds its dump.
constexpr std::size_t kUsualLinks = 4;
constexpr std::size_t kUsualBytes = 256;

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

// The storage of the thread's last dump, emptied. The partner search makes a
// dump in every namespace it visits and drops it before the next, so the
// dumps of a run take their storage from here and allocate nothing after
// the first.
struct Storage {
  std::vector<LinkKeys> keys;
  std::vector<std::uint8_t> bytes;
};
thread_local Storage spareStorage;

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

  // A walk of its own rather than walkAttributes or takeAttribute: this
  // runs over some fifty attributes a link in every namespace the partner
  // search visits, and has nothing to stop on but a malformed list, so it
  // keeps to one offset, reads each header once, and looks at the type only
  // for the few attributes it takes. The checks are takeAttribute's: a
  // header must fit, claim at least itself and no more than is left; the
  // last attribute may come without its padding (the offset then passes the
  // end, which ends the walk). When an attribute comes twice, the last one
  // counts; a number under 4 bytes is not taken.
  const Bytes list = payload.subspan(sizeof(ifinfomsg));
  const std::size_t size = list.size();
  std::size_t at = 0;
  while (at + sizeof(rtattr) <= size) {
    rtattr attr{};
    std::memcpy(&attr, list.data() + at, sizeof attr);
    if (attr.rta_len < sizeof(rtattr) || attr.rta_len > size - at) {
      markMalformed(read);
      return read;
    }
    const std::size_t valueAt = at + sizeof(rtattr);
    const std::size_t valueLength = attr.rta_len - sizeof(rtattr);
    at += RTA_ALIGN(attr.rta_len);
    const unsigned type = attr.rta_type & NLA_TYPE_MASK;
    if (type >= 64 || ((kTaken >> type) & 1U) == 0) continue;
    const Bytes value = list.subspan(valueAt, valueLength);
    switch (type) {
      case IFLA_IFNAME:
        view.name = withoutLastByte(value);
        break;
      case IFLA_ADDRESS:
        view.hardwareAddress = value;
        break;
      case IFLA_MTU:
        if (auto v = readAt<std::uint32_t>(value)) view.mtu = *v;
        break;
      case IFLA_LINK:
        if (auto v = readAt<std::uint32_t>(value)) view.keys.parentIndex = *v;
        break;
      case IFLA_LINK_NETNSID:
        if (auto v = readAt<std::int32_t>(value)) view.keys.parentNamespaceId = *v;
        break;
      case IFLA_LINKINFO:
        if (!readKind(value, view.kind)) {
          markMalformed(read);
          return read;
        }
        break;
      default:
        break;
    }
  }
  // One to three bytes left over: too short for a header.
  if (at < size) {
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

LinkDump::~LinkDump() {
  // A dump is moved a few times on its way up to the search; the ones moved
  // from hold nothing and need not look at the thread's storage.
  if (bytes_.empty() || bytes_.size() <= spareStorage.bytes.size()) return;
  // Swapped, not moved: the smaller storage that was spare goes with this
  // dump, and nothing is built in between. The bytes keep their size, which
  // is their room; only the keys are emptied.
  keys_.clear();
  keys_.swap(spareStorage.keys);
  bytes_.swap(spareStorage.bytes);
}

void LinkDump::keep(const LinkView& view) {
  if (keys_.capacity() == 0) {
    keys_.swap(spareStorage.keys);
    bytes_.swap(spareStorage.bytes);
    used_ = 0;
    keys_.reserve(kUsualLinks);
    if (bytes_.size() < kUsualBytes) bytes_.resize(kUsualBytes);
  }
  keys_.push_back(view.keys);
  Rest rest;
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
  if (bytes_.size() - used_ < need) bytes_.resize(std::max(2 * bytes_.size(), used_ + need));
  std::uint8_t* out = bytes_.data() + used_;
  std::memcpy(out, &rest, sizeof rest);
  out += sizeof rest;
  out = copySmall(out, view.name);
  out = copySmall(out, view.hardwareAddress);
  copySmall(out, view.kind);
  used_ += need;
}

std::vector<LinkInfo> LinkDump::decodeAll() const {
  std::vector<LinkInfo> links;
  links.reserve(keys_.size());
  ByteReader reader(Bytes(bytes_).first(std::min(used_, bytes_.size())));
  for (const LinkKeys& linkKeys : keys_) {
    auto rest = reader.read<Rest>();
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
