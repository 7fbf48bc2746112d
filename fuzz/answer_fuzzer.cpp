// The answer reader, fed datagrams the way the socket loop feeds it.
//
// Input: [u32 seq][u32 own port], then datagrams as [u32 sender port][u16
// length][bytes] until the input ends. Feeding stops at the first Done or
// error, as it does on the socket.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "netparse/answer.h"
#include "base/error.h"

namespace {

// Whether a message of this exchange in the datagram carries NLM_F_DUMP_INTR,
// found by walking the headers apart from the reader: the reader may only
// report an interruption that some message of the answer announced.
bool flagsInterruption(const std::vector<std::uint8_t>& d, std::uint32_t seq, std::uint32_t port) {
  std::size_t at = 0;
  while (d.size() - at >= sizeof(nlmsghdr)) {
    nlmsghdr h;
    std::memcpy(&h, d.data() + at, sizeof h);
    if (h.nlmsg_len < sizeof h || h.nlmsg_len > d.size() - at) return false;
    if (h.nlmsg_seq == seq && h.nlmsg_pid == port && (h.nlmsg_flags & NLM_F_DUMP_INTR) != 0) {
      return true;
    }
    at += NLMSG_ALIGN(h.nlmsg_len);
    if (at > d.size()) return false;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const auto seq = in.number<std::uint32_t>();
  const auto ownPort = in.number<std::uint32_t>();
  // The answer to a link request; other record types are refused alike.
  Answer answer(seq, ownPort, RTM_NEWLINK);
  bool announced = false;  // an interruption flagged in some datagram fed so far

  while (!in.empty()) {
    const auto sender = in.number<std::uint32_t>();
    const std::vector<std::uint8_t> datagram = in.frame();
    const std::uint8_t* begin = datagram.data();
    const std::uint8_t* end = begin + datagram.size();
    announced = announced || flagsInterruption(datagram, seq, ownPort);

    Result<Answer::Step> step = answer.feed(datagram, sender, [&](Bytes payload) {
      // A payload is a view into the datagram: anything else would dangle
      // once the receive buffer is reused.
      FUZZ_CHECK(payload.empty() ||
                 (payload.data() >= begin && payload.data() + payload.size() <= end));
      touch(payload);
    });

    if (isInterrupted(step.error)) FUZZ_CHECK(announced);
    // Every error ends the exchange; only a clean step may ask for more.
    if (step.error) FUZZ_CHECK(step.value == Answer::Step::Done);
    // Any code the kernel side sends, however odd, must have a text.
    if (step.error) FUZZ_CHECK(!errorText(step.error).empty());
    if (step.error || step.value == Answer::Step::Done) break;
  }
  return 0;
}
