/*
 * Turns error values into the text a user sees, building it in a fixed buffer without allocating.
 * errorTextOf picks the wording by kind and leaves system and kernel errors to errnoTextOf, which
 * looks the number up in a built-in table.
 */
#include "base/error.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace {

// An entry's position is its errno value, so swapped entries give wrong texts that the size check
// below cannot notice.
constexpr std::string_view kErrnoTexts[] = {
#include "base/errno_table.inc"
};
static_assert(std::size(kErrnoTexts) == 133, "errno table covers 0..132");

}  // namespace

void ErrorText::append(std::string_view text) {
  // Text past the 64 bytes is dropped silently: with 60 used, a 10-byte text adds 4.
  const std::size_t n = std::min(text.size(), bytes_.size() - size_);
  text.copy(bytes_.data() + size_, n);
  size_ += n;
}

void ErrorText::appendNumber(std::uint64_t n) {
  // Holds the 20 digits of the largest value, so to_chars cannot fail here.
  char digits[24];
  auto* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ErrorText::appendNumber(int n) {
  char digits[16];
  auto* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

ErrorText errnoTextOf(int sys) {
  ErrorText text;
  if (sys >= 0 && static_cast<std::size_t>(sys) < std::size(kErrnoTexts) && !kErrnoTexts[sys].empty()) {
    text.append(kErrnoTexts[sys]);
    return text;
  }
  text.append("errno ");
  text.appendNumber(sys);
  return text;
}

std::string errnoText(int sys) { return std::string(errnoTextOf(sys).view()); }

ErrorText errorTextOf(const Error& e) {
  ErrorText text;
  switch (e.kind) {
    case Error::Kind::none:
      break;
    case Error::Kind::system:
    case Error::Kind::kernel:
      return errnoTextOf(e.sys);
    case Error::Kind::shortResponse:
      text.append("Got short response from netlink");
      break;
    case Error::Kind::wrongSender:
      // Only the kernel, port id 0, answers a request.
      text.append("Wrong sender portid ");
      // The braces choose the 64-bit overload; a bare uint32_t would be ambiguous with int.
      text.appendNumber(std::uint64_t{e.got});
      text.append(", expected 0");
      break;
    case Error::Kind::wrongSequence:
      text.append("Wrong Seq nr ");
      text.appendNumber(std::uint64_t{e.got});
      text.append(", expected ");
      text.appendNumber(std::uint64_t{e.expected});
      break;
    case Error::Kind::interrupted:
      text.append("results may be incomplete or inconsistent");
      break;
  }
  return text;
}

// The view points into a temporary, so it is copied before the statement ends.
std::string errorText(const Error& e) { return std::string(errorTextOf(e).view()); }
