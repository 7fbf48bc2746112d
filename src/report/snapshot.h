// One namespace as the report shows it: its links, addresses and routes,
// each from one dump over one connection, and the few links that routes
// name but the link dump did not hold. Failures are kept beside what they
// left, and told only where the report would show the lines they cost, so
// that a namespace read up front tells the same as one asked line by line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "netparse/addr.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "netstate/kernel.h"

class Snapshot {
 public:
  Result<std::vector<LinkInfo>> links;
  Result<AddressBook> addrs;
  Result<std::vector<RouteInfo>> routes;

  // The link dump, then the index of its links.
  void readLinks(Queries& queries);
  void readAddrs(Queries& queries) { addrs = queries.listAddrs(); }
  // The route dump, and a lookup for each output link that is neither in
  // the link dump nor 0 (the empty device, which needs no question).
  void readRoutes(Queries& queries);

  // The link of the link dump with this index; none when the dump holds
  // none.
  const LinkInfo* link(std::int32_t index) const;

  // What the device of a route over link index is: a name, none (index 0,
  // or the kernel says there is no such link), or the error of a lookup
  // that could not be made.
  struct Device {
    std::optional<std::string_view> name;
    Error error;
  };
  Device device(std::uint32_t index) const;

 private:
  std::vector<std::pair<std::int32_t, std::size_t>> byIndex_;  // index -> position in links, sorted
  std::vector<std::pair<std::uint32_t, Result<LinkInfo>>> lookedUp_;
};
