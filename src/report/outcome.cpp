#include "report/outcome.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>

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
  // The stored text doubles as the flag, so what must not be empty. After three failures
  // moreLeftOut_ is 2.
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
  // Several veth links can tell of the same failed return; the first error stays.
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

void StderrLines::operator()(std::string_view piece) {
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

int Outcome::outOfMemory(Output& out, Sink err) const noexcept {
  (void)finish(out, err);
  err("out of memory\n");
  return 1;
}

void Outcome::failed(Step step, const Error& why, FunctionRef<std::string()> what, Refusal refusal) {
  switch (classify(step, why)) {
    case Failure::passedOver:
      break;
    case Failure::privilege:
      notPermitted(refusal);
      break;
    case Failure::incomplete:
      leftOut(what(), why);
      break;
  }
}

namespace {

bool isSystem(const Error& e, std::initializer_list<int> values) {
  return e.kind == Error::Kind::system && std::find(values.begin(), values.end(), e.sys) != values.end();
}

bool isShortage(int sys) { return sys == ENOMEM || sys == ENOBUFS || sys == EMFILE || sys == ENFILE; }

}  // namespace

Failure classify(Step step, const Error& e) {
  switch (step) {
    case Step::readDirectory:
      // Missing or no directory: the host's own state, which the report's
      // line shows.
      if (isSystem(e, {EACCES, EPERM})) return Failure::privilege;
      if (isSystem(e, {ENOENT, ENOTDIR})) return Failure::passedOver;
      return Failure::incomplete;
    case Step::openEntry:
      // Gone, no namespace file, a loop, a name too long on the way, a
      // socket or device: no namespace the search can look into.
      if (isSystem(e, {EACCES, EPERM})) return Failure::privilege;
      if (isSystem(e, {ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG, EINVAL, ENXIO, ENODEV})) return Failure::passedOver;
      return Failure::incomplete;
    case Step::nameEntry:
      // EINVAL: the kernel's word that the file is no network namespace.
      return e.kind == Error::Kind::kernel && e.sys == EINVAL ? Failure::passedOver : Failure::incomplete;
    case Step::enter:
      // EINVAL: the file is no network namespace (any more).
      if (isSystem(e, {EPERM})) return Failure::privilege;
      if (isSystem(e, {EINVAL})) return Failure::passedOver;
      return Failure::incomplete;
    case Step::probeReturn:
      return isSystem(e, {EPERM}) ? Failure::privilege : Failure::incomplete;
    case Step::ask:
      // ENODEV and the like: the kernel's own answer, that what was asked
      // about is gone.
      return e.kind == Error::Kind::kernel && !isShortage(e.sys) ? Failure::passedOver : Failure::incomplete;
  }
  return Failure::incomplete;
}
