// The lines that the report sections share: the state word, address lines
// and route lines, for the start namespace and the entered one alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netparse/function_ref.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "netstate/kernel.h"
#include "terminal/output.h"

// The styled state word of a link: "UP" or "DOWN".
std::string stateWord(bool up);

// The address lines of link, each indent, a separating space and the styled
// prefix text; none when the listing fails.
void printAddressLines(Output& out, Kernel& kernel, const LinkInfo& link, std::string_view indent);

struct RouteTexts {
  std::string dst, via, dev, src;
};

using LinkLookup = FunctionRef<Result<LinkInfo>(std::uint32_t index)>;

// The four plain texts of a route line; dev names the output link found by
// lookup (asked once for every route, index 0 included) and is empty when
// the lookup fails. Names are made safe for a terminal when terminal is set.
RouteTexts describeRoute(const RouteInfo& route, LinkLookup lookup, bool terminal);

// format is a formatted print with four "%s": the route line's indent and
// layout. The device is looked up through kernel, in the thread's namespace.
void printRouteLine(Output& out, Kernel& kernel, std::string_view format, const RouteInfo& route);
