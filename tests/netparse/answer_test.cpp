/*
 * Hand-built netlink datagrams go into Answer::feed, and the tests compare the step, the error and
 * the payloads that come out. The helpers data, done and error build messages that carry the
 * sequence number and port id the Answer was constructed with, so a case departs from a good
 * answer only where it says so. Table cases each get a new Answer, because one remembers what it
 * has seen from one datagram to the next. The tests that feed two datagrams keep the same Answer
 * for both, as that memory is what they check.
 */
#include "netparse/answer.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "netparse/netlink_builders.h"

using namespace nlb;

namespace {

// These two go to the Answer's constructor as what it has to expect. Cases for foreign messages
// use other values, 8 or 99 for the sequence number and 99 for the port id.
constexpr std::uint32_t kSeq = 7;
constexpr std::uint32_t kOwn = 42;

// The payloads are copies, so they can still be compared once the temporary datagram that a test
// passed to feed is gone.
struct Fed {
  Result<Answer::Step> result;
  std::vector<V> payloads;
};

// The default sender is 0, the port id of the kernel in netlink; any other sender is refused with
// wrongSenderError.
Fed feed(Answer& answer, const V& datagram, std::uint32_t sender = 0) {
  Fed out;
  out.result = answer.feed(datagram, sender,
                           [&](Bytes p) { out.payloads.emplace_back(p.begin(), p.end()); });
  return out;
}

// A message as msg() builds it, but with nlmsg_len overwritten.
V withLength(V m, std::uint32_t len) {
  // nlmsg_len is the first field of nlmsghdr, so it is overwritten at offset 0. The vector keeps
  // its size, which makes the claimed length and the real one disagree.
  std::memcpy(m.data(), &len, sizeof len);
  return m;
}

// RTM_NEWLINK is also the record type the tests construct their Answer with, so these messages
// count as its data. Flags without NLM_F_MULTI make the message an answer of one part.
V data(std::uint16_t flags, const V& body = {1, 2, 3, 4}, std::uint32_t port = kOwn) {
  return msg(RTM_NEWLINK, flags, kSeq, port, body);
}
// The body is empty or holds a 32-bit code; a body of 1 to 3 bytes is too short for one.
V done(const V& body = {}) { return msg(NLMSG_DONE, NLM_F_MULTI, kSeq, kOwn, body); }
// The code is a negative errno, as the kernel sends it: error(-EBUSY) is expected back as
// kernelError(EBUSY). 0 is an acknowledgement and no error.
V error(std::int32_t code) { return msg(NLMSG_ERROR, 0, kSeq, kOwn, errorBody(code)); }

TEST(Answer, EndsWithAnError) {
  struct Case {
    const char* why;
    V datagram;
    std::uint32_t sender;
    Error error;
  };
  // A netlink header has 16 bytes, so V(15) misses it by one and a claimed length of 8 lies below
  // it. Eight bytes of body make nlmsg_len 24, and the cut leaves 22 of them. Negating INT_MIN
  // would overflow an int, so that code has to come back as it is. The sequence case with port id
  // 99 fixes the order of the checks: by port id alone the message would be skipped without an
  // error.
  const Case cases[] = {
      {"shorter than a header", V(15), 0, shortResponseError()},
      {"empty datagram", V{}, 0, shortResponseError()},
      {"sender is not the kernel", data(NLM_F_MULTI), 99, wrongSenderError(99)},
      {"large sender port id reads unsigned", data(NLM_F_MULTI), 0x80000001u,
       wrongSenderError(0x80000001u)},
      {"nlmsg_len below the header", withLength(data(NLM_F_MULTI), 8), 0, sysError(EINVAL)},
      {"nlmsg_len past the datagram", cut(data(NLM_F_MULTI, V(8)), 2), 0, sysError(EINVAL)},
      {"bytes after the last message too short for a header", cat({data(NLM_F_MULTI), V(4)}),
       0, sysError(EINVAL)},
      // The datagram is refused as a whole, even though its first message
      // would have ended the answer.
      {"tear behind a DONE", cat({done(), cut(data(NLM_F_MULTI, V(8)), 2)}), 0, sysError(EINVAL)},
      {"other sequence number", msg(RTM_NEWLINK, NLM_F_MULTI, 8, kOwn), 0, wrongSequenceError(8, 7)},
      {"sequence checked before the port id", msg(RTM_NEWLINK, NLM_F_MULTI, 8, 99), 0,
       wrongSequenceError(8, 7)},
      {"kernel error -1", error(-1), 0, kernelError(EPERM)},
      {"DONE carrying an error code", done(i32(-ENOENT)), 0, kernelError(ENOENT)},
      {"kernel error after data", cat({data(NLM_F_MULTI), error(-EBUSY)}), 0, kernelError(EBUSY)},
      {"kernel error wins over an interruption",
       cat({data(NLM_F_MULTI | NLM_F_DUMP_INTR), error(-EBUSY)}), 0, kernelError(EBUSY)},
      {"ERROR too short for its code", msg(NLMSG_ERROR, 0, kSeq, kOwn, {0xff, 0xff}), 0,
       sysError(EINVAL)},
      {"ERROR without a payload", msg(NLMSG_ERROR, 0, kSeq, kOwn), 0, sysError(EINVAL)},
      {"DONE with 3 bytes", done(V(3)), 0, sysError(EINVAL)},
      {"code INT_MIN does not overflow", error(INT_MIN), 0, kernelError(INT_MIN)},
      {"a record of another type than the answer's", msg(RTM_NEWADDR, NLM_F_MULTI, kSeq, kOwn, {1, 2, 3, 4}), 0,
       sysError(EINVAL)},
      {"another type after records of the answer's",
       cat({data(NLM_F_MULTI), msg(RTM_NEWROUTE, NLM_F_MULTI, kSeq, kOwn, {1, 2, 3, 4})}), 0, sysError(EINVAL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Answer answer(kSeq, kOwn, RTM_NEWLINK);
    Fed fed = feed(answer, c.datagram, c.sender);
    EXPECT_EQ(fed.result.error, c.error) << errorText(fed.result.error);
    // A failed answer is over too: the step is Done, never More, so a caller that reads on while
    // it gets More stops here.
    EXPECT_EQ(fed.result.value, Answer::Step::Done);
  }
}

TEST(Answer, OneDatagramEndsOrGoesOn) {
  using Step = Answer::Step;
  struct Case {
    const char* why;
    V datagram;
    Step step;
    std::vector<V> payloads;
  };
  const V a{1, 2, 3, 4, 5};  // not a multiple of 4: the next message is after the pad
  const V b{9, 8, 7, 6};
  // Five bytes of payload make a message of 21 bytes, padded to 24; cutting 3 takes only the pad,
  // so the message is still whole. The messages behind the end have a wrong sequence number and a
  // kernel error, either of which would fail the answer if it were looked at. Their lengths are
  // sound, unlike those of the tear behind a DONE in the test above.
  const Case cases[] = {
      {"DONE without payload ends", cat({data(NLM_F_MULTI, a), done()}), Step::Done, {a}},
      {"ERROR 0 (an acknowledgement) ends", cat({data(NLM_F_MULTI, a), error(0)}), Step::Done,
       {a}},
      {"DONE carrying code 0 ends", done(i32(0)), Step::Done, {}},
      {"data without NLM_F_MULTI ends", data(0, a), Step::Done, {a}},
      {"messages after the end are not looked at",
       cat({data(0, a), msg(RTM_NEWLINK, NLM_F_MULTI, 99, kOwn), error(-EPERM)}), Step::Done,
       {a}},
      {"multi-part data goes on", cat({data(NLM_F_MULTI, a), data(NLM_F_MULTI, b)}), Step::More,
       {a, b}},
      {"last message without its pad", cut(data(NLM_F_MULTI, a), 3), Step::More, {a}},
      {"empty data payload", data(NLM_F_MULTI, {}), Step::More, {V{}}},
      {"other port id skipped, even a DONE",
       cat({data(NLM_F_MULTI, a, 99), msg(NLMSG_DONE, NLM_F_MULTI, kSeq, 99),
            data(NLM_F_MULTI, b)}),
       Step::More, {b}},
      // Control messages other than DONE and ERROR hold no record, and end
      // nothing even without NLM_F_MULTI.
      {"NOOP and OVERRUN are passed over",
       cat({msg(NLMSG_NOOP, NLM_F_MULTI, kSeq, kOwn, b), msg(NLMSG_OVERRUN, 0, kSeq, kOwn, b),
            msg(NLMSG_MIN_TYPE - 1, 0, kSeq, kOwn), data(NLM_F_MULTI, a)}),
       Step::More, {a}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Answer answer(kSeq, kOwn, RTM_NEWLINK);
    Fed fed = feed(answer, c.datagram);
    EXPECT_FALSE(fed.result.error) << errorText(fed.result.error);
    EXPECT_EQ(fed.result.value, c.step);
    EXPECT_EQ(fed.payloads, c.payloads);
  }
}

// More after the first datagram means that the same Answer expects another. Each call of feed
// collects into a new Fed, so the second holds {3} alone and not the payloads from before.
TEST(Answer, DumpOverTwoDatagrams) {
  Answer answer(kSeq, kOwn, RTM_NEWLINK);
  Fed first = feed(answer, cat({data(NLM_F_MULTI, {1}), data(NLM_F_MULTI, {2})}));
  EXPECT_TRUE(first.result.ok());
  EXPECT_EQ(first.result.value, Answer::Step::More);
  EXPECT_EQ(first.payloads, (std::vector<V>{{1}, {2}}));

  Fed second = feed(answer, cat({data(NLM_F_MULTI, {3}), done()}));
  EXPECT_TRUE(second.result.ok());
  EXPECT_EQ(second.result.value, Answer::Step::Done);
  EXPECT_EQ(second.payloads, (std::vector<V>{{3}}));
}

// NLM_F_DUMP_INTR does not stop the reading: the first datagram still gives More without an error,
// and interruptedError comes together with Done.
TEST(Answer, InterruptionIsRememberedUntilTheEnd) {
  struct Case {
    const char* why;
    V first;
    V second;
    std::size_t payloads;  // all of them are still handed out
  };
  const Case cases[] = {
      {"flag on an early data message", data(NLM_F_MULTI | NLM_F_DUMP_INTR),
       cat({data(NLM_F_MULTI), done()}), 2},
      {"flag on the DONE itself", data(NLM_F_MULTI),
       msg(NLMSG_DONE, NLM_F_MULTI | NLM_F_DUMP_INTR, kSeq, kOwn), 1},
      {"answer ended by an acknowledgement", data(NLM_F_MULTI | NLM_F_DUMP_INTR), error(0), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Answer answer(kSeq, kOwn, RTM_NEWLINK);
    Fed first = feed(answer, c.first);
    EXPECT_TRUE(first.result.ok());
    EXPECT_EQ(first.result.value, Answer::Step::More);
    Fed second = feed(answer, c.second);
    EXPECT_EQ(second.result.value, Answer::Step::Done);
    EXPECT_EQ(second.result.error, interruptedError()) << errorText(second.result.error);
    // The count runs over both datagrams, as records that carry the flag or follow it are
    // delivered as well. DONE and the acknowledgement add none, which leaves 1 in the last two
    // cases.
    EXPECT_EQ(first.payloads.size() + second.payloads.size(), c.payloads);
  }
}

// A message for port id 99 is skipped along with its flags, so the DONE that follows ends the
// answer without interruptedError.
TEST(Answer, InterruptionOnAnotherPortsMessageIsNotTaken) {
  Answer answer(kSeq, kOwn, RTM_NEWLINK);
  Fed fed = feed(answer, cat({data(NLM_F_MULTI | NLM_F_DUMP_INTR, {1}, 99), done()}));
  EXPECT_TRUE(fed.result.ok());
  EXPECT_EQ(fed.result.value, Answer::Step::Done);
  EXPECT_TRUE(fed.payloads.empty());
}

}  // namespace
