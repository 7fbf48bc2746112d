/*
 * Turns the program's arguments into a decision: run with a set of interface names, or stop with a
 * text and an exit status. startFromArguments drives it: readCommandLine gathers the values and an
 * outcome, and the values reach buildFilter only when the outcome is run. Help and failure both
 * show the usage text, with status 0 and 2.
 */
#include "cli/command_line.h"

std::string stringSlice::String() const {  // NOLINT(readability-identifier-naming): fixed name
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += ',';
    joined += values[i];
  }
  return joined;
}

namespace {

CommandLine failure(std::string message) {
  CommandLine c;
  c.outcome = CommandLine::Outcome::fail;
  c.message = std::move(message);
  return c;
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  // argv[0] is the program name; a vector without one has nothing to read.
  for (int i = 1; i < argc && argv[i] != nullptr;) {
    std::string_view s = argv[i];
    // Reading stops at the first argument that is no option, a lone "-" included; whatever follows
    // is ignored without an error.
    if (s.size() < 2 || s[0] != '-') break;
    if (s == "--") break;
    // Never empty: "--" has ended the reading, and "-" is too short.
    std::string_view name = s.substr(s[1] == '-' ? 2 : 1);
    if (name[0] == '-' || name[0] == '=') {
      return failure("bad flag syntax: " + std::string(s));
    }
    ++i;
    bool hasValue = false;
    std::string_view value;
    // Split at the first '=' only: "-iface=a=b" gives the value "a=b", and "-iface=" an empty one
    // that still counts as given.
    if (auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name == "help" || name == "h") {
      result.outcome = CommandLine::Outcome::help;
      return result;
    }
    if (name != "iface") return failure("flag provided but not defined: -" + std::string(name));
    if (!hasValue) {
      // The next argument is the value whatever it looks like, so "-iface -h" stores "-h" and
      // shows no help.
      if (i >= argc || argv[i] == nullptr) return failure("flag needs an argument: -" + std::string(name));
      value = argv[i++];
    }
    result.interfaces.Set(std::string(value));
  }
  return result;
}

std::string usageText(std::string_view program) {
  std::string text = "Usage of ";
  text += program;
  text += ":\n  -iface value\n    \tInterface(s) to filter on (can be specified multiple times)\n";
  return text;
}

std::unordered_set<std::string> buildFilter(const stringSlice& interfaces) {
  // A name given twice ends up in the set once.
  return {interfaces.values.begin(), interfaces.values.end()};
}

Start startFromArguments(int argc, const char* const* argv) {
  // Without even a program name the usage text still needs one to show.
  std::string_view program = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "lsnet";
  // An empty vector counts as no options, which leaves the outcome at run.
  CommandLine line = (argc > 0 && argv != nullptr) ? readCommandLine(argc, argv) : CommandLine{};
  Start start;
  switch (line.outcome) {
    case CommandLine::Outcome::help:
      start.errText = usageText(program);
      return start;
    case CommandLine::Outcome::fail:
      start.exitStatus = 2;
      start.errText = line.message + "\n" + usageText(program);
      return start;
    case CommandLine::Outcome::run:
      break;
  }
  start.run = true;
  start.ifaceFilter = buildFilter(line.interfaces);
  return start;
}
