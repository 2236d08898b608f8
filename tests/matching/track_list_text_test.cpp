/*
 * Checks the way from a track list file on disk to its numbered lines. Reading accepts only a
 * regular file of bounded size, picks the encoding from the byte order mark and returns UTF-8 text
 * or a message for the user. Splitting then gives the non-empty lines, trimmed, with their line
 * numbers in the file. The tests write exact bytes to a temporary folder, and those that could
 * hang or use up memory read in a child process.
 */
#include "matching/track_list_text.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/forked_child.hpp"
#include "support/temp_dir.hpp"

namespace vaskel::matching {
namespace {

// Each call replaces list.txt, so a caller must read the file before writing the next case. Binary
// mode keeps the bytes exact, and the temporary stream has closed the file by the time the path is
// returned.
std::filesystem::path write_bytes(const testing::TempDir& dir, const std::string& bytes) {
  const std::filesystem::path path = dir.path() / "list.txt";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(ReadTrackListText, DecodesByByteOrderMarkOnly) {
  const std::string lone_surrogate = "The UTF-16 TXT file is invalid: invalid utf-16: lone surrogate found";
  const std::string incomplete = "The UTF-16 TXT file has an incomplete final character.";
  const std::string not_unicode = "The TXT file must use UTF-8 or UTF-16 encoding.";
  // Texts with NUL bytes are built with an explicit length, since a plain literal would end at the
  // first NUL. The surrogate pair holds D83C and DFB5: 0x10000 + 0x3C * 0x400 + 0x3B5 = 0x1F3B5,
  // four bytes in UTF-8. In the odd big-endian case both faults are present, and the length is the
  // one reported. Only the first mark is removed; a second one stays in the text as U+FEFF.
  const struct {
    std::string name;
    std::string bytes;
    std::string text;   // when accepted
    std::string error;  // when refused
  } cases[] = {
      {"utf-8", "A - Song\r\nB\xC3\xA1", "A - Song\r\nB\xC3\xA1", ""},
      {"utf-8 with mark", "\xEF\xBB\xBFx\n", "x\n", ""},
      {"only the utf-8 mark", "\xEF\xBB\xBF", "", ""},
      {"second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", ""},
      {"empty file", "", "", ""},
      {"utf-16 le", std::string("\xFF\xFE" "A\0\xE1\0\n\0", 8), "A\xC3\xA1\n", ""},
      {"utf-16 be", std::string("\xFE\xFF\0A\0\xE1", 6), "A\xC3\xA1", ""},
      {"only the utf-16 mark", "\xFF\xFE", "", ""},
      {"utf-16 surrogate pair", std::string("\xFF\xFE\x3C\xD8\xB5\xDF", 6), "\xF0\x9F\x8E\xB5", ""},
      {"utf-16 second mark is text", "\xFE\xFF\xFE\xFF", "\xEF\xBB\xBF", ""},
      {"utf-16 nul is text", std::string("\xFF\xFE\0\0", 4), std::string("\0", 1), ""},
      {"odd utf-16 length", std::string("\xFF\xFE\x41\x00\x42", 5), "", incomplete},
      {"odd utf-16 be with lone surrogate", std::string("\xFE\xFF\xD8\x00\x42", 5), "", incomplete},
      {"lone high surrogate at end", std::string("\xFF\xFE\x3C\xD8", 4), "", lone_surrogate},
      {"high surrogate before a letter", std::string("\xFF\xFE\x3C\xD8\x41\x00", 6), "", lone_surrogate},
      {"lone low surrogate", std::string("\xFE\xFF\xDF\xB5", 4), "", lone_surrogate},
      {"unmarked utf-16 ascii is utf-8", std::string("A\0B\0", 4), std::string("A\0B\0", 4), ""},
      {"half a utf-8 mark", "\xEF\xBB", "", not_unicode},
      {"single-byte code page", "Caf\xE9", "", not_unicode},
      {"surrogate in utf-8", "\xED\xA0\x80", "", not_unicode},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = read_track_list_text(write_bytes(dir, c.bytes));
    if (c.error.empty()) {
      ASSERT_TRUE(text.ok()) << text.error().message;
      EXPECT_EQ(*text, c.text);
    } else {
      ASSERT_FALSE(text.ok());
      EXPECT_EQ(text.error().message, c.error);
    }
  }
}

TEST(ReadTrackListText, ReportsTheSystemsReadFailure) {
  testing::TempDir dir;
  const auto missing = read_track_list_text(dir.path() / "none.txt");
  ASSERT_FALSE(missing.ok());
  // The message ends with the system's own text and error number, 2 for a missing file and 21 for
  // a folder on Linux.
  EXPECT_EQ(missing.error().message, "Cannot read the TXT file: No such file or directory (os error 2)");
  const auto folder = read_track_list_text(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "Cannot read the TXT file: Is a directory (os error 21)");
}

// A named pipe without a writer would block the open forever, and a device
// such as /dev/zero would be read until memory runs out: each read runs in
// a bounded child, so a reader that does either fails the case instead of
// the test program.
TEST(ReadTrackListText, ReadsOnlyARegularFileOfBoundedSize) {
  testing::TempDir dir;
  const std::filesystem::path fifo = dir.path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The bound is inclusive: a file of exactly kMaxTrackListBytes is read, and one more byte is
  // refused.
  const std::string at_bound(kMaxTrackListBytes, 'a');
  const std::filesystem::path largest = dir.path() / "largest.txt";
  std::ofstream(largest, std::ios::binary) << at_bound;
  const std::filesystem::path over = dir.path() / "over.txt";
  std::ofstream(over, std::ios::binary) << at_bound << 'a';
  const std::filesystem::path link_to_fifo = dir.path() / "link.txt";
  // The link itself is no pipe, so it is the target's type that has to be checked.
  std::filesystem::create_symlink(fifo, link_to_fifo);

  const std::string not_regular(kTrackListNotRegularMessage);
  const std::string too_large(kTrackListTooLargeMessage);
  const struct {
    std::string name;
    std::filesystem::path path;
    // Sending back only the size keeps the child's answer short; the largest file's text would be
    // as long as the bound. The folder keeps the system's message, while pipes and devices get the
    // "not regular" one.
    std::string answer;  // the text's size when read, else the message
  } cases[] = {
      {"named pipe without a writer", fifo, not_regular},
      {"link to a named pipe", link_to_fifo, not_regular},
      {"endless device", "/dev/zero", not_regular},
      {"empty device", "/dev/null", not_regular},
      {"folder", dir.path(), "Cannot read the TXT file: Is a directory (os error 21)"},
      {"one byte over the bound", over, too_large},
      {"exactly the bound", largest, std::to_string(kMaxTrackListBytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda runs in the child, so what it changes there is not seen here; the returned string
    // is the only result.
    const auto answer = testing::run_bounded([&] {
      const auto text = read_track_list_text(c.path);
      return text ? std::to_string(text->size()) : text.error().message;
    });
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(DecodeUtf16, PairsBytesInTheirOrder) {
  // The four bytes make two units. They differ between the two orders, so swapped decoders would
  // fail on both.
  const std::string bytes("\x01\x02\xFF\x00", 4);
  EXPECT_EQ(decode_utf16_le(bytes), (std::u16string{0x0201, 0x00FF}));
  EXPECT_EQ(decode_utf16_be(bytes), (std::u16string{0x0102, 0xFF00}));
  EXPECT_EQ(decode_utf16_le(""), u"");
}

TEST(NumberedTrackLines, NumbersEveryLineAndKeepsTheNonEmptyOnes) {
  const struct {
    std::string name;
    std::string text;
    std::vector<NumberedLine> lines;
  } cases[] = {
      {"blank lines count", "a\r\n\r\n  b  \n", {{1, "a"}, {3, "b"}}},
      {"lone CRs stay inside", "x\ry\rz", {{1, "x\ry\rz"}}},
      {"final piece without LF", "a\nb", {{1, "a"}, {2, "b"}}},
      {"white space only", "\u00A0\n\u3000 \t\n c", {{3, "c"}}},
      {"empty text", "", {}},
      {"only line feeds", "\n\n\n", {}},
      {"CR before LF and inner spaces", " A  -  B \r\n", {{1, "A  -  B"}}},
      {"CR CR LF", "a\r\r\nb", {{1, "a"}, {2, "b"}}},  // the second CR is white space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numbered_track_lines(c.text), c.lines);
  }
}

}  // namespace
}  // namespace vaskel::matching
