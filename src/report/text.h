// The texts of addresses as the report writes them.
#pragma once

#include <string>

#include "base/bytes.h"
#include "netparse/ipv4.h"

// Bytes as lower-case hex pairs joined by ":"; empty for no bytes.
std::string hardwareAddressText(Bytes address);

// Dotted decimal without leading zeros.
std::string addressText(const Ipv4& address);

// The address as stored (host bits kept), "/", and the prefix length;
// "<nil>" for a length outside 0..32, which the decoders never let through.
std::string prefixText(const Ipv4& address, int prefixLength);
