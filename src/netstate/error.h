// Failures travel as values beside results; nothing on these paths throws.
#pragma once

#include <string>
#include <string_view>

struct Error {   // empty == success
  int sys = 0;        // errno value, when the failure is a system error
  std::string text;   // own text, used when sys == 0
  explicit operator bool() const { return sys != 0 || !text.empty(); }
};

template <class T>
struct Result {
  T value{};
  Error error;
  bool ok() const { return !error; }
};

inline Error sysError(int sys) { return Error{sys, {}}; }
inline Error textError(std::string text) { return Error{0, std::move(text)}; }

// What a dump flagged NLM_F_DUMP_INTR reports beside whatever it collected.
inline constexpr std::string_view kInterruptedText = "results may be incomplete or inconsistent";
inline Error interruptedError() { return textError(std::string(kInterruptedText)); }
inline bool isInterrupted(const Error& e) { return e.sys == 0 && e.text == kInterruptedText; }

// The text a user sees for an error: the built-in errno text for system
// errors (never the C library's, so output does not depend on the locale or
// libc version), the own text otherwise. Empty for success.
std::string errorText(const Error& e);

// The fixed errno table: glibc's strerror wording with a lower-case first
// letter; "errno N" for numbers without an entry (0, 41, 58, >= 133, < 0).
std::string errnoText(int sys);
