#include "base/error.h"

#include <charconv>
#include <iterator>
#include <string_view>

namespace {

constexpr std::string_view kErrnoTexts[] = {
#include "base/errno_table.inc"
};
static_assert(std::size(kErrnoTexts) == 133, "errno table covers 0..132");

// Appends n in decimal: a signed errno value, or a u32 of the protocol
// written as the unsigned value the kernel holds.
template <class N>
void appendNumber(std::string& text, N n) {
  char digits[16];
  auto* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  text.append(digits, end);
}

std::string unknownErrno(int sys) {
  std::string text = "errno ";
  appendNumber(text, sys);
  return text;
}

}  // namespace

std::string errnoText(int sys) {
  if (sys < 0 || static_cast<std::size_t>(sys) >= std::size(kErrnoTexts)) return unknownErrno(sys);
  std::string_view text = kErrnoTexts[sys];
  if (text.empty()) return unknownErrno(sys);
  return std::string(text);
}

std::string errorText(const Error& e) {
  std::string text;
  switch (e.kind) {
    case Error::Kind::none:
      break;
    case Error::Kind::system:
    case Error::Kind::kernel:
      return errnoText(e.sys);
    case Error::Kind::shortResponse:
      text = "Got short response from netlink";
      break;
    case Error::Kind::wrongSender:
      // Only the kernel, port id 0, answers a request.
      text = "Wrong sender portid ";
      appendNumber(text, e.got);
      text += ", expected 0";
      break;
    case Error::Kind::wrongSequence:
      text = "Wrong Seq nr ";
      appendNumber(text, e.got);
      text += ", expected ";
      appendNumber(text, e.expected);
      break;
    case Error::Kind::interrupted:
      text = "results may be incomplete or inconsistent";
      break;
  }
  return text;
}
