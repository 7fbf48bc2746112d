// The answer reader, fed datagrams the way the socket loop feeds it.
//
// Input: [u32 seq][u32 own port], then datagrams as [u32 sender port][u16
// length][bytes] until the input ends. Feeding stops at the first Done or
// error, as it does on the socket.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "netparse/answer.h"
#include "netparse/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const auto seq = in.number<std::uint32_t>();
  const auto ownPort = in.number<std::uint32_t>();
  Answer answer(seq, ownPort);

  while (!in.empty()) {
    const auto sender = in.number<std::uint32_t>();
    const std::vector<std::uint8_t> datagram = in.frame();
    const std::uint8_t* begin = datagram.data();
    const std::uint8_t* end = begin + datagram.size();
    const bool wasInterrupted = answer.interrupted();

    Result<Answer::Step> step = answer.feed(datagram, sender, [&](Bytes payload) {
      // A payload is a view into the datagram: anything else would dangle
      // once the receive buffer is reused.
      FUZZ_CHECK(payload.empty() ||
                 (payload.data() >= begin && payload.data() + payload.size() <= end));
      touch(payload);
    });

    FUZZ_CHECK(!wasInterrupted || answer.interrupted());
    if (isInterrupted(step.error)) FUZZ_CHECK(answer.interrupted());
    // Every error ends the exchange; only a clean step may ask for more.
    if (step.error) FUZZ_CHECK(step.value == Answer::Step::Done);
    // Any code the kernel side sends, however odd, must have a text.
    if (step.error) FUZZ_CHECK(!errorText(step.error).empty());
    if (step.error || step.value == Answer::Step::Done) break;
  }
  return 0;
}
