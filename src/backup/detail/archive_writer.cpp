/*
 * Writes a ZIP archive from front to back with positioned writes. add_file copies each source file
 * as it is behind a local header and keeps its central record in memory; finish then writes the
 * manifest entry, the central directory and the end records, and syncs. The next free offset is
 * buffered_at_ plus buffered_, and each successful add_file leaves the buffer empty, which finish
 * relies on. finish comes once, after the last file, and a writer whose call failed is not to be
 * continued.
 */
#include "backup/detail/archive_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "backup/backup_manifest.hpp"
#include "backup/detail/source_file.hpp"
#include "backup/detail/zip_records.hpp"
#include "common/fill.hpp"
#include "common/text.hpp"

namespace vaskel::backup::detail {

namespace {

namespace fs = std::filesystem;
using platform::OsError;

// Reads from the source files and writes to the archive go through one
// buffer of this size; a small file's header and bytes leave in one write.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Central records collect in blocks reserved at this size, so adding one does not copy those of
// earlier files.
constexpr std::size_t kDirectoryBlock = std::size_t{1} << 20;

std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

// Continues a running CRC: start with 0 and pass each result back in, and the value equals that of
// all the pieces joined.
std::uint32_t crc_of(std::uint32_t crc, std::span<const std::byte> bytes) {
  // zlib takes at most a uInt at once.
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1u << 30);
    crc = static_cast<std::uint32_t>(
        ::crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(piece)));
    bytes = bytes.subspan(piece);
  }
  return crc;
}

// The manifest as a raw deflate stream at zlib's default level; its text
// is small, so the stream is made whole.
Result<std::string> deflated(std::string_view text) {
  z_stream stream{};
  // Negative window bits give a raw stream without zlib's header and trailer, which is the form a
  // ZIP entry holds.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return fail("the compressor could not start");
  }
  // deflateBound leaves room for the whole stream in a single call, so any status but Z_STREAM_END
  // below is a failure.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return fail("the compressor could not finish");
  return out;
}

}  // namespace

ArchiveWriter::ArchiveWriter(platform::FileSystem& files, int fd)
    : files_(files), fd_(fd), buffer_(kBufferSize) {}

// The buffer is emptied and its offset moved on even when the write fails, so the lost bytes are
// not tried again; callers must give up on the error.
platform::OsResult<void> ArchiveWriter::flush() {
  if (buffered_ == 0) return {};
  const auto written = files_.write_at(fd_, buffered_at_, std::span(buffer_).first(buffered_));
  buffered_at_ += buffered_;
  buffered_ = 0;
  return written;
}

