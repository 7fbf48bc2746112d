#include "netparse/dirents.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// d_ino, d_off, d_reclen and d_type come before the name.
constexpr std::size_t kHeader = 8 + 8 + 2 + 1;
constexpr std::size_t kReclenAt = 16;
// The shortest record that is not refused: the header and one byte, its NUL.
constexpr std::size_t kMinRecord = kHeader + 1;

// 8 bytes as a number whose lowest byte is the first.
std::uint64_t loadLittle(const std::uint8_t* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Marks the first zero byte of w (lowest first) by its top bit, and maybe
// some bytes above it, never one below. None when w has no zero byte.
std::uint64_t zeroMarks(std::uint64_t w) { return (w - 0x0101010101010101U) & ~w & 0x8080808080808080U; }

// Where the first zero byte of w is, or 8 when it has none.
unsigned firstZeroByte(std::uint64_t w) {
  const std::uint64_t marks = zeroMarks(w);
  return marks == 0 ? 8 : static_cast<unsigned>(std::countr_zero(marks)) / 8;
}

// w with its first zero byte and every byte after it cleared; w itself when
// it has no zero byte. The lowest mark alone is exact.
std::uint64_t beforeFirstZero(std::uint64_t w) {
  const std::uint64_t marks = zeroMarks(w);
  return w & (((marks & (~marks + 1)) >> 7) - 1);
}

// The key of a name whose first bytes, lowest first and zeros after its end,
// are w.
std::uint64_t keyOf(std::uint64_t w) { return __builtin_bswap64(w); }

// The first 8 bytes of p, fewer than 8 of them padded with zeros, lowest
// first.
std::uint64_t firstWord(const std::uint8_t* p, std::size_t n) {
  if (n >= 8) return loadLittle(p);
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{p[i]} << (8 * i);
  return w;
}

// Puts w's bytes at p, the lowest first.
void storeLittle(char* p, std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  std::memcpy(p, &w, sizeof w);
}

// How many bytes of field come before its first NUL: size when it has none.
// first is firstWord(field, size).
std::size_t nameLength(const std::uint8_t* field, std::size_t size, std::uint64_t first) {
  // A short field is padded with zeros from its end on, so that a length of
  // size is a field without a NUL there too.
  std::size_t length = firstZeroByte(first);
  if (length < 8) return length;
  while (length + 8 <= size) {
    const unsigned zero = firstZeroByte(loadLittle(field + length));
    if (zero < 8) return length + zero;
    length += 8;
  }
  while (length < size && field[length] != 0) ++length;
  return length;
}

// "." and "..", as the first word of a name with zeros after its end.
constexpr std::uint64_t kDot = '.';
constexpr std::uint64_t kDotDot = kDot | (kDot << 8);

}  // namespace

NamespaceEntries::Storage& NamespaceEntries::spare() {
  thread_local Storage storage;
  return storage;
}

NamespaceEntries::NamespaceEntries(NamespaceEntries&& other) noexcept
    : storage_(std::exchange(other.storage_, Storage{})) {}

NamespaceEntries& NamespaceEntries::operator=(NamespaceEntries&& other) noexcept {
  if (this == &other) return *this;
  // What this listing held goes the way of any dropped listing, and other is
  // left with none.
  NamespaceEntries dropped(std::move(*this));
  std::swap(storage_, other.storage_);
  return *this;
}

NamespaceEntries::~NamespaceEntries() {
  // Given back only when it has more room than the spare: of two listings
  // alive at once, the larger storage is the one kept.
  const auto room = [](const Storage& s) { return s.bytes.size() + s.slices.size() * sizeof(Slice); };
  Storage& kept = spare();
  if (room(storage_) <= room(kept)) return;
  storage_.used = 0;
  storage_.count = 0;
  std::swap(storage_, kept);
}

void NamespaceEntries::makeRoom(std::size_t names, std::size_t nameBytes) {
  Storage& s = storage_;
  if (s.bytes.empty() && s.slices.empty()) std::swap(s, spare());
  // The room, once made, is what every listing after reuses; where it has
  // to grow, it doubles.
  const std::size_t needBytes = s.used + nameBytes + sizeof(std::uint64_t);
  if (s.bytes.size() < needBytes) s.bytes.resize(std::max(needBytes, 2 * s.bytes.size()));
  const std::size_t needSlices = s.count + names;
  if (s.slices.size() < needSlices) s.slices.resize(std::max(needSlices, 2 * s.slices.size()));
}

