// lsnet: the network state of the namespace it starts in.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string_view>

#include "base/error.h"
#include "cli/command_line.h"
#include "netstate/system_kernel.h"
#include "report/run.h"
#include "terminal/output.h"

// Throwing std::bad_alloc takes memory of its own: the C++ runtime puts the
// exception on the heap, or where that fails into an emergency pool, which
// it takes from the heap before main and goes without when that failed.
// Under a limit that tight the first allocation that failed could not be
// thrown, and the run would abort instead of telling what it had and that
// memory ran out. So main sets memory aside before anything else, and an
// allocation that fails gives it back just before bad_alloc is thrown: the
// exception finds its room there. The forms that fail by giving nothing
// (nothrow) leave it alone, as their callers go on. The room is more than
// the exception needs, and more than the C library's allocator keeps in its
// caches of one size, so that once given back any smaller request can take
// it.
namespace {
constexpr std::size_t kRoomToThrow = 4096;
void* roomToThrow = nullptr;

void* allocate(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* allocateOrThrow(std::size_t size) {
  if (void* p = allocate(size)) return p;
  std::free(roomToThrow);
  roomToThrow = nullptr;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { std::free(p); }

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
  // Nothing is formatted yet: memory running out here, or while the command
  // line is read, has no lines to tell first.
  constexpr std::string_view kOutOfMemory = "out of memory\n";
  roomToThrow = std::malloc(kRoomToThrow);
  if (roomToThrow == nullptr) {
    writeError(kOutOfMemory);
    return 1;
  }
  Start start;
  try {
    start = startFromArguments(argc, argv);
  } catch (const std::bad_alloc&) {
    writeError(kOutOfMemory);
    return 1;
  }
  if (!start.run) {
    writeError(start.errText);
    return start.exitStatus;
  }
  Output out(STDOUT_FILENO);
  StderrLines errLines;
  const auto toStderr = [&errLines](std::string_view piece) { errLines.put(piece); };
  SystemKernel kernel;
  return runAndTell(out, kernel, start.ifaceFilter, toStderr, standardErrorDisplay());
}
