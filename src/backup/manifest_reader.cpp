// The strict reader of the archive manifest. nlohmann's DOM parser keeps
// the last of two equal keys and says nothing, so the manifest is read from
// the parser's events, which let every key be checked as it comes.
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "backup/backup_manifest.hpp"
#include "common/bounded_json.hpp"
#include "common/fill.hpp"
#include "common/json_input_position.hpp"
#include "common/json_reading.hpp"
#include "common/text.hpp"

namespace vaskel::backup {

namespace {

using nlohmann::json;
namespace jr = json_reading;

// The order is shared with kFieldNames and with the manifest's array form: field_named and
// begin_value turn an index straight into a Field. A new field must take the same place in both
// lists, and the "11" in kArrayLength must follow.
enum class Field {
  Format,
  FormatVersion,
  Application,
  ApplicationVersion,
  Mode,
  CreatedAt,
  Source,
  SourceName,
  FileCount,
  TotalBytes,
  DatabaseIntegrity,
};

constexpr std::array<std::string_view, 11> kFieldNames = {
    "format", "formatVersion", "application", "applicationVersion", "mode", "createdAt",
    "source", "sourceName", "fileCount", "totalBytes", "databaseIntegrity"};

constexpr std::string_view kStructName = "struct BackupManifest";
constexpr std::string_view kArrayLength = "struct BackupManifest with 11 elements";

// Exact match, case included. Nothing found means an unknown key, whose value is passed over, not
// refused.
std::optional<Field> field_named(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (kFieldNames[i] == key) return static_cast<Field>(i);
  }
  return std::nullopt;
}

// For messages about an object or array standing where a plain value belongs. Mode is handled
// before either caller gets here.
std::string_view expected_type(Field field) {
  switch (field) {
    case Field::FormatVersion: return "u32";
    case Field::FileCount:
    case Field::TotalBytes: return "u64";
    case Field::Format:
    case Field::Application:
    case Field::ApplicationVersion:
    case Field::Mode:
    case Field::CreatedAt:
    case Field::Source:
    case Field::SourceName:
    case Field::DatabaseIntegrity: break;
  }
  return "a string";
}

// Builds the manifest from the parser's events. Where the events stand is
// one place plus the field whose value comes next; a skipped value is passed
// over by counting its depth, which costs no stack however deep it goes.
class ManifestHandler {
 public:
  // `taken` is a reference because the parser's iterators advance it during the parse; each fault
  // is placed by its value at that moment.
  ManifestHandler(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {}

  // The parser's events begin here. Returning false stops the parse, and refuse or parse_error has
  // set the fault text by then.
  bool null() { return scalar(json(nullptr)); }
  bool boolean(bool value) { return scalar(json(value)); }
  // Integers pass no raw text; read_unsigned needs it only for numbers that arrive as floating
  // point.
  bool number_integer(json::number_integer_t value) { return number(json(value), {}); }
  bool number_unsigned(json::number_unsigned_t value) { return number(json(value), {}); }
  bool number_float(json::number_float_t value, const std::string& raw) {
    return number(json(value), raw);
  }
  bool string(std::string& value) { return scalar(json(std::move(value))); }
  bool binary(json::binary_t&) { return refuse("unexpected binary value"); }

  // Deeper nesting can only be inside skipped values; refusing it bounds
  // the work a hostile manifest can ask for.
  bool start_object(std::size_t) {
    // Counts all open containers, skipped ones included. The two end events take the count down
    // again.
    if (++depth_ > kJsonNestingLimit) return refuse("recursion limit exceeded");
    switch (place_) {
      case Place::Top: place_ = Place::Object; return true;
      case Place::Skipping: ++skip_depth_; return true;
      case Place::Object:
      case Place::Array:
        // In the object form key() has already chosen the field; in the array form begin_value
        // chooses it by position. An empty field_ after this means an unknown key.
        if (!begin_value()) return false;
        if (!field_) return begin_skipping();
        // Besides a plain string, a mode may be an object with the mode's name as its one key and
        // null as its value.
        if (*field_ == Field::Mode) return begin_mode_object();
        return refuse(jr::invalid_type(json::object(), expected_type(*field_)));
      case Place::ModeObject: return refuse(jr::invalid_type(json::object(), "unit variant"));
      case Place::Done: break;
    }
    return refuse("trailing characters");
  }

  bool end_object() {
    --depth_;
    switch (place_) {
      case Place::Skipping: return end_skipped_container();
      case Place::ModeObject:
        // An empty object names no mode.
        if (!mode_key_seen_) return refuse("expected value");
        // The place is restored before end_value, which moves the array index on only if the place
        // is Array.
        place_ = mode_return_;
        return end_value();
      case Place::Object:
        // Of several missing fields, the first in the order of kFieldNames is reported.
        for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
          if (!seen_[i]) return refuse(jr::missing_field(kFieldNames[i]));
        }
        place_ = Place::Done;
        return true;
      case Place::Top:
      case Place::Array:
      case Place::Done: break;
    }
    return refuse("unexpected end of object");
  }

