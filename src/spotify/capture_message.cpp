#include "spotify/capture_message.hpp"

#include <array>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "common/fill.hpp"
#include "common/json_input_position.hpp"
#include "common/json_reading.hpp"
#include "common/text.hpp"

namespace vaskel::spotify {

namespace {

using nlohmann::json;
namespace jr = json_reading;

enum class MessageField { Kind, PlaylistName, ExpectedCount, Tracks, Error, Unknown };
enum class TrackField { Position, Artist, Title, Unknown };

constexpr std::array<std::string_view, 5> kMessageFieldNames = {"kind", "playlistName",
                                                                "expectedCount", "tracks", "error"};
constexpr std::array<std::string_view, 3> kTrackFieldNames = {"position", "artist", "title"};

// The index of `key` in `names`, or names.size() for a key that names no
// field. Keys compare exactly, after the reader has resolved their escapes.
template <std::size_t N>
std::size_t field_index(const std::array<std::string_view, N>& names, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == key) return i;
  }
  return N;
}

// Builds the message from the reader's events. Where the events stand is
// kept as the enclosing context plus the field whose value comes next; an
// unknown field's value is skipped by counting its nesting depth, which
// costs no stack however deep it goes.
class MessageHandler {
 public:
  MessageHandler(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {}

  bool null() { return scalar(json(nullptr)); }
  bool boolean(bool value) { return scalar(json(value)); }
  bool number_integer(json::number_integer_t value) { return scalar(json(value), true); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value), true); }
  bool number_float(json::number_float_t value, const std::string&) {
    return scalar(json(value), true);
  }
  bool string(std::string& value) { return scalar(json(std::move(value))); }
  bool binary(json::binary_t&) { return refuse("unexpected binary value"); }

  bool start_object(std::size_t) {
    if (skipping_unknown_value()) {
      ++skip_depth_;
      return true;
    }
    if (context_ == Context::Top) {
      context_ = Context::Message;
      return true;
    }
    if (context_ == Context::Tracks) {
      track_ = CapturedTrack{};
      track_seen_ = {};
      context_ = Context::Track;
      return true;
    }
    return container_for_field(json::value_t::object);
  }

  bool end_object() {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    if (context_ == Context::Message) {
      if (!message_seen_[static_cast<std::size_t>(MessageField::Kind)]) {
        return refuse(jr::missing_field("kind"));
      }
      context_ = Context::Done;
      return true;
    }
    // A track object: it ends the only way an object can here.
    for (std::size_t i = 0; i < kTrackFieldNames.size(); ++i) {
      if (!track_seen_[i]) return refuse(jr::missing_field(kTrackFieldNames[i]));
    }
    message_.tracks->push_back(std::move(track_));
    context_ = Context::Tracks;
    return true;
  }

  bool start_array(std::size_t) {
    if (skipping_unknown_value()) {
      ++skip_depth_;
      return true;
    }
    if (context_ == Context::Message && message_field_ == MessageField::Tracks) {
      message_.tracks.emplace();
      context_ = Context::Tracks;
      return true;
    }
    return container_for_field(json::value_t::array);
  }

  bool end_array() {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    // The tracks list: the only array not skipped.
    context_ = Context::Message;
    return true;
  }

  bool key(std::string& name) {
    if (skipping_unknown_value()) return true;
    if (context_ == Context::Message) {
      const std::size_t index = field_index(kMessageFieldNames, name);
      message_field_ = static_cast<MessageField>(index);
      return index == kMessageFieldNames.size() || first_time(message_seen_[index], name);
    }
    const std::size_t index = field_index(kTrackFieldNames, name);
    track_field_ = static_cast<TrackField>(index);
    return index == kTrackFieldNames.size() || first_time(track_seen_[index], name);
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& fault) {
    // The reader's own text says what and where after its bracketed id.
    std::string_view what = fault.what();
    if (const std::size_t end_of_id = what.find("] "); end_of_id != std::string_view::npos) {
      what.remove_prefix(end_of_id + 2);
    }
    fault_ = lossy_utf8(what);
    return false;
  }

  CaptureMessage take_message() { return std::move(message_); }
  const std::string& fault() const { return fault_; }

 private:
  enum class Context { Top, Message, Tracks, Track, Done };

  bool skipping_unknown_value() const { return skip_depth_ > 0; }

  // An object or array where a field's value or a list element comes: the
  // value of an unknown field is skipped, anything else is the wrong type.
  bool container_for_field(json::value_t type) {
    if ((context_ == Context::Message && message_field_ == MessageField::Unknown) ||
        (context_ == Context::Track && track_field_ == TrackField::Unknown)) {
      skip_depth_ = 1;
      return true;
    }
    return wrong_type(json(type));
  }

  bool scalar(const json& value, bool is_number = false) {
    if (skipping_unknown_value()) return true;
    switch (context_) {
      case Context::Top: return wrong_type(value, "struct CaptureMessage", is_number);
      case Context::Message: return message_value(value, is_number);
      case Context::Tracks: return wrong_type(value, "struct CapturedTrack", is_number);
      case Context::Track: return track_value(value, is_number);
      case Context::Done: break;
    }
    return refuse("unexpected value");
  }

  bool message_value(const json& value, bool is_number) {
    switch (message_field_) {
      case MessageField::Kind: return read_text(value, message_.kind, is_number);
      case MessageField::PlaylistName: return read_optional_text(value, message_.playlist_name, is_number);
      case MessageField::ExpectedCount:
        if (value.is_null()) return true;
        return read_count(value, message_.expected_count.emplace());
      case MessageField::Tracks:
        if (value.is_null()) return true;
        return wrong_type(value, "a sequence", is_number);
      case MessageField::Error: return read_optional_text(value, message_.error, is_number);
      case MessageField::Unknown: return true;
    }
    return true;
  }

  bool track_value(const json& value, bool is_number) {
    switch (track_field_) {
      case TrackField::Position: return read_count(value, track_.position);
      case TrackField::Artist: return read_text(value, track_.artist, is_number);
      case TrackField::Title: return read_text(value, track_.title, is_number);
      case TrackField::Unknown: return true;
    }
    return true;
  }

  bool read_text(const json& value, std::string& out, bool is_number) {
    if (!value.is_string()) return wrong_type(value, "a string", is_number);
    out = value.get<std::string>();
    return true;
  }

  bool read_optional_text(const json& value, std::optional<std::string>& out, bool is_number) {
    if (value.is_null()) return true;
    return read_text(value, out.emplace(), is_number);
  }

  // Only a whole number written without fraction or exponent, 0 to 2^64 - 1:
  // the reader gives that, and nothing else, as unsigned.
  bool read_count(const json& value, std::uint64_t& out) {
    if (value.is_number_unsigned()) {
      out = value.get<std::uint64_t>();
      return true;
    }
    if (value.is_number_integer()) return refuse(jr::invalid_value(value, "u64"), true);
    return refuse(jr::invalid_type(value, "u64"), value.is_number());
  }

  bool first_time(bool& seen, std::string_view name) {
    if (seen) return refuse(fill_in("duplicate field `{}`", name));
    seen = true;
    return true;
  }

  bool wrong_type(const json& value, std::string_view expected = {}, bool is_number = false) {
    if (expected.empty()) expected = expected_here();
    return refuse(jr::invalid_type(value, expected), is_number);
  }

  // What the value of the field at hand must be, for a container that came
  // where it may not.
  std::string_view expected_here() const {
    if (context_ == Context::Top) return "struct CaptureMessage";
    if (context_ == Context::Tracks) return "struct CapturedTrack";
    if (context_ == Context::Track) return track_field_ == TrackField::Position ? "u64" : "a string";
    switch (message_field_) {
      case MessageField::ExpectedCount: return "u64";
      case MessageField::Tracks: return "a sequence";
      case MessageField::Kind:
      case MessageField::PlaylistName:
      case MessageField::Error:
      case MessageField::Unknown: break;
    }
    return "a string";
  }

  // Records the fault with where the reader stands: the end of the token just
  // read. After a number the reader has taken one character more, to see
  // that the number ended.
  bool refuse(const std::string& reason, bool after_number = false) {
    const TextPosition at = text_position(text_, taken_, after_number);
    fault_ = fill_in("{} at line {}, column {}", reason, at.line, at.column);
    return false;
  }

  std::string_view text_;
  const std::size_t& taken_;
  Context context_ = Context::Top;
  CaptureMessage message_;
  std::array<bool, kMessageFieldNames.size()> message_seen_{};
  MessageField message_field_ = MessageField::Unknown;
  CapturedTrack track_;
  std::array<bool, kTrackFieldNames.size()> track_seen_{};
  TrackField track_field_ = TrackField::Unknown;
  std::size_t skip_depth_ = 0;
  std::string fault_;
};

}  // namespace

std::optional<std::string_view> capture_message_in_title(std::string_view title) {
  if (!title.starts_with(kCaptureTitlePrefix)) return std::nullopt;
  return title.substr(kCaptureTitlePrefix.size());
}

Result<CaptureMessage> read_capture_message(std::string_view text) {
  // The reader would pass over a byte-order mark in silence; it is not JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("unexpected byte-order mark at line 1, column 1");
  std::size_t taken = 0;
  MessageHandler handler(text, taken);
  const bool read = json::sax_parse(CountingIterator(text.data(), &taken),
                                    CountingIterator(text.data() + text.size(), &taken), &handler,
                                    json::input_format_t::json, true);
  if (!read) return fail(handler.fault());
  return handler.take_message();
}

}  // namespace vaskel::spotify
