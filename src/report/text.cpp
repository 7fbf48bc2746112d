#include "report/text.h"

#include <charconv>
#include <cstddef>

// These run once per address line, so they build into one reserved string
// and avoid streams and locale lookups.

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendDecimal(std::string& out, int value) {
  char digits[16];
  auto* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendDotted(std::string& out, const Ipv4& address) {
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) out.push_back('.');
    appendDecimal(out, address[i]);
  }
}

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
  std::string out;
  out.reserve(15);
  appendDotted(out, address);
  return out;
}

std::string prefixText(const Ipv4& address, int prefixLength) {
  if (prefixLength < 0 || prefixLength > kMaxIpv4Prefix) return "<nil>";
  std::string out;
  out.reserve(18);
  appendDotted(out, address);
  out.push_back('/');
  appendDecimal(out, prefixLength);
  return out;
}