  bool start_array(std::size_t) {
    if (++depth_ > kJsonNestingLimit) return refuse("recursion limit exceeded");
    switch (place_) {
      case Place::Top:
        place_ = Place::Array;
        array_index_ = 0;
        return true;
      case Place::Skipping: ++skip_depth_; return true;
      case Place::Object:
      case Place::Array:
        if (!begin_value()) return false;
        if (!field_) return begin_skipping();
        // Mode has its own message here, since it may be a string or an object but not an array.
        if (*field_ == Field::Mode) return refuse("expected value");
        return refuse(jr::invalid_type(json::array(), expected_type(*field_)));
      case Place::ModeObject: return refuse(jr::invalid_type(json::array(), "unit variant"));
      case Place::Done: break;
    }
    return refuse("trailing characters");
  }

  bool end_array() {
    --depth_;
    if (place_ == Place::Skipping) return end_skipped_container();
    // Only the manifest's own array is not skipped.
    if (array_index_ < kFieldNames.size()) return refuse(jr::invalid_length(array_index_, kArrayLength));
    place_ = Place::Done;
    return true;
  }

  bool key(std::string& name) {
    switch (place_) {
      // Keys inside a skipped value are not looked at, so duplicates there pass, as do repeated
      // unknown keys.
      case Place::Skipping: return true;
      case Place::Object: {
        field_ = field_named(name);
        if (!field_) return true;
        // Marked when the key comes, before its value is read. end_object relies on these marks to
        // find what is missing.
        bool& seen = seen_[static_cast<std::size_t>(*field_)];
        if (seen) return refuse(fill_in("duplicate field `{}`", name));
        seen = true;
        return true;
      }
      case Place::ModeObject: {
        // The general form of an enumeration value has exactly one key.
        if (mode_key_seen_) return refuse("expected value");
        mode_key_seen_ = true;
        return read_mode_name(name);
      }
      case Place::Top:
      case Place::Array:
      case Place::Done: break;
    }
    return refuse("unexpected key");
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& fault) {
    // The parser's text: "[json.exception.parse_error.101] parse error at
    // line 1, column 2: syntax error while parsing value - ..."; its reason
    // is what follows the first ": ".
    std::string_view reason = fault.what();
    // For the text above this leaves "syntax error while parsing value - ...".
    if (const std::size_t colon = reason.find(": "); colon != std::string_view::npos) {
      reason.remove_prefix(colon + 2);
    }
    const TextPosition at = text_position(text_, taken_);
    // Anything after a complete value is trailing, whatever the parser saw.
    fault_ = fill_in("{} at line {} column {}", place_ == Place::Done ? "trailing characters" : lossy_utf8(reason),
                     at.line, at.column);
    return false;
  }

  bool done() const { return place_ == Place::Done; }
  // Moves the manifest out, so call it once, and only after a parse that succeeded; before that,
  // fields may be unset.
  BackupManifest take_manifest() { return std::move(manifest_); }
  const std::string& fault() const { return fault_; }

 private:
  // Top is before the first value, Object and Array are the manifest's two forms, ModeObject and
  // Skipping are nested inside one of them, and Done follows the closing bracket.
  enum class Place { Top, Object, Array, ModeObject, Skipping, Done };

  // In the array form the position names the field; past the last one
  // nothing more may come.
  bool begin_value() {
    if (place_ != Place::Array) return true;
    // Indexes 0 to 10 name the fields; a twelfth element is refused before its value is looked at.
    if (array_index_ >= kFieldNames.size()) return refuse("trailing characters");
    field_ = static_cast<Field>(array_index_);
    return true;
  }

  bool end_value() {
    if (place_ == Place::Array) ++array_index_;
    return true;
  }

  // Remembers where to go on and counts the container just opened. For an unknown key with
  // [[1],{}] the depth runs 1, 2, 1, 2, 1, 0, and at 0 the place is Object again.
  bool begin_skipping() {
    skip_return_ = place_;
    skip_depth_ = 1;
    place_ = Place::Skipping;
    return true;
  }

  bool end_skipped_container() {
    if (--skip_depth_ == 0) place_ = skip_return_;
    return true;
  }

  // The key flag is cleared so that read_mode_name runs for exactly one key; the place to return
  // to may be either form of the manifest.
  bool begin_mode_object() {
    mode_return_ = place_;
    mode_key_seen_ = false;
    place_ = Place::ModeObject;
    return true;
  }

  bool read_mode_name(const std::string& name) {
    const auto mode = parse_backup_mode(name);
    if (!mode) return refuse(jr::unknown_variant(name, kBackupModeNames));
    manifest_.mode = *mode;
    return true;
  }

  // The view of the number's text is good only during this event, which is long enough:
  // read_unsigned is reached from this very call.
  bool number(const json& value, std::string_view raw) {
    raw_number_ = raw;
    return scalar(value, true);
  }

