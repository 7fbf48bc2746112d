#include "report/outcome.h"

#include <cerrno>

#include "terminal/safe_name.h"

void Outcome::leftOut(std::string what, const Error& why) {
  if (!firstLeftOut_.empty()) {
    ++moreLeftOut_;
    return;
  }
  firstLeftOut_ = std::move(what) + ": " + errorText(why);
}

void Outcome::returnFailed(const Error& why) {
  if (returnFailed_) return;
  returnFailed_ = true;
  returnError_ = errorText(why);
}

int Outcome::finish(Output& out, Output& err) const {
  int status = endedEarly_ || returnFailed_ || !firstLeftOut_.empty() ? 1 : 0;
  const auto tell = [&err](const std::string& line) { err.printLine({safeName(line, err.terminal())}); };
  if (int e = out.flush(); e != 0) {
    tell("write error: " + errnoText(e));
    status = 1;
  }
  if (returnFailed_) tell("lsnet: could not return to the start namespace: " + returnError_);
  if (!firstLeftOut_.empty()) {
    std::string line = "lsnet: incomplete report: " + firstLeftOut_;
    if (moreLeftOut_ > 0) line += " (and " + std::to_string(moreLeftOut_) + " more)";
    tell(line);
  }
  if (notPermitted_) {
    tell("lsnet: not every named namespace could be searched for veth partners: that needs root (CAP_SYS_ADMIN)");
  }
  (void)err.flush();
  return status;
}

bool isShortage(int sys) { return sys == ENOMEM || sys == ENOBUFS || sys == EMFILE || sys == ENFILE; }

bool kernelAnswered(const Error& e) { return e.kind == Error::Kind::kernel && !isShortage(e.sys); }
