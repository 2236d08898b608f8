/*
 * Pins down the text form of the backup manifest: the exact bytes written, the forms accepted when
 * reading, and the reason and position given for a refusal. Most inputs start from
 * sample_manifest, turned into JSON and changed by edited, so that a case differs from a good
 * manifest in one respect. Reasons and positions are tested apart: the large table strips the
 * position, and a smaller test checks a few positions exactly. The last test covers
 * is_supported_manifest, which judges a manifest that has already been parsed.
 */
#include "backup/backup_manifest.hpp"
#include "common/bounded_json.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace vaskel::backup {
namespace {

using nlohmann::ordered_json;

// Values chosen to strain the format: quotes and a backslash in the source need escaping, and the
// total is 2^64 - 1, the largest unsigned 64-bit number, which would lose digits if it passed
// through a double.
BackupManifest sample_manifest() {
  return {.format = "Vaskel Backup",
          .format_version = 1,
          .application = "Vaskel",
          .application_version = "1.5.4",
          .mode = BackupMode::Complete,
          .created_at = "2025-03-07T21:05:09.120+01:00",
          .source = "/media/dj/USB \"A\"\\B",
          .source_name = "USB _A__B",
          .file_count = 12,
          .total_bytes = 18446744073709551615u,
          .database_integrity = "ok (2 databases)"};
}

// The sample's object with `edit` applied, written compactly.
template <class Edit>
std::string edited(Edit edit) {
  // ordered_json keeps the keys in the order they were added, where plain json would sort them.
  // Edits therefore leave the other fields in place, and the text still begins with the brace that
  // some cases cut off with substr(1).
  ordered_json object = ordered_json(sample_manifest());
  edit(object);
  return object.dump();
}

TEST(BackupManifest, SerializesOneFieldPerLineWithoutAFinalLineFeed) {
  const std::string text = serialize_backup_manifest(sample_manifest());
  // Compared as a whole, so a change in field order, indenting or key spelling fails here.
  EXPECT_EQ(text,
            "{\n"
            "  \"format\": \"Vaskel Backup\",\n"
            "  \"formatVersion\": 1,\n"
            "  \"application\": \"Vaskel\",\n"
            "  \"applicationVersion\": \"1.5.4\",\n"
            "  \"mode\": \"complete\",\n"
            "  \"createdAt\": \"2025-03-07T21:05:09.120+01:00\",\n"
            "  \"source\": \"/media/dj/USB \\\"A\\\"\\\\B\",\n"
            "  \"sourceName\": \"USB _A__B\",\n"
            "  \"fileCount\": 12,\n"
            "  \"totalBytes\": 18446744073709551615,\n"
            "  \"databaseIntegrity\": \"ok (2 databases)\"\n"
            "}");
  // Non-ASCII letters and the slash as they are; control characters escaped.
  BackupManifest other = sample_manifest();
  // The raw string below expects the accented letter as its own bytes and the control character as
  // a six-character escape.
  other.source = "/média/\x01";
  EXPECT_NE(serialize_backup_manifest(other).find(R"("source": "/média/\u0001")"), std::string::npos);
}

TEST(BackupManifest, ReadsBackWhatItWroteAndTheArrayForm) {
  EXPECT_EQ(*parse_backup_manifest(serialize_backup_manifest(sample_manifest())), sample_manifest());
  // The array form has no keys, so its values must stand in field order. The mode is written here
  // in its other accepted form, an object with the variant's name as key and null as value.
  const std::string array = R"json(["Vaskel Backup", 1, "Vaskel", "1.5.4", {"complete": null},
    "2025-03-07T21:05:09.120+01:00", "/media/dj/USB \"A\"\\B", "USB _A__B", 12,
    18446744073709551615, "ok (2 databases)"] )json";
  EXPECT_EQ(*parse_backup_manifest(array), sample_manifest());
}

