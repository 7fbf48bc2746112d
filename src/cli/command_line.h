// The command line: one repeatable option, iface.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct stringSlice {  // NOLINT(readability-identifier-naming): the option value type's own name
  std::vector<std::string> values;
  void Set(std::string value) { values.push_back(std::move(value)); }  // NOLINT(readability-identifier-naming): fixed name
  std::string String() const;  // NOLINT(readability-identifier-naming): fixed name
};

struct CommandLine {
  enum class Outcome { run, help, fail };
  Outcome outcome = Outcome::run;
  stringSlice interfaces;
  std::string message;  // the failure's message, without newline
};

// Reads the arguments after the program name (argv[0]).
CommandLine readCommandLine(int argc, const char* const* argv);

// The usage text for program, three lines, each ending in a newline.
std::string usageText(std::string_view program);

std::unordered_set<std::string> buildFilter(const stringSlice& interfaces);

// What the command line decides before any report runs: go on with a filter,
// or stop with an exit status and a text for standard error.
struct Start {
  bool run = false;
  int exitStatus = 0;
  std::string errText;  // for standard error; empty when run is set
  std::unordered_set<std::string> ifaceFilter;
};
Start startFromArguments(int argc, const char* const* argv);
