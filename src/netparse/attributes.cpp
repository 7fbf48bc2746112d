/*
 * Walks an rtattr list, handing each entry to a callback until the list ends, an entry is
 * malformed or the callback returns an error.
 */
#include "netparse/attributes.h"

#include <linux/rtnetlink.h>

#include <cerrno>

Error walkAttributes(Bytes list, FunctionRef<Error(const Attribute&)> onAttr) {
  ByteReader reader(list);
  while (reader.remaining() > 0) {
    auto header = reader.read<rtattr>();
    if (!header || header->rta_len < sizeof(rtattr)) return sysError(EINVAL);
    // rta_len counts the header: 7 means 3 value bytes, then 1 of padding.
    auto value = reader.take(header->rta_len - sizeof(rtattr));
    if (!value) return sysError(EINVAL);
    // The last entry of a list may come without its padding.
    reader.skip(RTA_ALIGN(header->rta_len) - header->rta_len);
    Attribute attr{static_cast<std::uint16_t>(header->rta_type & NLA_TYPE_MASK), *value};
    if (Error e = onAttr(attr)) return e;
  }
  return {};
}