TEST(BackupManifest, AcceptsWhatTheRulesAllow) {
  // The last case joins two objects: substr(1) drops the sample's opening brace, so its fields
  // continue the object begun with the two "x" keys. Each case must keep the mode complete, which
  // the loop checks.
  const std::string cases[] = {
      edited([](ordered_json& o) { o["comment"] = {{"nested", {1, {{"deep", nullptr}}, "x"}}}; }),
      edited([](ordered_json& o) { o["mode"] = {{"complete", nullptr}}; }),
      edited([](ordered_json& o) { o["createdAt"] = "not a date at all"; }),
      edited([](ordered_json& o) { o["application"] = "Another Tool"; }),
      serialize_backup_manifest(sample_manifest()) + " \t\r\n ",
      // An unknown key may come twice; only the fields must be unique.
      R"({"x": 1, "x": 2, )" + edited([](ordered_json&) {}).substr(1),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const auto manifest = parse_backup_manifest(text);
    ASSERT_TRUE(manifest.ok()) << manifest.error().message;
    EXPECT_EQ(manifest->mode, BackupMode::Complete);
  }
  // 4294967295 is 2^32 - 1, the highest format version that fits; the refusals below try
  // 4294967296.
  const auto limits = parse_backup_manifest(
      edited([](ordered_json& o) { o["formatVersion"] = 4294967295u, o["fileCount"] = 0; }));
  ASSERT_TRUE(limits.ok());
  EXPECT_EQ(limits->format_version, 4294967295u);
  EXPECT_EQ(limits->file_count, 0u);
}

