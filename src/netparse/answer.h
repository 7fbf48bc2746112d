// Reading the kernel's answer to one rtnetlink request, one datagram at a
// time. No system calls here: the socket loop in exchange.cpp feeds it, and
// the tests feed it crafted datagrams.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/function_ref.h"
#include "base/error.h"

class Answer {
 public:
  enum class Step { More, Done };
  using PayloadSink = FunctionRef<void(Bytes payload)>;

  // recordType is the type of the records that answer the request
  // (RTM_NEWLINK for RTM_GETLINK; see answerTypeOf in requests.h).
  Answer(std::uint32_t seq, std::uint32_t ownPort, std::uint16_t recordType)
      : seq_(seq), ownPort_(ownPort), recordType_(recordType) {}

  // Takes one received datagram and its sender's port id. Each data payload
  // (the message after its 16-byte header) goes to onPayload as a view into
  // the datagram, valid only during the call. Gives More while the answer
  // goes on, Done when it has ended (the interruption, if any, is reported as
  // the error "results may be incomplete or inconsistent" beside Done), or an
  // error that ends the exchange:
  //   datagram < 16 bytes          "Got short response from netlink"
  //   sender port id != 0          "Wrong sender portid %u, expected 0"
  //   torn message                 EINVAL
  //   other sequence number        "Wrong Seq nr %u, expected %u"
  //   NLMSG_ERROR / DONE code < 0  that errno, as a kernel error
  //   a record of another type     EINVAL
  // An error code from the kernel wins over a remembered interruption. Every
  // error but the interruption comes with Done: the exchange is over.
  // The whole datagram must split into messages before any is acted on; the
  // messages after the one that ended the answer are not looked at. An
  // NLMSG_ERROR payload under 4 bytes, or an NLMSG_DONE one of 1 to 3, is
  // EINVAL. The other control messages (types below NLMSG_MIN_TYPE, such as
  // NLMSG_NOOP) carry no record and are passed over; every other message is
  // a record, which must be of recordType. Every code other than 0 fails, a
  // positive one too (as the negative errno number, which the kernel never
  // sends).
  Result<Step> feed(Bytes datagram, std::uint32_t senderPort, PayloadSink onPayload);

 private:
  std::uint32_t seq_;
  std::uint32_t ownPort_;
  std::uint16_t recordType_;
  bool interrupted_ = false;
};
