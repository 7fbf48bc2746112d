#include "report/outcome.h"

#include <cerrno>

#include "terminal/safe_name.h"

namespace {

// One line for standard error, given in pieces: each made safe, the newline
// added at the end.
class Line {
 public:
  Line(Outcome::Sink sink, Display display) : sink_(sink), display_(display) {}
  Line& operator<<(std::string_view piece) {
    putSafe(piece, display_, sink_);
    return *this;
  }
  Line& operator<<(const Error& e) { return *this << errorTextOf(e).view(); }
  Line& operator<<(int n) {
    ErrorText digits;
    digits.appendNumber(n);
    return *this << digits.view();
  }
  ~Line() { sink_("\n"); }

 private:
  Outcome::Sink sink_;
  Display display_;
};

// What each refusal lacked, in the order the line gives them.
struct RefusalText {
  Outcome::Refusal refusal;
  std::string_view text;
};
constexpr RefusalText kRefusalTexts[] = {
    {Outcome::Refusal::enter, "that needs root (CAP_SYS_ADMIN)"},
    {Outcome::Refusal::processFile,
     "opening a process's namespace file needs ptrace access to it (CAP_SYS_PTRACE)"},
    {Outcome::Refusal::startOwner,
     "the start namespace is owned by another user namespace: returning to it needs CAP_SYS_ADMIN there"},
};

}  // namespace

void Outcome::leftOut(std::string what, const Error& why) {
  if (!firstLeftOut_.empty()) {
    ++moreLeftOut_;
    return;
  }
  firstLeftOut_ = std::move(what);
  firstLeftOutError_ = why;
}

void Outcome::leftOut(std::string what, std::string_view reason) {
  if (!firstLeftOut_.empty()) {
    ++moreLeftOut_;
    return;
  }
  firstLeftOut_ = std::move(what);
  firstLeftOutReason_ = reason;
}

void Outcome::returnFailed(const Error& why) noexcept {
  if (returnFailed_) return;
  returnFailed_ = true;
  returnError_ = why;
}

int Outcome::finish(Output& out, Sink err) const noexcept {
  // Not a file's form: a name's newline would make two lines of one.
  const Display display = errDisplay_ == Display::file ? Display::utf8Terminal : errDisplay_;
  int status = endedEarly_ || returnFailed_ || !firstLeftOut_.empty() ? 1 : 0;
  if (int e = out.flush(); e != 0) {
    Line(err, display) << "write error: " << errnoTextOf(e).view();
    status = 1;
  }
  if (returnFailed_) Line(err, display) << "lsnet: could not return to the start namespace: " << returnError_;
  if (!firstLeftOut_.empty()) {
    Line line(err, display);
    line << "lsnet: incomplete report: " << firstLeftOut_ << ": ";
    if (firstLeftOutReason_.empty()) {
      line << firstLeftOutError_;
    } else {
      line << firstLeftOutReason_;
    }
    if (moreLeftOut_ > 0) line << " (and " << moreLeftOut_ << " more)";
  }
  if (refusals_ != 0) {
    Line line(err, display);
    line << "lsnet: not every named namespace could be searched for veth partners: ";
    std::string_view separator;
    for (const RefusalText& r : kRefusalTexts) {
      if ((refusals_ & static_cast<unsigned>(r.refusal)) == 0) continue;
      line << separator << r.text;
      separator = "; ";
    }
  }
  return status;
}

int Outcome::outOfMemory(Output& out, Sink err) const noexcept {
  (void)finish(out, err);
  err("out of memory\n");
  return 1;
}

bool isShortage(int sys) { return sys == ENOMEM || sys == ENOBUFS || sys == EMFILE || sys == ENFILE; }

bool kernelAnswered(const Error& e) { return e.kind == Error::Kind::kernel && !isShortage(e.sys); }
