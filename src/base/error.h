// Failures travel as values beside results; nothing on these paths throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// A plain value: the few own texts are fixed in shape, so an error keeps
// only their kind and numbers and the text is made when it is shown. Every
// namespace visit makes and passes a dozen of them, and a string inside
// would be built, moved and destroyed with each one.
struct Error {  // kind none == success
  // system: a call failed with errno sys. kernel: the kernel answered the
  // request with the error code -sys, its own word on what was asked (no
  // such link, say), where system means the question never got its answer.
  // The others are the answer reader's own: a datagram too short for a
  // header, a datagram from a port id other than the kernel's (got), a
  // message of another sequence number (got, expected), and a dump that the
  // kernel flagged as interrupted.
  enum class Kind { none, system, kernel, shortResponse, wrongSender, wrongSequence, interrupted };
  Kind kind = Kind::none;
  int sys = 0;                 // errno value, for Kind::system and Kind::kernel
  std::uint32_t got = 0;       // the sender's port id or the sequence number that came
  std::uint32_t expected = 0;  // the sequence number of the request, for Kind::wrongSequence
  explicit operator bool() const { return kind != Kind::none; }
  friend bool operator==(const Error&, const Error&) = default;
};
static_assert(std::is_trivially_copyable_v<Error>);
static_assert(sizeof(Error) <= 16, "an error goes back in two registers");

template <class T>
struct Result {
  T value{};
  Error error;
  bool ok() const { return !error; }
};

inline Error sysError(int sys) { return Error{Error::Kind::system, sys}; }
inline Error kernelError(int sys) { return Error{Error::Kind::kernel, sys}; }
inline Error shortResponseError() { return Error{Error::Kind::shortResponse}; }
inline Error wrongSenderError(std::uint32_t port) { return Error{Error::Kind::wrongSender, 0, port}; }
inline Error wrongSequenceError(std::uint32_t got, std::uint32_t expected) {
  return Error{Error::Kind::wrongSequence, 0, got, expected};
}

// What a dump flagged NLM_F_DUMP_INTR reports beside whatever it collected.
inline Error interruptedError() { return Error{Error::Kind::interrupted}; }
inline bool isInterrupted(const Error& e) { return e.kind == Error::Kind::interrupted; }

// An error's text in place, for the paths that must not allocate (what is
// told after memory ran out). The longest text, an own one with two 10-digit
// numbers, takes 45 bytes.
class ErrorText {
 public:
  std::string_view view() const { return {bytes_.data(), size_}; }
  void append(std::string_view text);
  void appendNumber(std::uint64_t n);
  void appendNumber(int n);

 private:
  std::array<char, 64> bytes_{};
  std::size_t size_ = 0;
};

// The text a user sees for an error: the built-in errno text for system
// and kernel errors (never the C library's, so output does not depend on the locale or
// libc version), the own text otherwise, its numbers in unsigned decimal:
//   shortResponse   "Got short response from netlink"
//   wrongSender     "Wrong sender portid <got>, expected 0"
//   wrongSequence   "Wrong Seq nr <got>, expected <expected>"
//   interrupted     "results may be incomplete or inconsistent"
// Empty for success.
ErrorText errorTextOf(const Error& e);
std::string errorText(const Error& e);

// The fixed errno table: glibc's strerror wording with a lower-case first
// letter; "errno N" for numbers without an entry (0, 41, 58, >= 133, < 0).
ErrorText errnoTextOf(int sys);
std::string errnoText(int sys);
