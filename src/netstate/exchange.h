// One rtnetlink request over a NETLINK_ROUTE socket of its own. The socket is
// made at the call, so the answer is for the network namespace the calling
// thread is in at that moment.
#pragma once

#include <cstdint>

#include "netstate/answer.h"
#include "netstate/bytes.h"
#include "netstate/error.h"

// The next value of the process-wide sequence counter (1 for the first request).
std::uint32_t nextSequence();

// Sends request (a whole netlink message; its nlmsg_len, nlmsg_seq and
// nlmsg_pid are filled here; EINVAL when it is shorter than a header) and
// hands every data payload of the answer to onPayload, in order of arrival;
// each view is valid only during its call. A datagram larger than the 64 KiB
// receive buffer is EINVAL, never read cut short. Each send and
// receive waits at most 60 s (EAGAIN after that). Returns the first error,
// or the interruption error after a complete but interrupted dump; payloads
// already handed out stay the caller's to keep or drop.
Error rtnetlinkExchange(std::span<std::uint8_t> request, Answer::PayloadSink onPayload);
