// The command-line reader and the start decision made from it.
//
// Input: the argument vector, program name first, with a NUL between two
// arguments (so "a\0" is two arguments, the second empty, and an empty input
// is a vector with no program name at all).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cli/command_line.h"
#include "fuzz_input.h"

namespace {

// An option value is always a whole argument or the part of one after '='.
bool cutFromAnArgument(const std::string& value, const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == value) return true;
    if (a.size() > value.size() && a.substr(a.size() - value.size()) == value &&
        a[a.size() - value.size() - 1] == '=') {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  if (size > 0) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    for (;;) {
      std::size_t nul = all.find('\0');
      args.emplace_back(all.substr(0, nul));
      if (nul == std::string_view::npos) break;
      all.remove_prefix(nul + 1);
    }
  }
  // Each argument in a buffer of its own, as exec lays them out, so a read
  // past one string's NUL is caught instead of landing in the next.
  std::vector<std::vector<char>> storage;
  std::vector<const char*> argv;
  for (const std::string& a : args) {
    storage.emplace_back(a.begin(), a.end());
    storage.back().push_back('\0');
  }
  for (const auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  Start start = startFromArguments(argc, argv.data());
  FUZZ_CHECK(start.exitStatus == 0 || start.exitStatus == 2);
  FUZZ_CHECK(start.run == start.errText.empty());
  if (argc == 0) {
    FUZZ_CHECK(start.run && start.ifaceFilter.empty());
    return 0;
  }

  CommandLine line = readCommandLine(argc, argv.data());
  const std::string usage = usageText(args[0]);
  switch (line.outcome) {
    case CommandLine::Outcome::run: {
      FUZZ_CHECK(start.run && start.exitStatus == 0);
      std::unordered_set<std::string> expected(line.interfaces.values.begin(),
                                               line.interfaces.values.end());
      FUZZ_CHECK(start.ifaceFilter == expected);
      for (const std::string& v : line.interfaces.values) FUZZ_CHECK(cutFromAnArgument(v, args));
      break;
    }
    case CommandLine::Outcome::help:
      FUZZ_CHECK(!start.run && start.exitStatus == 0 && start.errText == usage);
      break;
    case CommandLine::Outcome::fail:
      FUZZ_CHECK(!line.message.empty());
      FUZZ_CHECK(!start.run && start.exitStatus == 2);
      FUZZ_CHECK(start.errText == line.message + "\n" + usage);
      break;
  }
  return 0;
}
