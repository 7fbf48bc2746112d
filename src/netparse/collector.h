// What a query makes of the payloads of its answer, apart from the socket:
// one collector for every listing, over the decode function of one message,
// and one for the lookups that want exactly one message.
#pragma once

#include <cerrno>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"

namespace collector_detail {

// A decode function gives Result<R> (every message is a record) or
// Result<std::optional<R>> (nothing: a message the listing leaves out);
// putInto() moves the record a decoded value holds, if any, to records.
template <class Value>
struct Decoded {
  using Record = Value;
  static void putInto(Value& v, std::vector<Value>& records) { records.push_back(std::move(v)); }
};
template <class Value>
struct Decoded<std::optional<Value>> {
  using Record = Value;
  static void putInto(std::optional<Value>& v, std::vector<Value>& records) {
    if (v) records.push_back(*std::move(v));
  }
};

template <class Decode>
using DecodedValue = decltype(std::declval<std::invoke_result_t<Decode&, Bytes>>().value);

}  // namespace collector_detail

// The records of a listing. decode (a callable taking Bytes) reads one
// payload. Payloads go to add() in order of arrival; after the first
// decoding error the rest are not decoded. finish() takes how the exchange
// ended, hands the listing over (call it once), and gives, by one rule:
//   an exchange error other than the interruption   no records, that error
//   else a decoding error                            no records, the first one
//   else                                             the records, in order,
//                                                    beside the interruption
//                                                    if the dump had one
// Every record of an interrupted dump existed at some moment of it, so the
// caller may show them and say that the whole may be inconsistent.
template <class Decode>
class ListCollector {
  using Traits = collector_detail::Decoded<collector_detail::DecodedValue<Decode>>;
  using List = std::vector<typename Traits::Record>;

 public:
  explicit ListCollector(Decode decode) : decode_(std::move(decode)) {}

  void add(Bytes payload) {
    if (decodeError_) return;
    auto decoded = decode_(payload);
    if (!decoded.ok()) {
      // Nothing collected can be handed out any more; let it go now.
      decodeError_ = decoded.error;
      records_ = List{};
      return;
    }
    Traits::putInto(decoded.value, records_);
  }

  Result<List> finish(const Error& exchange) && {
    if (exchange && !isInterrupted(exchange)) return {{}, exchange};
    if (decodeError_) return {{}, decodeError_};
    return {std::move(records_), exchange};
  }

 private:
  Decode decode_;
  List records_;
  Error decodeError_;
};

// The record of a lookup, whose answer is one message. decode (a callable
// taking Bytes) gives Result<R>. finish() takes how the exchange ended and
// gives: any exchange error, the interruption included; else the error
// `missing` (an errno value) when no message came, EINVAL when more than
// one came, or the decoding of the one that came. Call it once.
template <class Decode>
class LookupCollector {
  using Value = collector_detail::DecodedValue<Decode>;

 public:
  LookupCollector(Decode decode, int missing) : decode_(std::move(decode)), missing_(missing) {}

  void add(Bytes payload) {
    if (++count_ == 1) first_ = decode_(payload);
  }

  Result<Value> finish(const Error& exchange) && {
    if (exchange) return {{}, exchange};
    if (count_ == 0) return {{}, sysError(missing_)};
    if (count_ > 1) return {{}, sysError(EINVAL)};
    return std::move(first_);
  }

 private:
  Decode decode_;
  int missing_;
  int count_ = 0;
  Result<Value> first_;
};
