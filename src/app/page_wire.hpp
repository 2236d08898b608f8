// The messages between the page and a host of the dispatcher, as both the
// desktop shell and the loopback test bridge carry them.
//
// Up: {"id": n, "cmd": "...", "args": {...}}. Down, one ordered stream:
// {"kind":"reply","id":n,"ok":true,"value":...} or {...,"ok":false,
// "error":"..."}, {"kind":"channel","channel":"<id>","message":...},
// {"kind":"event","event":"...","payload":...}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vaskel::app {

struct PageCall {
  std::uint64_t id = 0;
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  // Set when the call cannot run (no command name, arguments that are not an
  // object): the message it is rejected with.
  std::optional<std::string> refusal;
};

// The call in `text`; none when it names no id a reply could go to (not
// JSON, nested deeper than kJsonNestingLimit, not an object, no
// non-negative integer id): such text is dropped.
// Absent arguments are an empty object.
std::optional<PageCall> read_page_call(std::string_view text);

// The id of a channel reference {"__vaskelChannel": "<id>"}, or none when
// `reference` is not one.
std::optional<std::string> channel_reference_id(const nlohmann::json& reference);

// Down messages around JSON texts the backend made (valid, compact).
std::string reply_message(std::uint64_t id, bool ok, std::string_view answer_json);
std::string channel_message(std::string_view channel_id, std::string_view message_json);
std::string event_message(std::string_view event, std::string_view payload_json);

}  // namespace vaskel::app