Error NamespaceEntries::append(std::string_view name) {
  if (name.size() > std::numeric_limits<std::uint32_t>::max() - sizeof(std::uint64_t) - storage_.used) {
    return sysError(EOVERFLOW);
  }
  makeRoom(1, name.size());
  Storage& s = storage_;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  s.slices[s.count++] = {keyOf(firstWord(bytes, name.size())), static_cast<std::uint32_t>(s.used),
                         static_cast<std::uint32_t>(name.size())};
  if (!name.empty()) std::memcpy(s.bytes.data() + s.used, name.data(), name.size());
  s.used += name.size();
  return {};
}

void NamespaceEntries::putInByteOrder() {
  Slice* const first = storage_.slices.data();
  Slice* const last = first + storage_.count;
  if (last - first < 2) return;
  const auto less = [this](const Slice& a, const Slice& b) { return before(a, b); };
  // tmpfs lists a directory newest first, so names made one after another
  // (as `ip netns add` makes them) come in reverse order: that costs one
  // comparison a name and a reversal instead of a sort, for every veth link.
  const Slice* at = first;
  while (at + 1 != last && !less(at[0], at[1])) ++at;
  if (at + 1 == last) {
    std::reverse(first, last);
  } else if (!std::is_sorted(first, last, less)) {
    std::sort(first, last, less);
  }
}

Error appendEntryNames(Bytes records, NamespaceEntries& names) {
  using Storage = NamespaceEntries::Storage;
  using Slice = NamespaceEntries::Slice;
  // Offsets and lengths are kept in 32 bits.
  if (records.size() > std::numeric_limits<std::uint32_t>::max() - sizeof(std::uint64_t) - names.storage_.used) {
    return sysError(EOVERFLOW);
  }
  // The records hold more bytes than their names, and as many names as
  // there is room for shortest records at most.
  names.makeRoom(records.size() / kMinRecord, records.size());
  Storage& s = names.storage_;
  // This runs for every entry of every read, and the directory is read once
  // for every veth link: the walk keeps to one offset, looks for the NUL a
  // word at a time, copies a name of up to 8 bytes as one word, and writes
  // names and slices into room made for them, through pointers of its own
  // (the bytes it writes could alias the storage's fields, which would then
  // be read again after every name). The checks are those of a ByteReader.
  const std::uint8_t* const data = records.data();
  const std::size_t size = records.size();
  char* const bytes = s.bytes.data();
  std::size_t used = s.used;
  Slice* slot = s.slices.data() + s.count;
  Slice* const firstSlot = slot;
  Error error;
  std::size_t at = 0;
  while (at < size) {
    if (size - at < kReclenAt + sizeof(std::uint16_t)) {
      error = sysError(EINVAL);
      break;
    }
    std::uint16_t reclen = 0;
    std::memcpy(&reclen, data + at + kReclenAt, sizeof reclen);
    if (reclen <= kHeader || reclen > size - at) {
      error = sysError(EINVAL);
      break;
    }
    const std::uint8_t* const field = data + at + kHeader;
    const std::size_t fieldSize = reclen - kHeader;
    at += reclen;

    const std::uint64_t first = firstWord(field, fieldSize);
    const std::size_t length = nameLength(field, fieldSize, first);
    if (length == fieldSize) {
      error = sysError(EINVAL);
      break;
    }
    // The name's first bytes without what follows its NUL: equal to "." or
    // ".." only for those names, as a longer name has no zero in its first
    // word.
    const std::uint64_t head = beforeFirstZero(first);
    if (head == kDot || head == kDotDot) continue;
    const std::uint64_t key = keyOf(head);

    if (length <= 8) {
      storeLittle(bytes + used, head);  // the room has the word
    } else {
      std::memcpy(bytes + used, field, length);
    }
    *slot++ = {key, static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(length)};
    used += length;
  }
  s.used = used;
  s.count += static_cast<std::size_t>(slot - firstSlot);
  return error;
}
