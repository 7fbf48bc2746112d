// The print operations, over one buffered writer that main makes for
// standard output (tests make one over a string). The writer also holds what
// the run decides about its descriptor: whether it is a terminal and the
// colour depth of styled text.
//
// Output is flushed at every newline when it goes to a terminal, as a
// line-buffered stream is, and in large blocks otherwise. After the
// first failed write nothing more is written; flush() tells the caller what
// failed so the run can say so and end unsuccessfully.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/safe_name.h"
#include "terminal/shown_text.h"
#include "terminal/style.h"

class Output {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  // Writes to fd through a buffer of capacity bytes (0: every print is
  // written at once), taken from the heap at the first print: the stack of
  // a run whose memory runs short stays where it was at the start.
  // terminal says whether fd is a terminal; when it is not given, the
  // terminal test of fd answers it, at first need. The colour depth is
  // chosen at the first styled text, from the process environment read then
  // and that answer.
  explicit Output(int fd, std::optional<bool> terminal = std::nullopt, std::size_t capacity = kBufferSize)
      : fd_(fd), terminal_(terminal), capacity_(capacity) {}
  // Appends everything to sink, as a terminal would get it (or a file): a
  // terminal that shows UTF-8 unless display says otherwise. Styled text is
  // at depth, plain unless given; the environment is never read, so a
  // test's bytes do not depend on where it runs.
  Output(std::string& sink, bool terminal, ColorDepth depth = ColorDepth::plain)
      : Output(sink, terminal ? Display::utf8Terminal : Display::file, depth) {}
  Output(std::string& sink, Display display, ColorDepth depth = ColorDepth::plain)
      : sink_(&sink), terminal_(display != Display::file), depth_(depth), display_(display) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // What was printed is not lost when the caller ends without flushing.
  ~Output() { flush(); }

  // print: the operands one after the other (all are strings, so nothing
  // goes between them).
  void print(std::initializer_list<std::string_view> operands);

  // print-line: the operands with one space between each two, then a newline.
  void printLine(std::initializer_list<std::string_view> operands = {});

  // formatted print: every "%s" and "%d" of format replaced by the next
  // operand (callers give integers as their decimal text); every other byte
  // copied, a verb without an operand left too.
  void printFormat(std::string_view format, std::initializer_list<std::string_view> operands);

  // Writes whatever is buffered. Returns 0, or the errno of the first failed
  // write of this output.
  int flush();

  // Whether a write has failed: from then on nothing is written, and the run
  // need format no more lines, which nobody would see.
  bool failed() const { return error_ != 0; }

  // Whether the output goes to a terminal (names are then made safe to show).
  // The answer is the first one for the whole life of the output.
  bool terminal();

  // How the names that the output shows reach their reader (see safeName):
  // a terminal's from the locale, read only for a terminal.
  Display display();

  // text in style's sequences for this output's colour depth (see
  // renderStyled), to be given to a print as an operand or a format. The
  // depth is the one chosen at the first call, for the whole life of the
  // output. Plain text that rendering would not change is text itself,
  // borrowed.
  ShownText styled(const TextStyle& style, std::string_view text);

 private:
  void emit(std::string_view text);
  // Writes one print's text, which pieces (a callable taking a callable to
  // put each piece) gives, piece by piece. The text is at most bound bytes.
  template <class Pieces>
  void emitPieces(std::size_t bound, Pieces pieces);
  // Room in the buffer for size bytes of one print, after a flush if they do
  // not fit beside what is there; nullptr when the print must go through
  // emit() (a sink, a failed output, a text too large for the buffer).
  char* room(std::size_t size);
  // The size bytes that a print put at at, the room's start, count as
  // buffered: written when they fill the buffer or end a line on a terminal.
  void commit(const char* at, std::size_t size);
  void fail(int sys);
  int fd_ = -1;
  std::string* sink_ = nullptr;
  std::optional<bool> terminal_;
  std::optional<ColorDepth> depth_;
  std::optional<Display> display_;
  int error_ = 0;  // first failure; everything after it is dropped
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<char[]> buffer_;
};

// Direct write of text to standard error, unbuffered.
void writeError(std::string_view text);

// How standard error shows names: as its terminal does (see
// terminalDisplay), or, when it is none, as a file.
Display standardErrorDisplay();
