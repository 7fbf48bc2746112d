#include "report/text.h"

#include <array>
#include <cstddef>

// These run for every address and route line, some eight for each
// container of a host: the digits are written by hand into a buffer on the
// stack, and the string is made once, from it.

namespace {

constexpr char kHex[] = "0123456789abcdef";

// value (0 to 255) in decimal at out; the end of what was written.
char* putDecimal(char* out, unsigned value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

// The dotted quad of address at out, which has room for 15 bytes.
char* putDotted(char* out, const Ipv4& address) {
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) *out++ = '.';
    out = putDecimal(out, address[i]);
  }
  return out;
}

// The longest dotted quad and the longest prefix after it.
constexpr std::size_t kDottedRoom = 15;
constexpr std::size_t kPrefixRoom = kDottedRoom + 3;

}  // namespace

std::string hardwareAddressText(Bytes address) {
  std::string out;
  if (address.empty()) return out;
  out.reserve(address.size() * 3 - 1);
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) out.push_back(':');
    out.push_back(kHex[address[i] >> 4]);
    out.push_back(kHex[address[i] & 0xf]);
  }
  return out;
}

std::string addressText(const Ipv4& address) {
  std::array<char, kDottedRoom> text;
  return {text.data(), putDotted(text.data(), address)};
}

std::string prefixText(const Ipv4& address, int prefixLength) {
  if (prefixLength < 0 || prefixLength > kMaxIpv4Prefix) return "<nil>";
  std::array<char, kPrefixRoom> text;
  char* end = putDotted(text.data(), address);
  *end++ = '/';
  end = putDecimal(end, static_cast<unsigned>(prefixLength));
  return {text.data(), end};
}
