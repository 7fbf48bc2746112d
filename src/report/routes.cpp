/*
 * Prints the start snapshot's routes under a heading, giving up between lines once the output has
 * failed.
 */
#include "report/routes.h"

#include "report/lines.h"
#include "terminal/style.h"

void reportMainRoutes(Output& out, Outcome& outcome, const Snapshot& start) {
  out.printLine({out.styled(headerStyle, "Routes in main namespace:")});
  if (out.failed()) return;
  const auto& mainRoutes = shown(start.routes, outcome, [] { return std::string("routes in main namespace"); });
  for (const RouteInfo& route : mainRoutes) {
    if (out.failed()) return;
    printRouteLine(out, outcome, "  ", route, start, "");
  }
  // With no routes to list, the heading is still followed by this blank line.
  out.printLine();
}
