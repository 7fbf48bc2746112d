// The last section: the routes of the start namespace's main table.
#pragma once

#include "netstate/kernel.h"
#include "report/outcome.h"
#include "terminal/output.h"

// Header, one line per main-table route of the calling thread's namespace,
// and an empty line. A failed listing leaves only the header and the empty
// line, and is told to outcome.
void reportMainRoutes(Output& out, Kernel& kernel, Outcome& outcome);
