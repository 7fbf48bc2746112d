/*
 * Checks how payloads added one by one become a single result once finish is given the outcome of
 * the exchange. ListCollector runs over a table of cases with a small byte decoder, then
 * LookupCollector, which takes one message and refuses none or two. Both tables compare value and
 * error together, since the point is which error wins and whether the records survive it.
 */
#include "netparse/collector.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::uint8_t>;

// A stand-in decoder, so that the rule is seen apart from any message
// format: {n} is the record n, {0} a message the listing leaves out, an
// empty payload EINVAL and {0xff} EPROTO.
Result<std::optional<int>> decodeByte(Bytes payload) {
  // Emptiness is tested first, because payload[0] may not be read from an empty payload.
  if (payload.empty()) return {{}, sysError(EINVAL)};
  if (payload[0] == 0xff) return {{}, sysError(EPROTO)};
  // An empty optional without an error drops the message and lets the listing go on: {3}, {0},
  // {1}, {2} gives 3, 1, 2.
  if (payload[0] == 0) return {};
  return {payload[0], {}};
}

const V kSkipped{0};
const V kBroken{};
const V kOtherBroken{0xff};
const Error kWrongSeq = wrongSequenceError(8, 7);

TEST(ListCollector, OneRuleForWhatAListingGives) {
  struct Case {
    const char* why;
    std::vector<V> payloads;
    Error exchange;
    std::vector<int> want;
    Error error;
  };
  const Case cases[] = {
      {"records in arrival order, the ones left out skipped", {{3}, kSkipped, {1}, {2}}, Error{}, {3, 1, 2}, Error{}},
      {"an empty answer", {}, Error{}, {}, Error{}},
      {"a decoding error drops the records before and after it", {{1}, kBroken, {2}}, Error{}, {}, sysError(EINVAL)},
      {"the first decoding error wins", {{1}, kOtherBroken, kBroken}, Error{}, {}, sysError(EPROTO)},
      {"an exchange error drops the records", {{1}, {2}}, sysError(EAGAIN), {}, sysError(EAGAIN)},
      {"an exchange error wins over a decoding error", {{1}, kBroken}, sysError(EPERM), {}, sysError(EPERM)},
      {"an error of the answer reader's own", {{1}}, kWrongSeq, {}, kWrongSeq},
      {"the kernel's refusal", {}, kernelError(ENOBUFS), {}, kernelError(ENOBUFS)},
      {"an interrupted dump keeps its records beside the interruption", {{1}, {2}}, interruptedError(), {1, 2},
       interruptedError()},
      {"a decoding error wins over the interruption", {{1}, kBroken}, interruptedError(), {}, sysError(EINVAL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ListCollector collector(decodeByte);
    for (const V& p : c.payloads) collector.add(p);
    // finish is called on an rvalue and may empty the collector, so each case builds its own.
    Result<std::vector<int>> r = std::move(collector).finish(c.exchange);
    // An interruption is the one error here that leaves records: 1 and 2 stay beside it, while
    // EAGAIN after the same two payloads leaves none.
    EXPECT_EQ(r.value, c.want);
    EXPECT_EQ(r.error, c.error) << errorText(r.error);
  }

  // A decoder that gives a record for every message, with no optional.
  ListCollector every([](Bytes p) { return Result<std::size_t>{p.size(), {}}; });
  // V{} has no bytes and V(3) has three zero bytes, so the records are the sizes 0 and 3; a record
  // equal to 0 is still kept.
  every.add(V{});
  every.add(V(3));
  EXPECT_EQ(std::move(every).finish({}).value, (std::vector<std::size_t>{0, 3}));
}

TEST(LookupCollector, OnlyExactlyOneMessageIsAnAnswer) {
  auto decode = [](Bytes p) -> Result<int> {
    if (p.empty()) return {0, sysError(EINVAL)};
    return {p[0], {}};
  };
  struct Case {
    const char* why;
    std::vector<V> payloads;
    Error exchange;
    int want;
    Error error;
  };
  const Case cases[] = {
      {"one message", {{7}}, Error{}, 7, Error{}},
      {"no message: the lookup's own error", {}, Error{}, 0, sysError(ENODATA)},
      {"two messages", {{7}, {8}}, Error{}, 0, sysError(EINVAL)},
      {"the one message does not decode", {kBroken}, Error{}, 0, sysError(EINVAL)},
      {"the kernel refused the lookup", {}, kernelError(ENODEV), 0, kernelError(ENODEV)},
      {"the exchange failed after the message came", {{7}}, sysError(EAGAIN), 0, sysError(EAGAIN)},
      {"an interruption is a failure here", {{7}}, interruptedError(), 0, interruptedError()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // ENODATA is the error for a good exchange that brought no message; a refusal such as ENODEV
    // comes through in its place.
    LookupCollector lookup(decode, ENODATA);
    for (const V& p : c.payloads) lookup.add(p);
    Result<int> r = std::move(lookup).finish(c.exchange);
    EXPECT_EQ(r.value, c.want);
    EXPECT_EQ(r.error, c.error) << errorText(r.error);
  }
}

}  // namespace
