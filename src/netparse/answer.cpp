#include "netparse/answer.h"

#include <linux/netlink.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// The length that the message at offset at of datagram claims, read
// without alignment assumptions; the caller has checked that a header fits.
std::uint32_t claimedLength(Bytes datagram, std::size_t at) {
  std::uint32_t length = 0;
  std::memcpy(&length, datagram.data() + at, sizeof length);
  return length;
}

// Whether the whole datagram splits into messages: each header fits in what
// is left, claims at least itself and no more than is left (the last message
// may come without its padding). The check runs over the whole datagram
// before any message is acted on, so a torn datagram fails as such even when
// a message in front of the tear would have ended the answer or failed it in
// another way. It reads one length a message and nothing else, so the second
// walk, the one that acts, need not check again.
bool splitsIntoMessages(Bytes datagram) {
  std::size_t at = 0;
  while (at < datagram.size()) {
    const std::size_t left = datagram.size() - at;
    if (left < sizeof(nlmsghdr)) return false;
    const std::uint32_t length = claimedLength(datagram, at);
    if (length < sizeof(nlmsghdr) || length > left) return false;
    at += std::min<std::size_t>(NLMSG_ALIGN(length), left);
  }
  return true;
}

// A failed feed ends the exchange: every error but the interruption comes
// with Done.
Result<Answer::Step> failedWith(Error e) { return {Answer::Step::Done, e}; }

// The code that ends an NLMSG_ERROR or NLMSG_DONE message, as the error it
// stands for; none for 0.
Error endingCode(Bytes payload) {
  // The kernel always sends the whole 4-byte code; a payload too short to
  // hold it cannot be read as success, so it counts as a torn message.
  auto code = readAt<std::int32_t>(payload);
  if (!code) return sysError(EINVAL);
  if (*code == 0) return {};
  // Negated in unsigned arithmetic: a code of INT_MIN, which no kernel
  // sends, stays INT_MIN instead of overflowing.
  return kernelError(static_cast<int>(0U - static_cast<std::uint32_t>(*code)));
}

// What a message other than DONE and ERROR is. Control messages carry no
// record (a lost answer is told by ENOBUFS on the socket, not by an
// NLMSG_OVERRUN); a record of another type than the answer's would be
// decoded as what it is not.
enum class Kind { control, record, stranger };
Kind kindOf(std::uint16_t type, std::uint16_t recordType) {
  if (type < NLMSG_MIN_TYPE) return Kind::control;
  return type == recordType ? Kind::record : Kind::stranger;
}

}  // namespace

Result<Answer::Step> Answer::feed(Bytes datagram, std::uint32_t senderPort,
                                  PayloadSink onPayload) {
  if (datagram.size() < sizeof(nlmsghdr)) {
    return failedWith(shortResponseError());
  }
  if (senderPort != 0) return failedWith(wrongSenderError(senderPort));
  if (!splitsIntoMessages(datagram)) return failedWith(sysError(EINVAL));

  const auto done = [this]() -> Result<Step> {
    if (interrupted_) return {Step::Done, interruptedError()};
    return {Step::Done, {}};
  };

  // Every message was checked above: each header fits and each length lies
  // within what is left.
  std::size_t at = 0;
  while (at < datagram.size()) {
    nlmsghdr h{};
    std::memcpy(&h, datagram.data() + at, sizeof h);
    const Bytes payload = datagram.subspan(at + sizeof h, h.nlmsg_len - sizeof h);
    at += std::min<std::size_t>(NLMSG_ALIGN(h.nlmsg_len), datagram.size() - at);

    if (h.nlmsg_seq != seq_) return failedWith(wrongSequenceError(h.nlmsg_seq, seq_));
    if (h.nlmsg_pid != ownPort_) continue;
    if ((h.nlmsg_flags & NLM_F_DUMP_INTR) != 0) interrupted_ = true;

    if (h.nlmsg_type == NLMSG_DONE && payload.empty()) return done();
    if (h.nlmsg_type == NLMSG_ERROR || h.nlmsg_type == NLMSG_DONE) {
      Error ended = endingCode(payload);
      if (!ended) return done();
      return failedWith(ended);
    }

    switch (kindOf(h.nlmsg_type, recordType_)) {
      case Kind::control:
        continue;
      case Kind::stranger:
        return failedWith(sysError(EINVAL));
      case Kind::record:
        break;
    }
    onPayload(payload);
    if ((h.nlmsg_flags & NLM_F_MULTI) == 0) return done();
  }
  return {Step::More, {}};
}
