#include "report/routes.h"

#include "report/lines.h"
#include "terminal/style.h"

void reportMainRoutes(Output& out, Kernel& kernel) {
  // The header comes before the query so that a failed dump still shows the section.
  out.printLine({styleText(headerStyle, "Routes in main namespace:")});
  auto mainRoutes = kernel.listRoutes();
  if (mainRoutes.ok()) {
    for (const RouteInfo& route : mainRoutes.value) printRouteLine(out, kernel, "  %s %s %s %s\n", route);
  }
  out.printLine();
}
