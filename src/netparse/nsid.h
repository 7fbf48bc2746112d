// The number a network namespace gives another one (its "nsid"), which link
// messages use to say in which namespace a link's parent lives.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/error.h"

// What the kernel answers for a namespace to which no id was given yet.
inline constexpr std::int32_t kNoNamespaceId = -1;

// Reads one RTM_NEWNSID payload (rtgenmsg, padded to 4 bytes, then
// attributes): the value of NETNSA_NSID, the first 4 bytes of a longer one.
// EINVAL when the payload is too short for its header, the attribute list is
// malformed, or NETNSA_NSID is missing or any NETNSA_NSID is under 4 bytes.
Result<std::int32_t> decodeNamespaceIdMessage(Bytes payload);
