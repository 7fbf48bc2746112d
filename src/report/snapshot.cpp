#include "report/snapshot.h"

#include <algorithm>

#include "report/outcome.h"

void Snapshot::readLinks(Queries& queries) {
  links = queries.listLinks();
  byIndex_.clear();
  byIndex_.reserve(links.value.size());
  for (std::size_t i = 0; i < links.value.size(); ++i) byIndex_.emplace_back(links.value[i].index, i);
  // By index, then by place in the dump: of two links with one index (a
  // dump never has them) the first wins, as a scan in the dump's order would
  // have it. The kernel dumps links in index order, so this seldom moves any.
  std::sort(byIndex_.begin(), byIndex_.end());
}

const LinkInfo* Snapshot::link(std::int32_t index) const {
  const auto at = std::lower_bound(byIndex_.begin(), byIndex_.end(), index,
                                   [](const auto& entry, std::int32_t i) { return entry.first < i; });
  if (at == byIndex_.end() || at->first != index) return nullptr;
  return &links.value[at->second];
}

void Snapshot::readRoutes(Queries& queries) {
  routes = queries.listRoutes();
  lookedUp_.clear();
  for (const RouteInfo& route : routes.value) {
    // The kernel's indexes are positive; one above INT32_MAX names no link,
    // and the lookup says so.
    if (route.oif == 0 || link(static_cast<std::int32_t>(route.oif)) != nullptr) continue;
    const auto asked = std::find_if(lookedUp_.begin(), lookedUp_.end(),
                                    [&route](const auto& entry) { return entry.first == route.oif; });
    if (asked == lookedUp_.end()) lookedUp_.emplace_back(route.oif, queries.linkByIndex(route.oif));
  }
}

Snapshot::Device Snapshot::device(std::uint32_t index) const {
  if (index == 0) return {};
  if (const LinkInfo* l = link(static_cast<std::int32_t>(index))) return {l->name, {}};
  for (const auto& [asked, found] : lookedUp_) {
    if (asked != index) continue;
    if (found.ok()) return {found.value.name, {}};
    // Links go away between the dump and the lookup: the kernel says so,
    // and the line rightly has no device.
    if (classify(Step::ask, found.error) == Failure::passedOver) return {};
    return {std::nullopt, found.error};
  }
  return {};
}
