/*
 * Checks the counting of set hot cues in a quick cues blob: a four-byte prefix, then a zlib stream
 * that inflates to an eight-byte record count and the records. The tests build such blobs, damage
 * or cut some of them, and pass them through count() to count_hot_cues. Damage gives 0 rather than
 * an error, and so does a sound blob with no cue set, so the count alone does not tell the two
 * apart.
 */
#include "library/hot_cues.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/quick_cues.hpp"

namespace vaskel::library {
namespace {

using testing::Bytes;
using testing::Cue;
using testing::cue_data;
using testing::quick_cues_blob;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t count(const Bytes& blob) { return count_hot_cues(std::span<const std::uint8_t>(blob)); }

// Every cue gets the three-letter label "cue", on which the record sizes computed further down
// rely.
std::vector<Cue> cues(const std::vector<double>& positions) {
  std::vector<Cue> made;
  for (const double position : positions) made.push_back({"cue", position});
  return made;
}

TEST(HotCues, CountsSetPositionsOfEngineBlocks) {
  struct Case {
    std::string name;
    std::vector<double> positions;
    std::uint64_t set;
  };
  // A position of 0.0 is set, while -1.0 marks an unset cue: the second case counts 0.0, 44100.0
  // and 882000.5, which makes 3.
  const Case cases[] = {
      {"eight unset", std::vector<double>(8, -1.0), 0},
      {"three of eight", {0.0, 44100.0, -1.0, -1.0, 882000.5, -1.0, -1.0, -1.0}, 3},
      {"two of eight", {0.0, 12.5, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0}, 2},
      {"eight of eight", {1, 2, 3, 4, 5, 6, 7, 8}, 8},
      {"odd positions", {-0.0, 4.9e-324, -4.9e-324, kInfinity, -kInfinity, kNan, -1e-300, 1e300}, 3},
      {"thirty-two", std::vector<double>(32, 1.0), 32},
      {"one", {5.0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count(testing::engine_quick_cues(c.positions)), c.set);
  }
}

TEST(HotCues, DamagedOrOddBlocksCountNothing) {
  const Bytes good = testing::engine_quick_cues({1.0, 2.0, 3.0});
  Bytes bad_prefix_only = {0x00, 0x00, 0x01};
  Bytes not_zlib = {0x00, 0x00, 0x00, 0x10, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
  Bytes bad_checksum = good;
  bad_checksum.back() ^= 0x01;
  Bytes corrupt = good;
  // Byte 8 lies behind the four-byte prefix and the two-byte zlib header, so the damage hits the
  // compressed data itself.
  corrupt[8] ^= 0x55;
  const Bytes seven_bytes = quick_cues_blob(Bytes(7, 0));
  struct Case {
    std::string name;
    Bytes blob;
  };
  const Case cases[] = {
      {"empty", {}},
      {"three bytes", bad_prefix_only},
      {"only the prefix", {0, 0, 0, 0}},
      {"not zlib after the prefix", not_zlib},
      {"a bad checksum", bad_checksum},
      {"a corrupt stream", corrupt},
      {"seven inflated bytes", seven_bytes},
      {"a count of 0", quick_cues_blob(cue_data(0, cues({1.0})))},
      {"a count of 33", quick_cues_blob(cue_data(33, cues(std::vector<double>(33, 1.0))))},
      {"a count of 2^64 - 1", quick_cues_blob(cue_data(UINT64_MAX, cues({1.0})))},
      {"eight claimed, seven complete", [] {
         Bytes data = cue_data(8, cues(std::vector<double>(7, 1.0)));
         // A record takes 13 bytes besides its label, 16 with "cue": 8 + 7 * 16 + 5 = 125 bytes,
         // so the eighth record breaks off. The seven complete ones are not counted either.
         data.resize(8 + 7 * (13 + 3) + 5);  // a piece of an eighth record
         return quick_cues_blob(data);
       }()},
      {"eight claimed, seven present and nothing after", [] {
         Bytes data = cue_data(8, cues(std::vector<double>(7, 1.0)));
         data.resize(8 + 7 * (13 + 3));
         return quick_cues_blob(data);
       }()},
      {"a label running past the end", [] {
         Bytes data = cue_data(1, {{std::string(200, 'x'), 1.0}});
         // The count, the length byte and 150 of the label's 200 bytes: the length has to be
         // checked against the data left before anything behind the label is read.
         data.resize(8 + 1 + 150);
         return quick_cues_blob(data);
       }()},
  };
  EXPECT_EQ(count_hot_cues(std::nullopt), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count(c.blob), 0u);
  }
}

TEST(HotCues, RecordsAreWalkedByTheirOwnLabelLengths) {
  // Label lengths of 0, 255, 4 and 1 give the records different sizes, so a fixed stride would
  // read positions from the wrong bytes.
  std::vector<Cue> labelled = {{"", 1.0}, {std::string(255, 'L'), 2.0}, {"Drop", -1.0}, {"x", 3.0}};
  EXPECT_EQ(count(quick_cues_blob(cue_data(4, labelled))), 3u);
  // Thirty-two records with the longest labels: the most the block can need.
  std::vector<Cue> longest(32, Cue{std::string(255, 'L'), 7.0});
  longest[31].position = -1.0;
  EXPECT_EQ(count(quick_cues_blob(cue_data(32, longest))), 31u);
  // Fewer records claimed than present: the rest is ignored.
  EXPECT_EQ(count(quick_cues_blob(cue_data(2, cues({1.0, 2.0, 3.0, 4.0})))), 2u);
}

TEST(HotCues, TheLengthPrefixIsNotRead) {
  Bytes blob = testing::engine_quick_cues({1.0, 2.0});
  for (int i = 0; i < 4; ++i) blob[static_cast<std::size_t>(i)] = 0xEE;
  EXPECT_EQ(count(blob), 2u);
}

TEST(HotCues, AStreamThatEndsEarlyCountsWhatItDelivered) {
  const Bytes data = cue_data(3, cues({1.0, -1.0, 2.0}));
  Bytes blob = quick_cues_blob(data);
  // Drop the checksum and the end of the last block, but keep the records.
  Bytes cut(blob.begin(), blob.end() - 6);
  // A missing checksum is tolerated where a wrong one is not: the records 1.0, -1.0 and 2.0 all
  // came through, and two of them are set.
  EXPECT_EQ(count(cut), 2u);
}

TEST(HotCues, AStreamInflatingPastTheCapIsDamaged) {
  // Three good records, then zeros up to the given inflated length in all.
  const Bytes data = cue_data(3, cues({1.0, 2.0, -1.0}));
  const auto inflating_to = [&](std::uint64_t total) { return testing::zlib_bomb_blob(data, total - data.size()); };
  const Bytes at_the_cap = inflating_to(kMaxInflatedQuickCues);
  Bytes bad_checksum = at_the_cap;
  bad_checksum.back() ^= 0x01;
  const Bytes bomb = inflating_to(std::uint64_t{256} << 20);
  ASSERT_LT(bomb.size(), std::size_t{1} << 20);
  // An early end is tolerated only within the cap; past it the count is 0, even though the three
  // records came out first.
  Bytes bomb_cut_short(bomb.begin(), bomb.end() - 6);
  struct Case {
    std::string name;
    Bytes blob;
    std::uint64_t set;
  };
  const Case cases[] = {
      {"exactly at the cap", at_the_cap, 2},
      // Within the cap the stream is still inflated to its end, so its
      // checksum decides.
      {"at the cap with a bad checksum", bad_checksum, 0},
      {"one byte past the cap", inflating_to(kMaxInflatedQuickCues + 1), 0},
      {"256 MiB from a small blob", bomb, 0},
      {"past the cap and ending early", bomb_cut_short, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count(c.blob), c.set);
  }
}

}  // namespace
}  // namespace vaskel::library
