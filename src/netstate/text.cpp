#include "netstate/text.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

// These run once per address line, so they build into one reserved string
// and avoid streams and locale lookups.

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

void appendHexByte(std::string& out, std::uint8_t b) {
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0xf]);
}

void appendHexBytes(std::string& out, Bytes bytes) {
  for (std::uint8_t b : bytes) appendHexByte(out, b);
}

void appendDecimal(std::string& out, int value) {
  char digits[16];
  auto* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

bool isMapped(Bytes address) {
  if (address.size() != 16) return false;
  for (std::size_t i = 0; i < sizeof kMappedPrefix; ++i)
    if (address[i] != kMappedPrefix[i]) return false;
  return true;
}

// An IPv4-mapped address stands for its IPv4 address everywhere it is shown.
Bytes reduceMapped(Bytes address) { return isMapped(address) ? address.last(4) : address; }

void appendDotted(std::string& out, Bytes four) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (i != 0) out.push_back('.');
    appendDecimal(out, four[i]);
  }
}

void appendGroup(std::string& out, unsigned group) {
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    unsigned digit = (group >> shift) & 0xf;
    if (digit == 0 && !started && shift != 0) continue;
    started = true;
    out.push_back(kHex[digit]);
  }
}

// RFC 5952: the longest run of two or more zero groups becomes "::", the
// first one when runs tie; a lone zero group stays "0".
void appendIPv6(std::string& out, Bytes sixteen) {
  std::array<unsigned, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) groups[i] = (unsigned{sixteen[2 * i]} << 8) | sixteen[2 * i + 1];

  int bestStart = -1;
  int bestLen = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLen) {
      bestStart = i;
      bestLen = j - i;
    }
    i = j;
  }

  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      out += "::";
      i += bestLen - 1;
      continue;
    }
    // A separator is needed unless "::" was just written.
    if (i != 0 && i != bestStart + bestLen) out.push_back(':');
    appendGroup(out, groups[i]);
  }
}

// A mask of ones followed by zeros gives its length; anything else -1.
int maskLength(Bytes mask) {
  int length = 0;
  std::size_t i = 0;
  for (; i < mask.size() && mask[i] == 0xff; ++i) length += 8;
  if (i < mask.size()) {
    std::uint8_t b = mask[i];
    while ((b & 0x80) != 0) {
      b = static_cast<std::uint8_t>(b << 1);
      ++length;
    }
    if (b != 0) return -1;
    for (++i; i < mask.size(); ++i)
      if (mask[i] != 0) return -1;
  }
  return length;
}

}  // namespace

std::string hardwareAddressText(Bytes address) {
  std::string out;
  if (address.empty()) return out;
  out.reserve(address.size() * 3 - 1);
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) out.push_back(':');
    appendHexByte(out, address[i]);
  }
  return out;
}

std::string addressText(Bytes address) {
  std::string out;
  if (address.empty()) return "<nil>";
  if (address.size() == 4 || isMapped(address)) {
    out.reserve(15);
    appendDotted(out, reduceMapped(address));
  } else if (address.size() == 16) {
    out.reserve(39);
    appendIPv6(out, address);
  } else {
    out.reserve(1 + 2 * address.size());
    out.push_back('?');
    appendHexBytes(out, address);
  }
  return out;
}

std::string prefixText(Bytes address, int prefixLength) {
  Bytes ip = reduceMapped(address);
  if (ip.size() != 4 && ip.size() != 16) return "<nil>";
  if (prefixLength < 0 || prefixLength > static_cast<int>(ip.size() * 8)) return "<nil>";
  std::string out = addressText(ip);
  out.push_back('/');
  appendDecimal(out, prefixLength);
  return out;
}

std::string prefixTextMask(Bytes address, Bytes mask) {
  Bytes ip = reduceMapped(address);
  if (ip.size() != 4 && ip.size() != 16) return "<nil>";
  // An IPv4 address may come with a 16-byte mask; its last four bytes are
  // the ones that apply to the address.
  if (ip.size() == 4 && mask.size() == 16) mask = mask.last(4);
  if (mask.size() != ip.size()) return "<nil>";
  std::string out = addressText(ip);
  out.push_back('/');
  int length = maskLength(mask);
  if (length >= 0)
    appendDecimal(out, length);
  else
    appendHexBytes(out, mask);
  return out;
}
