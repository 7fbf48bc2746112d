// An IPv4 address as the kernel's messages carry it, and the longest prefix.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kIpv4Length = 4;
inline constexpr int kMaxIpv4Prefix = 32;

using Ipv4 = std::array<std::uint8_t, kIpv4Length>;
