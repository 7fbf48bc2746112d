// The route section, and the texts of one route line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netstate/bytes.h"
#include "netstate/error.h"
#include "netstate/link.h"
#include "netstate/route.h"

struct RouteTexts {
  std::string dst, via, dev, src;
};

using LinkLookup = FunctionRef<Result<LinkInfo>(std::uint32_t index)>;

// The four plain texts of a route line; dev names the output link found by
// lookup (asked once for every route, index 0 included) and is empty when
// the lookup fails.
RouteTexts describeRoute(const RouteInfo& route, LinkLookup lookup);
RouteTexts describeRoute(const RouteInfo& route);  // looks up with linkByIndex

// format is a formatted print with four "%s": the route line's indent and
// layout.
void printRouteLine(std::string_view format, const RouteInfo& route);

// Header, one line per main-table route of the calling thread's namespace,
// and an empty line. A failed listing leaves only the header and the empty line.
void reportMainRoutes();