  // All plain values come through here. `is_number` is handed on to the position of a fault,
  // because the parser learns where a number ends only by taking the character after it.
  bool scalar(const json& value, bool is_number = false) {
    switch (place_) {
      case Place::Top: return refuse(jr::invalid_type(value, kStructName), is_number);
      case Place::Skipping: return true;
      case Place::Object:
      case Place::Array:
        if (!begin_value()) return false;
        if (!field_value(value, is_number)) return false;
        return end_value();
      case Place::ModeObject:
        // The value of a variant without data.
        if (!value.is_null()) return refuse(jr::invalid_type(value, "unit variant"), is_number);
        return true;
      case Place::Done: break;
    }
    return refuse("trailing characters", is_number);
  }

  bool field_value(const json& value, bool is_number) {
    if (!field_) return true;  // an unknown key's value
    switch (*field_) {
      case Field::Format: return read_text(value, manifest_.format, is_number);
      case Field::FormatVersion: {
        std::uint64_t version = 0;
        // Read as 64 bits and bounded first, so the cast below loses nothing: 4294967295 is taken,
        // 4294967296 refused.
        if (!read_unsigned(value, std::numeric_limits<std::uint32_t>::max(), "u32", version)) return false;
        manifest_.format_version = static_cast<std::uint32_t>(version);
        return true;
      }
      case Field::Application: return read_text(value, manifest_.application, is_number);
      case Field::ApplicationVersion: return read_text(value, manifest_.application_version, is_number);
      case Field::Mode:
        if (!value.is_string()) return refuse("expected value", is_number);
        return read_mode_name(value.get<std::string>());
      case Field::CreatedAt: return read_text(value, manifest_.created_at, is_number);
      case Field::Source: return read_text(value, manifest_.source, is_number);
      case Field::SourceName: return read_text(value, manifest_.source_name, is_number);
      case Field::FileCount:
        return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64", manifest_.file_count);
      case Field::TotalBytes:
        return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64", manifest_.total_bytes);
      case Field::DatabaseIntegrity: return read_text(value, manifest_.database_integrity, is_number);
    }
    return true;
  }

  bool read_text(const json& value, std::string& out, bool is_number) {
    // Null is refused like any other type, as no field is optional.
    if (!value.is_string()) return refuse(jr::invalid_type(value, "a string"), is_number);
    out = value.get<std::string>();
    return true;
  }

  // A whole number written without fraction or exponent, 0 to `maximum`.
  // The parser gives 2^64 and beyond as floating point; its text tells such
  // an integer from a number with a fraction or exponent.
  bool read_unsigned(const json& value, std::uint64_t maximum, std::string_view type, std::uint64_t& out) {
    // The parser gives integers without a minus sign as unsigned.
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > maximum) return refuse(jr::invalid_value(value, type), true);
      out = number;
      return true;
    }
    if (value.is_number_integer()) {
      // Signed means a minus sign was written: -5 is refused as an invalid value, while -0 counts
      // as 0.
      if (value.get<std::int64_t>() != 0) return refuse(jr::invalid_value(value, type), true);
      out = 0;  // written as -0
      return true;
    }
    // 18446744073709551616 is reported digit for digit as an integer out of range; 1.0 and 1e3
    // fall through and are refused as the wrong type, even though their values are whole.
    if (value.is_number_float() && raw_number_.find_first_of(".eE") == std::string_view::npos) {
      return refuse(fill_in("invalid value: integer `{}`, expected {}", raw_number_, type), true);
    }
    return refuse(jr::invalid_type(value, type), value.is_number());
  }

  // Takes the position from how far the parser has read by now, so it must be called within the
  // event that found the fault.
  bool refuse(const std::string& reason, bool after_number = false) {
    const TextPosition at = text_position(text_, taken_, after_number);
    fault_ = fill_in("{} at line {} column {}", reason, at.line, at.column);
    return false;
  }

  std::string_view text_;
  const std::size_t& taken_;
  Place place_ = Place::Top;
  // Empty while the value of an unknown key is awaited.
  std::optional<Field> field_;
  // Used by the object form alone; the array form counts its elements instead.
  std::array<bool, kFieldNames.size()> seen_{};
  std::size_t array_index_ = 0;
  std::size_t depth_ = 0;
  Place skip_return_ = Place::Object;
  std::size_t skip_depth_ = 0;
  Place mode_return_ = Place::Object;
  bool mode_key_seen_ = false;
  std::string_view raw_number_;
  BackupManifest manifest_;
  std::string fault_;
};

}  // namespace

Result<BackupManifest> parse_backup_manifest(std::string_view bytes) {
  // The parser would pass over a byte-order mark in silence; it is no JSON.
  if (bytes.starts_with("\xEF\xBB\xBF")) return fail("expected value at line 1 column 1");
  // Declared before the handler, which keeps a reference to it. Both iterators count into it.
  std::size_t taken = 0;
  ManifestHandler handler(bytes, taken);
  // The last argument makes the parser insist on the end of the input after the value. Anything
  // else there reaches parse_error with the place at Done and is reported as trailing characters.
  const bool read = json::sax_parse(CountingIterator(bytes.data(), &taken),
                                    CountingIterator(bytes.data() + bytes.size(), &taken), &handler,
                                    json::input_format_t::json, true);
  if (!read) return fail(handler.fault());
  return handler.take_manifest();
}

}  // namespace vaskel::backup