Result<std::uint64_t> ArchiveWriter::add_file(const fs::path& source, std::string_view name) {
  const std::string path = path_text(source);
  auto file = SourceFile::open(files_, source);
  if (!file) {
    // A file that is gone (or cannot be reached) could not be measured,
    // which is what its message says; one that is there could not be read.
    if (const auto status = files_.status(source); !status) {
      return fail(fill_in("Cannot inspect {}: {}", path, status.error().text()));
    }
    return fail(fill_in("Cannot read {}: {}", path, file.error().message));
  }
  if (name.size() > kLongestEntryName) {
    return fail(fill_in("Cannot add {} to the backup: its name is longer than an archive entry's {} bytes", path,
                        kLongestEntryName));
  }
  const auto copy_failure = [&](const std::string& reason) {
    return fail(fill_in("Cannot copy {} into the backup: {}", path, reason));
  };

  // The header form is settled here from the size at opening, because the file's bytes follow the
  // header directly and its length cannot change later.
  ZipEntry entry{.name = name, .large_file = needs_large_file_form(file->size()),
                 .local_offset = buffered_at_ + buffered_};
  std::string header;
  // This first header only holds the place: the CRC and the sizes are not known until the file has
  // been read.
  append_local_header(header, entry);
  if (header.size() > buffer_.size() - buffered_) {
    if (const auto written = flush(); !written) return copy_failure(written.error().text());
  }
  const std::size_t header_at = buffered_;
  std::memcpy(buffer_.data() + buffered_, header.data(), header.size());
  buffered_ += header.size();
  bool header_written = false;  // else it still waits at header_at
  for (;;) {
    // A full buffer must leave before the next read, since a read into no space would give 0 and
    // pass for the end of the file. The first such flush takes the header with it. With a 40-byte
    // header at the start of the buffer, a file of 1,048,536 bytes or more gets here.
    if (buffered_ == buffer_.size()) {
      if (const auto written = flush(); !written) return copy_failure(written.error().text());
      header_written = true;
    }
    const auto count = file->read(std::span(buffer_).subspan(buffered_));
    if (!count) return copy_failure(count.error().message);
    if (*count == 0) break;
    entry.crc = crc_of(entry.crc, std::span(buffer_).subspan(buffered_, *count));
    entry.uncompressed_size += *count;
    buffered_ += *count;
  }
  // A file that grew past the classic sizes after its header was chosen.
  if (!entry.large_file && needs_large_file_form(entry.uncompressed_size)) {
    // The larger header would no longer fit in front of the bytes already placed, so the copy
    // fails instead.
    return copy_failure(OsError{EFBIG}.text());
  }
  entry.compressed_size = entry.uncompressed_size;

  // Made again with the final CRC and sizes. The name and the form are unchanged, so it covers the
  // first header exactly.
  header.clear();
  append_local_header(header, entry);
  if (header_written) {
    // Written over the old header at its own offset; buffered_at_ stays where it is, at the end of
    // what was flushed.
    if (const auto patched = files_.write_at(fd_, entry.local_offset, bytes_of(header)); !patched) {
      return copy_failure(patched.error().text());
    }
  } else {
    std::memcpy(buffer_.data() + header_at, header.data(), header.size());
  }
  // Written out now, so that a failure to write it names this file.
  if (const auto written = flush(); !written) return copy_failure(written.error().text());

  // 128 bytes are allowed for a record besides its name. A block of capacity 1,048,576 holding
  // 1,048,400 bytes has no room for a 60-byte name, as the sum is 1,048,588, and a new block
  // begins.
  if (directory_.empty() || directory_.back().size() + name.size() + 128 > directory_.back().capacity()) {
    directory_.emplace_back().reserve(std::max(kDirectoryBlock, name.size() + 128));
  }
  // Recorded only after the file's bytes were written, so a file that failed does not appear in
  // the directory.
  append_central_record(directory_.back(), entry);
  ++entries_;
  return entry.uncompressed_size;
}

Result<void> ArchiveWriter::finish(std::string_view manifest) {
  const auto packed = deflated(manifest);
  if (!packed) return fail(fill_in("Cannot write the backup manifest: {}", packed.error().message));
  // buffered_at_ alone is the end of the archive here, because add_file flushed the buffer before
  // it returned.
  const ZipEntry entry{.name = kManifestEntryName,
                       .method = kDeflated,
                       .crc = crc_of(0, bytes_of(manifest)),
                       .compressed_size = packed->size(),
                       .uncompressed_size = manifest.size(),
                       .local_offset = buffered_at_};
  std::string record;
  append_local_header(record, entry);
  record += *packed;
  if (const auto written = files_.write_at(fd_, entry.local_offset, bytes_of(record)); !written) {
    return fail(fill_in("Cannot write the backup manifest: {}", written.error().text()));
  }

  const std::uint64_t directory_at = entry.local_offset + record.size();
  record.clear();
  append_central_record(record, entry);
  std::uint64_t at = directory_at;
  const auto write = [&](std::string_view bytes) {
    const auto written = files_.write_at(fd_, at, bytes_of(bytes));
    at += bytes.size();
    return written;
  };
  const auto finish_failure = [](const OsError& error) {
    return fail(fill_in("Cannot finish the backup: {}", error.text()));
  };
  // The manifest's record goes ahead of the files' records, which makes it the first entry
  // although its data lies after theirs.
  if (const auto written = write(record); !written) return finish_failure(written.error());
  for (std::string& block : directory_) {
    if (const auto written = write(block); !written) return finish_failure(written.error());
    // Frees each block once written, which also means the directory cannot be written a second
    // time.
    block = std::string();
  }
  record.clear();
  // The 1 is the manifest, which entries_ does not count. With a directory starting at 5,000 and
  // records of 90 and 200 bytes, at is 5,290 and the size given is 290.
  append_end_records(record, entries_ + 1, directory_at, at - directory_at);
  if (const auto written = write(record); !written) return finish_failure(written.error());
  // Last of all, so that success is reported only when the end records have been synced too.
  if (const auto synced = files_.sync(fd_); !synced) return finish_failure(synced.error());
  return {};
}

}  // namespace vaskel::backup::detail
