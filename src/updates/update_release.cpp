#include "updates/update_release.hpp"

#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "common/fill.hpp"
#include "common/json_reading.hpp"

namespace vaskel::updates {

void to_json(OrderedJson& json, const UpdateRelease& release) {
  json = OrderedJson::object();
  json["version"] = release.version;
  json["notes"] = release.notes;
  json["downloadUrl"] = release.download_url;
  json["available"] = release.available;
}

namespace {

using nlohmann::json;
namespace jr = json_reading;

enum class Field { kVersion, kNotes, kDownloadUrl, kAvailable, kIgnored };

constexpr std::array<std::string_view, 4> kFieldNames = {"version", "notes", "downloadUrl",
                                                         "available"};

Field field_of(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (key == kFieldNames[i]) return static_cast<Field>(i);
  }
  return Field::kIgnored;
}

// Reads the record from the parser's events, without building the values of
// ignored keys: the parser itself is not recursive, so no nesting depth of
// an outside body can exhaust the stack. Stops the parse at the first
// refusal, keeping its reason.
class ReleaseReader final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return scalar(json(nullptr)); }
  bool boolean(bool value) override { return scalar(json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(json(value)); }
  bool string(string_t& value) override { return scalar(json(value)); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open("map"); }
  bool start_array(std::size_t) override { return open("sequence"); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    field_ = field_of(name);
    if (field_ == Field::kIgnored) return true;
    bool& seen = seen_[static_cast<std::size_t>(field_)];
    if (seen) return refuse(jr::duplicate_field(name));
    seen = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    return refuse(error.what());
  }

  // The record once the parse has succeeded, or why there is none.
  Result<UpdateRelease> finish(bool parsed) {
    if (!parsed) return fail(reason_.value_or("the body is not JSON"));
    for (std::size_t i = 0; i < 3; ++i) {
      if (!seen_[i]) return fail(jr::missing_field(kFieldNames[i]));
    }
    return release_;
  }

 private:
  static constexpr std::string_view kRecord = "struct UpdateRelease";

  bool scalar(const json& value) {
    if (depth_ == 0) return refuse(jr::invalid_type(value, kRecord));
    if (depth_ > 1) return true;
    switch (field_) {
      case Field::kVersion: return text(value, release_.version);
      case Field::kNotes: return text(value, release_.notes);
      case Field::kDownloadUrl: return text(value, release_.download_url);
      case Field::kAvailable:
        // Only its type is checked: the validation computes the value.
        if (!value.is_boolean()) return refuse(jr::invalid_type(value, "a boolean"));
        return true;
      case Field::kIgnored: return true;
    }
    return true;
  }

  bool text(const json& value, std::string& out) {
    if (!value.is_string()) return refuse(jr::invalid_type(value, "a string"));
    out = value.get<std::string>();
    return true;
  }

  bool open(std::string_view kind) {
    if (depth_ == 0 && kind != "map") return refuse(fill_in("invalid type: {}, expected {}", kind, kRecord));
    if (depth_ == 1 && field_ != Field::kIgnored) {
      return refuse(fill_in("invalid type: {}, expected {}", kind,
                            field_ == Field::kAvailable ? "a boolean" : "a string"));
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  bool refuse(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  UpdateRelease release_;
  std::size_t depth_ = 0;  // 1 inside the record's own object
  Field field_ = Field::kIgnored;
  std::array<bool, 4> seen_{};
  std::optional<std::string> reason_;
};

}  // namespace

Result<UpdateRelease> read_update_release(std::string_view body) {
  // The JSON parser skips a byte-order mark and takes a NUL byte for the
  // end of its input; a strict reader does neither. No JSON text holds a raw
  // NUL: inside a string it must be escaped.
  if (body.starts_with("\xEF\xBB\xBF")) return fail("the body begins with a byte-order mark");
  if (body.find('\0') != std::string_view::npos) return fail("the body holds a NUL byte");
  ReleaseReader reader;
  const bool parsed = json::sax_parse(body, &reader, json::input_format_t::json, /*strict=*/true);
  return reader.finish(parsed);
}

}  // namespace vaskel::updates
