// The lines that the report sections share: the state word, address lines
// and route lines, for the start namespace and the entered one alike; and
// the one rule for what a listing that failed leaves to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/function_ref.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "terminal/output.h"

// What a listing gives the report. A whole one, all of it. An interrupted
// one, all of it too (each record existed at some moment of the dump), and
// the interruption is told to outcome. Any other failure is told and leaves
// nothing. what() names the listing for the message; it is called only then.
template <class List, class What>
List shown(Result<List> listed, Outcome& outcome, What what) {
  if (listed.ok()) [[likely]] return std::move(listed.value);
  outcome.leftOut(what(), listed.error);
  if (isInterrupted(listed.error)) return std::move(listed.value);
  return {};
}

// Where lines come from, for the message when a listing fails: "" in the
// start namespace, " in namespace NAME" inside the named one, entry.
std::string whereText(std::string_view entry);

// The state word of a link, "UP" or "DOWN", styled for out.
std::string stateWord(Output& out, bool up);

// The address lines of link, each indent, a separating space and the styled
// prefix text. entry names the namespace the thread is in, "" for the start
// namespace.
void printAddressLines(Output& out, Kernel& kernel, Outcome& outcome, const LinkInfo& link,
                       std::string_view indent, std::string_view entry);

struct RouteTexts {
  std::string dst, via, dev, src;
};

using LinkLookup = FunctionRef<Result<LinkInfo>(std::uint32_t index)>;

// The four plain texts of a route line; dev names the output link found by
// lookup (asked once for every route, index 0 included) and is empty when
// the lookup fails. Names are made safe for a terminal when terminal is set.
RouteTexts describeRoute(const RouteInfo& route, LinkLookup lookup, bool terminal);

// format is a formatted print with four "%s": the route line's indent and
// layout. The device is looked up through kernel, in the thread's namespace;
// a lookup that the kernel refuses (the link is gone, index 0) only leaves
// dev empty, one that could not be made is also told to outcome.
void printRouteLine(Output& out, Kernel& kernel, Outcome& outcome, std::string_view format,
                    const RouteInfo& route, std::string_view entry);
