#include "terminal/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <numeric>

namespace {

// Returns 0 or the errno of the failed write. A write that makes no progress
// would otherwise spin for ever, so it counts as an I/O error. A descriptor
// that someone made non-blocking (a pipe to a slow reader) is waited on as
// a blocking one would be: that the reader is slow is no error.
int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The bytes of all operands together.
std::size_t totalSize(std::initializer_list<std::string_view> operands) {
  return std::accumulate(operands.begin(), operands.end(), std::size_t{0},
                         [](std::size_t sum, std::string_view op) { return sum + op.size(); });
}

}  // namespace

// Each print makes its text with one allocation at most: the report prints
// some fifteen lines for every container of a host.
void Output::print(std::initializer_list<std::string_view> operands) {
  std::string text;
  text.reserve(totalSize(operands));
  for (std::string_view op : operands) text += op;
  emit(text);
}

void Output::printLine(std::initializer_list<std::string_view> operands) {
  std::string text;
  text.reserve(totalSize(operands) + operands.size() + 1);  // the spaces and the newline, one more than needed
  bool first = true;
  for (std::string_view op : operands) {
    if (!first) text += ' ';
    text += op;
    first = false;
  }
  text += '\n';
  emit(text);
}

void Output::printFormat(std::string_view format, std::initializer_list<std::string_view> operands) {
  std::string text;
  text.reserve(format.size() + totalSize(operands));
  const auto* next = operands.begin();
  std::size_t literal = 0;  // where the format's bytes not yet copied start
  for (std::size_t i = format.find('%'); i != std::string_view::npos && next != operands.end();
       i = format.find('%', i + 1)) {
    // A verb without an operand left stays as written; the callers' formats
    // always match, so this only keeps a slip visible.
    if (i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
      text.append(format, literal, i - literal);
      text += *next++;
      literal = i + 2;
      ++i;
    }
  }
  text.append(format, literal);
  emit(text);
}

// One print operation's whole text. It goes into the buffer in one piece when
// it fits, so a line is not split between two writes.
void Output::emit(std::string_view text) {
  if (sink_ != nullptr) {
    sink_->append(text);
    return;
  }
  if (error_ != 0) return;
  if (text.size() > capacity_ - used_) flush();
  if (error_ != 0) return;
  if (text.size() >= capacity_) {
    fail(writeAll(fd_, text));
  } else {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    if (used_ == capacity_) flush();
  }
  if (terminal() && text.find('\n') != std::string_view::npos) flush();
}

int Output::flush() {
  if (error_ == 0 && used_ > 0) fail(writeAll(fd_, std::string_view(buffer_.get(), used_)));
  used_ = 0;
  return error_;
}

bool Output::terminal() {
  // Kept, so the kernel is asked once (one TCGETS) however many lines and
  // names need the answer, and the colour decision below uses the same one.
  if (!terminal_) terminal_ = ::isatty(fd_) == 1;
  return *terminal_;
}

std::string Output::styled(const TextStyle& style, std::string_view text) {
  // Chosen at first need, as the terminal answer is: an output that never
  // styles text never reads the environment, and one that does reads it once.
  if (!depth_) depth_ = chooseColorDepth(ColorEnv::fromProcess(), terminal());
  return renderStyled(style, text, *depth_);
}

void Output::fail(int sys) {
  if (error_ == 0) error_ = sys;
}

void writeError(std::string_view text) { (void)writeAll(2, text); }
