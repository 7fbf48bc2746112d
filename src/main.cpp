// lsnet: the network state of the namespace it starts in.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "base/error.h"
#include "cli/command_line.h"
#include "netstate/system_kernel.h"
#include "report/run.h"
#include "terminal/output.h"

namespace {

// Standard error's lines, each gathered in place and written whole, so that
// a line needs no memory and is not split between writes (a longer one is
// written in parts).
class StderrLines {
 public:
  void put(std::string_view piece) {
    while (!piece.empty()) {
      const std::size_t n = std::min(piece.size(), buffer_.size() - used_);
      piece.copy(buffer_.data() + used_, n);
      used_ += n;
      piece.remove_prefix(n);
      if (used_ == buffer_.size() || buffer_[used_ - 1] == '\n') {
        writeError(std::string_view(buffer_.data(), used_));
        used_ = 0;
      }
    }
  }

 private:
  std::array<char, 4096> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Start start = startFromArguments(argc, argv);
  if (!start.run) {
    writeError(start.errText);
    return start.exitStatus;
  }
  Output out(STDOUT_FILENO);
  StderrLines errLines;
  const auto toStderr = [&errLines](std::string_view piece) { errLines.put(piece); };
  SystemKernel kernel;
  return runAndTell(out, kernel, start.ifaceFilter, toStderr);
}