TEST(BackupManifest, RefusesWithTheReadersReasonAndWhereItStands) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // Replaces or adds one key with any JSON value. Capturing by reference is enough, as edited runs
  // the inner function before set returns.
  auto set = [](const char* key, ordered_json value) {
    return edited([&](ordered_json& o) { o[key] = value; });
  };
  // Puts a marker string in the field, then replaces its four characters, quotes included, with
  // the given text. This is needed for spellings that a JSON value would not keep: 1e3 would be
  // written back as 1000.0, and 18446744073709551616 is too large for an integer.
  auto raw = [](const char* key, const std::string& json_text) {
    // A value as written, even one the writer would never produce.
    std::string text = edited([&](ordered_json& o) { o[key] = "@@"; });
    return text.replace(text.find("\"@@\""), 4, json_text);
  };
  // With both sourceName and format gone, format is the one reported: the order of the fields
  // decides, not the order of erasing. An array of 10 values is too short, while a twelfth value
  // counts as trailing characters. In the nesting case the outer object adds a level to
  // kJsonNestingLimit arrays, one more than allowed; the check after the loop uses one array fewer
  // and passes.
  const Case cases[] = {
      {edited([](ordered_json& o) { o.erase("databaseIntegrity"); }), "missing field `databaseIntegrity`"},
      {edited([](ordered_json& o) { o.erase("sourceName"), o.erase("format"); }), "missing field `format`"},
      {R"({"mode": "database", "mode": "complete"})", "duplicate field `mode`"},
      {set("source", nullptr), "invalid type: null, expected a string"},
      {set("fileCount", "12"), "invalid type: string \"12\", expected u64"},
      {set("formatVersion", 4294967296u), "invalid value: integer `4294967296`, expected u32"},
      {set("formatVersion", -1), "invalid value: integer `-1`, expected u32"},
      {raw("formatVersion", "1.0"), "invalid type: floating point `1.0`, expected u32"},
      {raw("totalBytes", "1e3"), "invalid type: floating point `1000.0`, expected u64"},
      {raw("totalBytes", "18446744073709551616"), "invalid value: integer `18446744073709551616`, expected u64"},
      {set("format", true), "invalid type: boolean `true`, expected a string"},
      {set("format", {1}), "invalid type: sequence, expected a string"},
      {set("fileCount", ordered_json::object()), "invalid type: map, expected u64"},
      {set("mode", "Database"), "unknown variant `Database`, expected `database` or `complete`"},
      {set("mode", {{"full", nullptr}}), "unknown variant `full`, expected `database` or `complete`"},
      {set("mode", ordered_json::object()), "expected value"},
      {set("mode", {{"database", nullptr}, {"complete", nullptr}}), "expected value"},
      {set("mode", nullptr), "expected value"},
      {set("mode", 5), "expected value"},
      {set("mode", {"database"}), "expected value"},
      {set("mode", {{"database", 1}}), "invalid type: integer `1`, expected unit variant"},
      {R"("Vaskel Backup")", "invalid type: string \"Vaskel Backup\", expected struct BackupManifest"},
      {"null", "invalid type: null, expected struct BackupManifest"},
      {R"(["Vaskel Backup", 1, "Vaskel", "1.5.4", "database", "t", "s", "n", 1, 2])",
       "invalid length 10, expected struct BackupManifest with 11 elements"},
      {R"(["Vaskel Backup", 1, "Vaskel", "1.5.4", "database", "t", "s", "n", 1, 2, "ok", "more"])",
       "trailing characters"},
      {serialize_backup_manifest(sample_manifest()) + " {}", "trailing characters"},
      {serialize_backup_manifest(sample_manifest()) + "x", "trailing characters"},
      {R"({"comment": )" + std::string(kJsonNestingLimit, '[') + std::string(kJsonNestingLimit, ']') + "}",
       "recursion limit exceeded"},
      {"\xEF\xBB\xBF" + serialize_backup_manifest(sample_manifest()), "expected value"},
      {R"({"format": })", "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
      {"", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  // The first group is the reason without its position. The match must cover the whole message, so
  // a refusal that gives no line and column fails as well.
  const std::regex position(R"(^(.*) at line [0-9]+ column [0-9]+$)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto manifest = parse_backup_manifest(c.text);
    // A text that parses by mistake ends the test here, before error() is read.
    ASSERT_FALSE(manifest.ok());
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(manifest.error().message, parts, position)) << manifest.error().message;
    EXPECT_EQ(parts[1].str(), c.reason);
  }
  // Nested as deep as the limit, the manifest object included, is still read.
  const std::string deep = R"({"comment": )" + std::string(kJsonNestingLimit - 1, '[') +
                           std::string(kJsonNestingLimit - 1, ']') + ", " +
                           edited([](ordered_json&) {}).substr(1);
  EXPECT_TRUE(parse_backup_manifest(deep).ok());
}

TEST(BackupManifest, SaysWhereTheFaultIs) {
  const std::string text = "{\n  \"mode\": \"database\",\n  \"mode\": \"complete\"\n}";
  EXPECT_EQ(parse_backup_manifest(text).error().message, "duplicate field `mode` at line 3 column 8");
  // Two spaces, the quoted key (11 characters), a colon and a space fill columns 1 to 15, so -3
  // stands at 16 and 17 and the position is its last digit.
  EXPECT_EQ(parse_backup_manifest("{\n  \"fileCount\": -3\n}").error().message,
            "invalid value: integer `-3`, expected u64 at line 2 column 17");
  // A missing field is known only once the object closes, so the position is that of the closing
  // brace.
  EXPECT_EQ(parse_backup_manifest("{\n}").error().message, "missing field `format` at line 2 column 1");
}

TEST(BackupManifest, BelongsToThisSystemByFormatAndVersionOnly) {
  BackupManifest manifest = sample_manifest();
  EXPECT_TRUE(is_supported_manifest(manifest));
  manifest.application = "Something else";
  manifest.application_version = "9.9";
  EXPECT_TRUE(is_supported_manifest(manifest));
  manifest.format_version = 2;
  EXPECT_FALSE(is_supported_manifest(manifest));
  // Back to the supported version, so that the format alone causes the next refusal; its letters
  // must match in case too.
  manifest.format_version = 1;
  manifest.format = "vaskel backup";
  EXPECT_FALSE(is_supported_manifest(manifest));
}

}  // namespace
}  // namespace vaskel::backup
