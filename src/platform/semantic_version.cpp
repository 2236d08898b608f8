/*
 * Reads a version text from its end to its front and orders two parsed versions.
 * parse_semantic_version cuts the build off at '+', then the pre-release at '-', and takes what is
 * left as the three core numbers; the first part that fails ends the parse with its own sentence.
 * The comparison goes the other way, core first and build last, with both identifier lists passing
 * through compare_lists. Numeric identifiers stay text throughout, so their length has no limit,
 * while core numbers must fit 64 bits.
 */
#include "platform/semantic_version.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace vaskel::platform {

namespace {

constexpr std::string_view kInvalidCore =
    "A version must begin with three numbers without leading zeros, separated by dots.";
constexpr std::string_view kInvalidPreRelease =
    "A pre-release must be dot-separated identifiers of ASCII letters, digits and hyphens, "
    "numbers without leading zeros.";
constexpr std::string_view kInvalidBuild =
    "Build metadata must be dot-separated identifiers of ASCII letters, digits and hyphens.";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text as well, so the parsers test for emptiness separately.
bool is_numeric(std::string_view identifier) {
  return std::all_of(identifier.begin(), identifier.end(), is_digit);
}

// A lone "0" is fine; only a zero with something after it counts.
bool has_leading_zero(std::string_view number) { return number.size() > 1 && number[0] == '0'; }

// Yields at least one part: "" gives one empty part and "1..2" gives "1", "", "2". The callers
// refuse empty parts, which is how a bare '+' or a doubled dot fails.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

std::optional<std::uint64_t> parse_core_number(std::string_view text) {
  if (text.empty() || !is_numeric(text) || has_leading_zero(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. With value
    // 1844674407370955161 a last digit 5 still fits (the maximum itself), while a 6 lowers the
    // limit to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Empty means the part is absent; a part that is present holds at least one
// identifier.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool numbers_unpadded) {
  std::vector<std::string> identifiers;
  for (const std::string_view identifier : split_on_dots(text)) {
    const bool valid_characters =
        !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), [](char c) {
          return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        });
    if (!valid_characters) return std::nullopt;
    // Applies to pre-releases only: "007" is refused there but kept as a build identifier.
    if (numbers_unpadded && is_numeric(identifier) && has_leading_zero(identifier)) return std::nullopt;
    identifiers.emplace_back(identifier);
  }
  return identifiers;
}

// Digit strings of any length by value; of equal value (build identifiers
// may be padded) the shorter first, so that only equal texts compare equal.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  const auto significant = [](std::string_view n) {
    const std::size_t first = n.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : n.substr(first);
  };
  const std::string_view sa = significant(a), sb = significant(b);
  // With the zeros stripped, more digits mean a larger number: "10" is above "9", though as text
  // it would sort below.
  if (auto by_length = sa.size() <=> sb.size(); by_length != 0) return by_length;
  if (auto by_digits = sa.compare(sb) <=> 0; by_digits != 0) return by_digits;
  // Reached only for equal values, so "7" comes before "007".
  return a.size() <=> b.size();
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a), b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) return compare_numbers(a, b);
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto order = compare_identifiers(a[i], b[i]); order != 0) return order;
  }
  return a.size() <=> b.size();
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The build goes first because it may hold hyphens: in "1.0.0+a-b" the '-' must not start a
  // pre-release. A second '+' stays in the build text and fails its character test.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) return fail(std::string(kInvalidBuild));
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // The first hyphen is the separator; later ones belong to the identifiers, so "1.0.0-a-b" has
  // the single identifier "a-b".
  if (const std::size_t hyphen = text.find('-'); hyphen != std::string_view::npos) {
    auto pre_release = parse_identifiers(text.substr(hyphen + 1), true);
    if (!pre_release) return fail(std::string(kInvalidPreRelease));
    version.pre_release = std::move(*pre_release);
    text = text.substr(0, hyphen);
  }
  const auto core = split_on_dots(text);
  if (core.size() != 3) return fail(std::string(kInvalidCore));
  const auto major = parse_core_number(core[0]);
  const auto minor = parse_core_number(core[1]);
  const auto patch = parse_core_number(core[2]);
  if (!major || !minor || !patch) return fail(std::string(kInvalidCore));
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // Must come before compare_lists, which would put the empty list first and so rank 1.0.0 below
  // 1.0.0-rc.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compare_lists(a.pre_release, b.pre_release); order != 0) return order;
  return compare_lists(a.build, b.build);
}

}  // namespace vaskel::platform
