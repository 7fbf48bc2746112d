// How a fuzzed exchange ended, for the collectors' finish(): one input byte
// picks a clean end, an interrupted dump or a failed socket.
#pragma once

#include <cerrno>
#include <cstdint>

#include "base/error.h"
#include "fuzz_input.h"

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

// Checks a listing against the one rule of the collectors: an exchange error
// other than the interruption wins, then a malformed payload (EINVAL), else
// the exchange's own end; only a whole or interrupted listing has records.
// Gives whether it has records to compare with what was decoded.
template <class List>
bool followsTheListingRule(const Result<List>& listed, const Error& exchange, bool malformed) {
  if (exchange && !isInterrupted(exchange)) {
    FUZZ_CHECK(listed.error == exchange);
  } else if (malformed) {
    FUZZ_CHECK(listed.error == sysError(EINVAL));
  } else {
    FUZZ_CHECK(listed.error == exchange);
  }
  if (listed.error && !isInterrupted(listed.error)) {
    FUZZ_CHECK(listed.value.empty());
    return false;
  }
  return true;
}
