#include "report/routes.h"

#include "report/lines.h"
#include "terminal/style.h"

void reportMainRoutes(Output& out, Kernel& kernel, Outcome& outcome) {
  // The header comes before the query so that a failed dump still shows the section.
  out.printLine({out.styled(headerStyle, "Routes in main namespace:")});
  if (outcome.stopped(out)) return;
  auto mainRoutes = shown(kernel.listRoutes(), outcome, [] { return std::string("routes in main namespace"); });
  for (const RouteInfo& route : mainRoutes) {
    if (outcome.stopped(out)) return;
    printRouteLine(out, kernel, outcome, "  %s %s %s %s\n", route, "");
  }
  out.printLine();
}
