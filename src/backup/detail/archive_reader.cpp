#include "backup/detail/archive_reader.hpp"

#include <zip.h>

#include <string>
#include <utility>

namespace vaskel::backup::detail {

ArchiveEntryReader::~ArchiveEntryReader() {
  // Closing reports a checksum that did not match; the reads reported it
  // already when they reached the end.
  if (file_ != nullptr) zip_fclose(file_);
}

ArchiveEntryReader::ArchiveEntryReader(ArchiveEntryReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)) {}

Result<std::size_t> ArchiveEntryReader::read(std::span<std::byte> buffer) {
  const zip_int64_t count = zip_fread(file_, buffer.data(), buffer.size());
  if (count < 0) return fail(zip_file_strerror(file_));
  return static_cast<std::size_t>(count);
}

Result<ArchiveReader> ArchiveReader::open(platform::UniqueFd fd) {
  int code = ZIP_ER_OK;
  zip_t* archive = zip_fdopen(fd.get(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(std::move(text));  // the descriptor is still ours: closed here
  }
  // libzip has taken the descriptor over and closes it itself.
  (void)fd.release();
  return ArchiveReader(archive);
}

ArchiveReader::~ArchiveReader() {
  if (archive_ != nullptr) zip_discard(archive_);  // read only: nothing to write back
}

ArchiveReader::ArchiveReader(ArchiveReader&& other) noexcept : archive_(std::exchange(other.archive_, nullptr)) {}

std::optional<std::uint64_t> ArchiveReader::locate(std::string_view name) const {
  // Raw: stored bytes against ours, no conversion from another code page.
  const zip_int64_t index = zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  return static_cast<std::uint64_t>(index);
}

std::optional<std::uint64_t> ArchiveReader::recorded_size(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
  return stat.size;
}

std::uint64_t ArchiveReader::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Result<ArchiveEntryInfo> ArchiveReader::entry_info(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // Flags 0: the name in UTF-8, converted from code page 437 only when it is
  // neither marked as UTF-8 nor valid UTF-8.
  if (zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
    return fail(zip_strerror(archive_));
  }
  ArchiveEntryInfo info{.name = stat.name, .size = std::nullopt, .unix_mode = std::nullopt};
  if ((stat.valid & ZIP_STAT_SIZE) != 0) info.size = stat.size;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) != 0) {
    return fail(zip_strerror(archive_));
  }
  // Unix keeps st_mode in the upper half; a zero there records nothing.
  if (system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) info.unix_mode = attributes >> 16;
  return info;
}

Result<ArchiveEntryReader> ArchiveReader::open_entry(std::uint64_t index) const {
  zip_file_t* file = zip_fopen_index(archive_, index, 0);
  if (file == nullptr) return fail(zip_strerror(archive_));
  return ArchiveEntryReader(file);
}

}  // namespace vaskel::backup::detail
