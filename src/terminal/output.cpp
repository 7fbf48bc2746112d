#include "terminal/output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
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

// The pieces of a formatted print, in order, to put: the format's literal
// runs and the operands in place of its verbs. A verb without an operand
// left stays as written; the callers' formats always match, so this only
// keeps a slip visible.
template <class Put>
void formatPieces(std::string_view format, std::initializer_list<std::string_view> operands, Put put) {
  const auto* next = operands.begin();
  std::size_t literal = 0;  // where the format's bytes not yet put start
  for (std::size_t i = format.find('%'); i != std::string_view::npos && next != operands.end();
       i = format.find('%', i + 1)) {
    if (i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
      put(format.substr(literal, i - literal));
      put(*next++);
      literal = i + 2;
      ++i;
    }
  }
  put(format.substr(literal));
}

// The pieces of a print-line: the operands with one space between each two,
// then a newline.
template <class Put>
void linePieces(std::initializer_list<std::string_view> operands, Put put) {
  bool first = true;
  for (std::string_view op : operands) {
    if (!first) put(" ");
    put(op);
    first = false;
  }
  put("\n");
}

std::size_t totalSize(std::initializer_list<std::string_view> operands) {
  return std::accumulate(operands.begin(), operands.end(), std::size_t{0},
                         [](std::size_t size, std::string_view op) { return size + op.size(); });
}

}  // namespace

// A print's pieces go straight into the buffer where they fit, so that a
// line costs no string of its own: the report prints some fifteen lines for
// every container of a host. The room is made for a bound that needs no
// pass over the pieces, so a format is read once.
template <class Pieces>
void Output::emitPieces(std::size_t bound, Pieces pieces) {
  if (char* at = room(bound)) {
    char* end = at;
    pieces([&end](std::string_view piece) {
      if (!piece.empty()) std::memcpy(end, piece.data(), piece.size());
      end += piece.size();
    });
    commit(at, static_cast<std::size_t>(end - at));
    return;
  }
  std::string text;
  text.reserve(bound);
  pieces([&text](std::string_view piece) { text += piece; });
  emit(text);
}

char* Output::room(std::size_t size) {
  if (sink_ != nullptr || error_ != 0 || size >= capacity_) return nullptr;
  if (size > capacity_ - used_) flush();
  if (error_ != 0) return nullptr;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  return buffer_.get() + used_;
}

void Output::commit(const char* at, std::size_t size) {
  used_ += size;
  if (used_ == capacity_ || (terminal() && std::memchr(at, '\n', size) != nullptr)) flush();
}

void Output::print(std::initializer_list<std::string_view> operands) {
  emitPieces(totalSize(operands), [operands](auto put) {
    for (std::string_view op : operands) put(op);
  });
}

void Output::printLine(std::initializer_list<std::string_view> operands) {
  // The operands, a space between each two, and the newline: exact.
  const std::size_t size = totalSize(operands) + std::max<std::size_t>(operands.size(), 1);
  emitPieces(size, [operands](auto put) { linePieces(operands, put); });
}

void Output::printFormat(std::string_view format, std::initializer_list<std::string_view> operands) {
  // Each verb that takes an operand drops from the format's bytes.
  emitPieces(format.size() + totalSize(operands),
             [format, operands](auto put) { formatPieces(format, operands, put); });
}

// One print operation's whole text. It goes into the buffer in one piece when
// it fits, so a line is not split between two writes.
void Output::emit(std::string_view text) {
  if (sink_ != nullptr) {
    sink_->append(text);
    return;
  }
  if (char* at = room(text.size())) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    commit(at, text.size());
    return;
  }
  if (error_ != 0) return;
  // Too large for the buffer: what is buffered goes first, then the text.
  flush();
  if (error_ == 0) fail(writeAll(fd_, text));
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

Display Output::display() {
  if (!display_) display_ = terminal() ? terminalDisplay() : Display::file;
  return *display_;
}

ShownText Output::styled(const TextStyle& style, std::string_view text) {
  // Chosen at first need, as the terminal answer is: an output that never
  // styles text never reads the environment, and one that does reads it once.
  if (!depth_) depth_ = chooseColorDepth(ColorEnv::fromProcess(), terminal());
  if (*depth_ == ColorDepth::plain && plainKeeps(text)) return ShownText(text);
  return ShownText(renderStyled(style, text, *depth_));
}

void Output::fail(int sys) {
  if (error_ == 0) error_ = sys;
}

void writeError(std::string_view text) { (void)writeAll(2, text); }

Display standardErrorDisplay() { return ::isatty(STDERR_FILENO) == 1 ? terminalDisplay() : Display::file; }
