#include "netparse/answer.h"

#include <linux/netlink.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// One message of a datagram: its header and the bytes its nlmsg_len covers
// after the header (the padding to the next message is not part of it).
struct Message {
  nlmsghdr header;
  Bytes payload;
};

// Takes the next whole message off reader; nullopt when the bytes left do
// not hold a header, or the header claims less than itself or more than is
// left. The last message of a datagram may come without its padding.
std::optional<Message> nextMessage(ByteReader& reader) {
  auto header = reader.read<nlmsghdr>();
  if (!header || header->nlmsg_len < sizeof(nlmsghdr)) return std::nullopt;
  auto payload = reader.take(header->nlmsg_len - sizeof(nlmsghdr));
  if (!payload) return std::nullopt;
  reader.skip(NLMSG_ALIGN(header->nlmsg_len) - header->nlmsg_len);
  return Message{*header, *payload};
}

// The check runs over the whole datagram before any message is acted on, so a
// torn datagram fails as such even when a message in front of the tear would
// have ended the answer or failed it in another way.
bool splitsIntoMessages(Bytes datagram) {
  ByteReader reader(datagram);
  while (reader.remaining() > 0) {
    if (!nextMessage(reader)) return false;
  }
  return true;
}

// Both numbers are u32 on the wire; they are written as the unsigned values
// the kernel holds, so a large port id never reads as a negative number.
std::string wrongSender(std::uint32_t port) {
  return "Wrong sender portid " + std::to_string(port) + ", expected 0";
}

std::string wrongSeq(std::uint32_t got, std::uint32_t expected) {
  return "Wrong Seq nr " + std::to_string(got) + ", expected " + std::to_string(expected);
}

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

}  // namespace

Result<Answer::Step> Answer::feed(Bytes datagram, std::uint32_t senderPort,
                                  PayloadSink onPayload) {
  if (datagram.size() < sizeof(nlmsghdr)) {
    return {Step::Done, textError("Got short response from netlink")};
  }
  if (senderPort != 0) return {Step::Done, textError(wrongSender(senderPort))};
  if (!splitsIntoMessages(datagram)) return {Step::Done, sysError(EINVAL)};

  const auto done = [this]() -> Result<Step> {
    if (interrupted_) return {Step::Done, interruptedError()};
    return {Step::Done, {}};
  };

  ByteReader reader(datagram);
  while (reader.remaining() > 0) {
    std::optional<Message> m = nextMessage(reader);
    if (!m) return {Step::Done, sysError(EINVAL)};  // already ruled out above
    const nlmsghdr& h = m->header;

    if (h.nlmsg_seq != seq_) return {Step::Done, textError(wrongSeq(h.nlmsg_seq, seq_))};
    if (h.nlmsg_pid != ownPort_) continue;
    if ((h.nlmsg_flags & NLM_F_DUMP_INTR) != 0) interrupted_ = true;

    if (h.nlmsg_type == NLMSG_DONE && m->payload.empty()) return done();
    if (h.nlmsg_type == NLMSG_ERROR || h.nlmsg_type == NLMSG_DONE) {
      Error ended = endingCode(m->payload);
      if (!ended) return done();
      return {Step::Done, std::move(ended)};
    }

    // Every other type, NLMSG_NOOP and NLMSG_OVERRUN included, is data.
    onPayload(m->payload);
    if ((h.nlmsg_flags & NLM_F_MULTI) == 0) return done();
  }
  return {Step::More, {}};
}
