// The run of the report, from opening the start namespace to closing it.
#pragma once

#include <string>
#include <unordered_set>

#include "netstate/kernel.h"
#include "report/outcome.h"
#include "terminal/output.h"

// Opens the start namespace, reads it, and prints the interface report and
// the route section, telling outcome what could not be shown. Ends early,
// with one line on out, when the start namespace cannot be opened or its
// links cannot be listed. The start namespace's handle is closed exactly
// once on every way out after it was opened.
void runReport(Output& out, Kernel& kernel, const std::unordered_set<std::string>& ifaceFilter, Outcome& outcome);

// The run as main makes it: the report, then the exit status and the lines
// for standard error that outcome makes of it, written to err, which shows
// names as errDisplay says. When memory runs out midway, what was already
// earned is told, then "out of memory".
int runAndTell(Output& out, Kernel& kernel, const std::unordered_set<std::string>& ifaceFilter, Outcome::Sink err,
               Display errDisplay = Display::utf8Terminal);
