// Semantic Versioning 2.0.0 versions, read strictly: the release record's
// version and the built-in one are compared with them.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace vaskel::platform {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // the identifiers after '-'; empty when none
  std::vector<std::string> build;        // the identifiers after '+'; empty when none
  bool operator==(const SemanticVersion&) const = default;
};

// The whole text must be major.minor.patch ["-" pre-release] ["+" build]:
// numbers without leading zeros that fit 64 bits, dot-separated non-empty
// identifiers of ASCII letters, digits and '-', numeric pre-release
// identifiers without leading zeros. No "v", no white space. Failure: a
// sentence saying which part is wrong.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// A total order: the core numerically; then a version without pre-release
// above one with, pre-releases by SemVer precedence (numeric identifiers
// numerically and below alphanumeric ones, which compare in ASCII order, a
// shorter list of equal identifiers below a longer one); then, unlike SemVer
// precedence, build metadata as the last tie-break: a version without it
// below one with it, builds compared like pre-releases.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace vaskel::platform
