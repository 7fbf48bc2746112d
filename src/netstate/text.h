// The texts of addresses as the report writes them.
#pragma once

#include <string>

#include "netstate/bytes.h"

// Bytes as lower-case hex pairs joined by ":"; empty for no bytes.
std::string hardwareAddressText(Bytes address);

// 4 bytes as dotted decimal; 16 bytes IPv4-mapped as the dotted last four;
// other 16 bytes as RFC 5952; no bytes "<nil>"; any other length "?" + hex.
std::string addressText(Bytes address);

// Address (as stored, host bits kept), "/", and the prefix length. A 16-byte
// IPv4-mapped address counts as its last 4 bytes. "<nil>" for an address of
// another length than 4 or 16 bytes or a length outside the address's bits.
std::string prefixText(Bytes address, int prefixLength);

// The same with a mask: a mask that is not ones followed by zeros is written
// in place of the length as lower-case hex. "<nil>" when the address or mask
// is not 4 or 16 bytes long (after IPv4-mapped reduction), or they differ.
std::string prefixTextMask(Bytes address, Bytes mask);
