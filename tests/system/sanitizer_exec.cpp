// Stands in for the sanitized lsnet in the system cases. The run scripts
// start lsnet under `env -i`, which would drop sanitizer options set in the
// harness's environment; this program sets them itself and then becomes
// lsnet, so the arguments (argv[0] included), the descriptors and the rest
// of the environment reach lsnet exactly as the case gave them.
//
// The options make every sanitizer report fail a case: the run stops at the
// first error with a status no case expects, and AddressSanitizer and
// LeakSanitizer also write the report to a file that the harness looks for,
// so a report is seen even where a case throws lsnet's stderr away.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Options the case set itself come after ours, so they win.
void setOptions(const char* name, const char* ours) {
  std::string value = ours;
  if (const char* given = std::getenv(name); given != nullptr && *given != '\0') {
    value += ':';
    value += given;
  }
  setenv(name, value.c_str(), 1);
}

}  // namespace

int main(int, char** argv) {
  setOptions("ASAN_OPTIONS", LSNET_ASAN_OPTIONS);
  setOptions("UBSAN_OPTIONS", LSNET_UBSAN_OPTIONS);
  execv(LSNET_REAL, argv);
  std::perror(LSNET_REAL);
  return 127;
}
