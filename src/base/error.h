// Failures travel as values beside results; nothing on these paths throws.
#pragma once

#include <string>
#include <string_view>

struct Error {  // kind none == success
  // system: a call failed with errno sys. kernel: the kernel answered the
  // request with the error code -sys, its own word on what was asked (no
  // such link, say), where system means the question never got its answer.
  enum class Kind { none, system, kernel, text, interrupted };
  Kind kind = Kind::none;
  int sys = 0;        // errno value, for Kind::system and Kind::kernel
  std::string text;   // own text, for Kind::text
  explicit operator bool() const { return kind != Kind::none; }
};

template <class T>
struct Result {
  T value{};
  Error error;
  bool ok() const { return !error; }
};

inline Error sysError(int sys) { return Error{Error::Kind::system, sys, {}}; }
inline Error kernelError(int sys) { return Error{Error::Kind::kernel, sys, {}}; }
inline Error textError(std::string text) { return Error{Error::Kind::text, 0, std::move(text)}; }

// What a dump flagged NLM_F_DUMP_INTR reports beside whatever it collected.
inline constexpr std::string_view kInterruptedText = "results may be incomplete or inconsistent";
inline Error interruptedError() { return Error{Error::Kind::interrupted, 0, std::string(kInterruptedText)}; }
inline bool isInterrupted(const Error& e) { return e.kind == Error::Kind::interrupted; }

// The text a user sees for an error: the built-in errno text for system
// and kernel errors (never the C library's, so output does not depend on the locale or
// libc version), the own text otherwise. Empty for success.
std::string errorText(const Error& e);

// The fixed errno table: glibc's strerror wording with a lower-case first
// letter; "errno N" for numbers without an entry (0, 41, 58, >= 133, < 0).
std::string errnoText(int sys);
