// One rtnetlink request over a NETLINK_ROUTE socket of its own. The socket is
// made at the call, so the answer is for the network namespace the calling
// thread is in at that moment.
#pragma once

#include <linux/netlink.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "netstate/answer.h"
#include "netstate/bytes.h"
#include "netstate/error.h"

// The next value of the process-wide sequence counter (1 for the first request).
std::uint32_t nextSequence();

// Sends request (a whole netlink message; its nlmsg_len, nlmsg_seq and
// nlmsg_pid are filled here; EINVAL when it is shorter than a header) and
// hands every data payload of the answer to onPayload, in order of arrival;
// each view is valid only during its call, and onPayload must not start
// another exchange (the views share one receive buffer). A datagram larger than the 64 KiB
// receive buffer is EINVAL, never read cut short. Each send and
// receive waits at most 60 s (EAGAIN after that). Returns the first error,
// or the interruption error after a complete but interrupted dump; payloads
// already handed out stay the caller's to keep or drop.
Error rtnetlinkExchange(std::span<std::uint8_t> request, Answer::PayloadSink onPayload);

// A request made of the netlink header and one fixed-size body, with no
// attributes: the form of the address and route dumps.
template <class Body>
std::array<std::uint8_t, NLMSG_SPACE(sizeof(Body))> bodyRequest(std::uint16_t type, std::uint16_t flags,
                                                                 const Body& body) {
  nlmsghdr header{};
  header.nlmsg_len = NLMSG_LENGTH(sizeof(Body));
  header.nlmsg_type = type;
  header.nlmsg_flags = flags;
  std::array<std::uint8_t, NLMSG_SPACE(sizeof(Body))> request{};
  std::memcpy(request.data(), &header, sizeof header);
  std::memcpy(request.data() + NLMSG_HDRLEN, &body, sizeof body);
  return request;
}
