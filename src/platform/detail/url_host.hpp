// The host parser of the WHATWG URL standard for the special schemes:
// bracketed IPv6 addresses, IPv4 addresses in all their number forms, and
// domains, lower-cased and, when international, converted by UTS #46.
#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/url.hpp"

namespace vaskel::platform::detail {

struct Host {
  std::string text;  // the serialised host
  HostKind kind = HostKind::kDomain;
};

// Parses the host part of an authority (still percent-encoded, never
// empty). Failure: a sentence naming the kind of host that is wrong.
Result<Host> parse_host(std::string_view input);

}  // namespace vaskel::platform::detail
