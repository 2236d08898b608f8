#include "platform/uuid_text.hpp"

#include <uuid/uuid.h>

#include "common/text.hpp"

namespace vaskel::platform {

namespace {

constexpr std::size_t kSimpleLength = 32;
constexpr std::size_t kHyphenatedLength = 36;
constexpr std::string_view kUrnPrefix = "urn:uuid:";

// The hyphenated text inside one of the other forms, unchecked; libuuid
// reads the hyphenated form only.
std::optional<std::string> hyphenated_text(std::string_view text) {
  switch (text.size()) {
    case kSimpleLength: {
      std::string hyphenated(text);
      for (const std::size_t at : {20, 16, 12, 8}) hyphenated.insert(at, 1, '-');
      return hyphenated;
    }
    case kHyphenatedLength:
      return std::string(text);
    case kHyphenatedLength + 2:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return std::string(text.substr(1, kHyphenatedLength));
    case kUrnPrefix.size() + kHyphenatedLength:
      if (!equals_ascii_case_insensitive(text.substr(0, kUrnPrefix.size()), kUrnPrefix)) {
        return std::nullopt;
      }
      return std::string(text.substr(kUrnPrefix.size()));
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> normalize_uuid(std::string_view text) {
  const auto hyphenated = hyphenated_text(text);
  // A NUL inside the text shortens what uuid_parse sees, which then fails
  // its length check.
  uuid_t uuid;
  if (!hyphenated || uuid_parse(hyphenated->c_str(), uuid) != 0) return std::nullopt;
  char lower[kHyphenatedLength + 1];
  uuid_unparse_lower(uuid, lower);
  return std::string(lower, kHyphenatedLength);
}

}  // namespace vaskel::platform
