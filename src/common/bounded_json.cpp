#include "common/bounded_json.hpp"

#include <string>

namespace vaskel {

Result<nlohmann::json> parse_bounded_json(std::string_view text) {
  bool too_deep = false;
  // A level past the limit is dropped, not built; the parse still reads
  // the rest of the text, on the parser's own stack, to tell bad JSON.
  const nlohmann::json::parser_callback_t within_limit =
      [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= kJsonNestingLimit) too_deep = true;
        return !too_deep;
      };
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text, within_limit);
  } catch (const nlohmann::json::exception& error) {
    return fail(error.what());
  }
  if (too_deep) {
    return fail("The JSON nests arrays and objects more than " + std::to_string(kJsonNestingLimit) +
                " levels deep.");
  }
  return value;
}

}  // namespace vaskel
