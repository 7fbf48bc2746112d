// The address families that messages carry, as the kernel numbers them. They
// are spelled here so that parsing needs no socket header; netstate, which
// has it, checks them against AF_UNSPEC, AF_INET and AF_INET6.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kFamilyUnspec = 0;
inline constexpr std::uint8_t kFamilyIPv4 = 2;
inline constexpr std::uint8_t kFamilyIPv6 = 10;
