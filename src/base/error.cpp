#include "base/error.h"

#include <charconv>
#include <iterator>

namespace {

constexpr std::string_view kErrnoTexts[] = {
#include "base/errno_table.inc"
};
static_assert(std::size(kErrnoTexts) == 133, "errno table covers 0..132");

std::string unknownErrno(int sys) {
  char digits[16];
  auto* end = std::to_chars(digits, digits + sizeof digits, sys).ptr;
  std::string text = "errno ";
  text.append(digits, end);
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
  if (e.kind == Error::Kind::system || e.kind == Error::Kind::kernel) return errnoText(e.sys);
  return e.text;
}
