// The last section: the routes of the start namespace's main table.
#pragma once

#include "report/outcome.h"
#include "report/snapshot.h"
#include "terminal/output.h"

// Header, one line per main-table route of start, and an empty line. A
// failed listing leaves only the header and the empty line, and is told to
// outcome.
void reportMainRoutes(Output& out, Outcome& outcome, const Snapshot& start);
