// How a fuzzed exchange ended, for the collectors' finish(): one input byte
// picks a clean end, an interrupted dump or a failed socket.
#pragma once

#include <cerrno>
#include <cstdint>

#include "base/error.h"

inline Error exchangeOutcome(std::uint8_t pick) {
  switch (pick % 3) {
    case 1:
      return interruptedError();
    case 2:
      return sysError(EAGAIN);
    default:
      return {};
  }
}

inline bool sameError(const Error& a, const Error& b) {
  return a.kind == b.kind && a.sys == b.sys && a.text == b.text;
}
