/*
 * Turns the text of one page message into a PageCall and builds the JSON texts that go back down.
 * Text without a usable id yields nullopt, since no reply could be addressed, while a fault found
 * once the id is known goes into refusal so that the caller can still answer. The three builders
 * join ready JSON as text and parse nothing.
 */
#include "app/page_wire.hpp"

#include "common/bounded_json.hpp"
#include "common/json.hpp"

namespace vaskel::app {

namespace {

constexpr std::string_view kChannelKey = "__vaskelChannel";

// Gives a quoted, escaped JSON string, so a quote inside an id or event name cannot end the string
// early.
std::string json_text(std::string_view text) { return compact_json(OrderedJson(text)); }

}  // namespace

std::optional<PageCall> read_page_call(std::string_view text) {
  const auto parsed = parse_bounded_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const nlohmann::json& message = *parsed;
  const auto id = message.find("id");
  // The JSON library keeps unsigned integers as a kind of their own: 7 passes, while -1, 7.0 and
  // "7" do not.
  if (id == message.end() || !id->is_number_unsigned()) return std::nullopt;

  PageCall call;
  call.id = id->get<std::uint64_t>();
  const auto command = message.find("cmd");
  if (command == message.end() || !command->is_string()) {
    call.refusal = "The page sent a call without a command name.";
    return call;
  }
  call.command = command->get<std::string>();
  if (const auto args = message.find("args"); args != message.end()) {
    // A null under "args" is refused here too; only a missing key leaves the default empty object.
    if (!args->is_object()) {
      call.refusal = "The arguments of " + call.command + " are not an object.";
      return call;
    }
    call.args = *args;
  }
  return call;
}

std::optional<std::string> channel_reference_id(const nlohmann::json& reference) {
  if (!reference.is_object()) return std::nullopt;
  const auto id = reference.find(kChannelKey);
  if (id == reference.end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

std::string reply_message(std::uint64_t id, bool ok, std::string_view answer_json) {
  std::string message = R"({"kind":"reply","id":)" + std::to_string(id);
  message += ok ? R"(,"ok":true,"value":)" : R"(,"ok":false,"error":)";
  message += answer_json;
  message += '}';
  return message;
}

std::string channel_message(std::string_view channel_id, std::string_view message_json) {
  std::string message = R"({"kind":"channel","channel":)" + json_text(channel_id);
  message += R"(,"message":)";
  message += message_json;
  message += '}';
  return message;
}

std::string event_message(std::string_view event, std::string_view payload_json) {
  std::string message = R"({"kind":"event","event":)" + json_text(event);
  message += R"(,"payload":)";
  message += payload_json;
  message += '}';
  return message;
}

}  // namespace vaskel::app
