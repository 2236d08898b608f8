#include "backup/detail/archive_writer.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <optional>

#include "backup/backup_manifest.hpp"
#include "backup/detail/source_file.hpp"
#include "common/fill.hpp"
#include "common/text.hpp"

namespace vaskel::backup::detail {

namespace {

namespace fs = std::filesystem;
using platform::OsError;

// Reads from the source files and writes to the archive go through buffers
// of this size: libzip itself moves data in 8 KiB pieces.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// 1980-01-01 00:00:00, the earliest DOS date, for every entry: the files'
// own times are not recorded.
constexpr zip_uint16_t kDosTime = 0x0000;
constexpr zip_uint16_t kDosDate = 0x0021;

// What the archive is being written for at the moment, which decides how a
// failure to write it is reported. The payload sources move it on as libzip
// asks them for their size (the entry starts), opens them (its bytes come)
// and closes the last of them (the central directory comes).
enum class Stage { Manifest, Adding, Copying, Finishing };

class Progress {
 public:
  explicit Progress(const std::vector<PayloadEntry>& entries) : entries_(entries) {}

  void move_to(Stage stage, std::size_t entry) {
    stage_ = stage;
    entry_ = entry;
  }
  // The first failure is the one reported; what libzip does afterwards
  // (rolling back) only follows from it.
  void record(std::string message) {
    if (!failure_) failure_ = std::move(message);
  }
  void record_write_failure(const OsError& error) {
    const std::string path = path_text(entries_[entry_].source);
    switch (stage_) {
      case Stage::Manifest: return record(fill_in("Cannot write the backup manifest: {}", error.text()));
      case Stage::Adding: return record(fill_in("Cannot add {} to the backup: {}", path, error.text()));
      case Stage::Copying: return record(fill_in("Cannot copy {} into the backup: {}", path, error.text()));
      case Stage::Finishing: return record(fill_in("Cannot finish the backup: {}", error.text()));
    }
  }
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  const std::vector<PayloadEntry>& entries_;
  Stage stage_ = Stage::Manifest;
  std::size_t entry_ = 0;
  std::optional<std::string> failure_;
};

// A libzip error record, released with its owner.
class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;

  zip_error_t* get() { return &error_; }
  zip_int64_t fail(int zip_code, int system_code = 0) {
    zip_error_set(&error_, zip_code, system_code);
    return -1;
  }
  zip_int64_t to_data(void* data, zip_uint64_t length) { return zip_error_to_data(&error_, data, length); }

 private:
  zip_error_t error_;
};

// The archive file as libzip writes it: a seekable sink over our
// descriptor. Writes are gathered and handed to the system in large pieces;
// whatever is gathered is written out before the stage changes, so that a
// failure is reported for what was being written.
class ArchiveSink {
 public:
  ArchiveSink(platform::FileSystem& files, int fd, Progress& progress)
      : files_(files), fd_(fd), progress_(progress) {
    buffer_.reserve(kBufferSize);
  }

  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ArchiveSink*>(self)->handle(data, length, command);
  }

  // Writes out what is gathered, then moves to the new stage. False when the
  // writing failed (it is recorded).
  bool move_to(Stage stage, std::size_t entry) {
    if (!flush()) return false;
    progress_.move_to(stage, entry);
    return true;
  }

 private:
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_STAT:
        // A new archive: libzip reads nothing before writing it. It takes
        // this error, and no other, for "there is no archive yet".
        return error_.fail(ZIP_ER_READ, ENOENT);
      case ZIP_SOURCE_ERROR: return error_.to_data(data, length);
      case ZIP_SOURCE_BEGIN_WRITE:
        buffer_.clear();
        position_ = 0;
        return 0;
      case ZIP_SOURCE_WRITE: return write(static_cast<const std::byte*>(data), length);
      case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(position_);
      case ZIP_SOURCE_SEEK_WRITE: return seek(data, length);
      case ZIP_SOURCE_COMMIT_WRITE: return commit();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        // The caller removes the file; what it holds no longer matters.
        buffer_.clear();
        return 0;
      case ZIP_SOURCE_REMOVE:
      case ZIP_SOURCE_FREE: return 0;
      default: return error_.fail(ZIP_ER_OPNOTSUPP);
    }
  }

  zip_int64_t write(const std::byte* bytes, zip_uint64_t length) {
    if (buffer_.size() + length > kBufferSize && !flush()) return -1;
    if (length >= kBufferSize) {
      if (const auto written = files_.write_at(fd_, position_, {bytes, length}); !written) {
        return fail_write(written.error());
      }
    } else {
      if (buffer_.empty()) buffer_offset_ = position_;
      buffer_.insert(buffer_.end(), bytes, bytes + length);
    }
    position_ += length;
    end_ = std::max(end_, position_);
    return static_cast<zip_int64_t>(length);
  }

  zip_int64_t seek(void* data, zip_uint64_t length) {
    const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, error_.get());
    if (args == nullptr) return -1;
    if (!flush()) return -1;
    zip_int64_t base = 0;
    switch (args->whence) {
      case SEEK_SET: break;
      case SEEK_CUR: base = static_cast<zip_int64_t>(position_); break;
      case SEEK_END: base = static_cast<zip_int64_t>(end_); break;
      default: return error_.fail(ZIP_ER_INVAL);
    }
    if (base + args->offset < 0) return error_.fail(ZIP_ER_INVAL);
    position_ = static_cast<std::uint64_t>(base + args->offset);
    return 0;
  }

  zip_int64_t commit() {
    if (!move_to(Stage::Finishing, 0)) return -1;
    if (const auto synced = files_.sync(fd_); !synced) return fail_write(synced.error());
    return 0;
  }

  bool flush() {
    if (buffer_.empty()) return true;
    const auto written = files_.write_at(fd_, buffer_offset_, buffer_);
    buffer_.clear();
    if (!written) {
      fail_write(written.error());
      return false;
    }
    return true;
  }

  zip_int64_t fail_write(const OsError& error) {
    progress_.record_write_failure(error);
    return error_.fail(ZIP_ER_WRITE, error.code);
  }

  platform::FileSystem& files_;
  int fd_;
  Progress& progress_;
  std::vector<std::byte> buffer_;
  std::uint64_t buffer_offset_ = 0;  // where buffer_[0] belongs in the file
  std::uint64_t position_ = 0;       // where the next write goes
  std::uint64_t end_ = 0;            // the length written so far
  ZipError error_;
};

// One payload file as libzip reads it while it writes the archive: opened
// when its entry's bytes are due, read in large pieces, closed after.
class PayloadSource {
 public:
  PayloadSource(platform::FileSystem& files, ArchiveSink& sink, Progress& progress, const PayloadEntry& entry,
                std::size_t index, bool last, std::vector<std::byte>& buffer)
      : files_(files), sink_(sink), progress_(progress), entry_(entry), index_(index), last_(last),
        buffer_(buffer) {}

  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<PayloadSource*>(self)->handle(data, length, command);
  }

 private:
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: return stat(data, length);
      case ZIP_SOURCE_OPEN: return open();
      case ZIP_SOURCE_READ: return read(static_cast<std::byte*>(data), length);
      case ZIP_SOURCE_CLOSE:
        file_.reset();  // read only: nothing can be lost on closing
        if (last_ && !sink_.move_to(Stage::Finishing, index_)) return error_.fail(ZIP_ER_WRITE);
        return 0;
      case ZIP_SOURCE_ERROR: return error_.to_data(data, length);
      case ZIP_SOURCE_FREE: return 0;
      default: return error_.fail(ZIP_ER_OPNOTSUPP);
    }
  }

  // libzip asks for the size just before it starts the entry (whose form,
  // with or without the large-file fields, follows from it), and again after
  // the bytes were read; the file is measured the first time only.
  zip_int64_t stat(void* data, zip_uint64_t length) {
    auto* out = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, error_.get());
    if (out == nullptr) return -1;
    if (!size_) {
      if (!sink_.move_to(Stage::Adding, index_)) return error_.fail(ZIP_ER_WRITE);
      const auto status = files_.status(entry_.source);
      if (!status) {
        progress_.record(fill_in("Cannot inspect {}: {}", path_text(entry_.source), status.error().text()));
        return error_.fail(ZIP_ER_READ, status.error().code);
      }
      size_ = status->size;
    }
    zip_stat_init(out);
    out->valid |= ZIP_STAT_SIZE;
    out->size = *size_;
    return sizeof(zip_stat_t);
  }

  zip_int64_t open() {
    if (!sink_.move_to(Stage::Copying, index_)) return error_.fail(ZIP_ER_WRITE);
    auto file = SourceFile::open(files_, entry_.source);
    if (!file) {
      progress_.record(fill_in("Cannot read {}: {}", path_text(entry_.source), file.error().message));
      return error_.fail(ZIP_ER_OPEN);
    }
    file_.emplace(std::move(file).value());
    begin_ = end_ = 0;
    return 0;
  }

  zip_int64_t read(std::byte* out, zip_uint64_t length) {
    if (begin_ == end_) {
      const auto count = file_->read(buffer_);
      if (!count) {
        progress_.record(
            fill_in("Cannot copy {} into the backup: {}", path_text(entry_.source), count.error().message));
        return error_.fail(ZIP_ER_READ);
      }
      begin_ = 0;
      end_ = *count;
    }
    const std::size_t taken = std::min<std::size_t>(end_ - begin_, length);
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_), taken, out);
    begin_ += taken;
    return static_cast<zip_int64_t>(taken);
  }

  platform::FileSystem& files_;
  ArchiveSink& sink_;
  Progress& progress_;
  const PayloadEntry& entry_;
  std::size_t index_;
  bool last_;
  std::vector<std::byte>& buffer_;  // shared: libzip reads one source at a time
  std::size_t begin_ = 0;           // the unread bytes of buffer_
  std::size_t end_ = 0;
  std::optional<std::uint64_t> size_;
  std::optional<SourceFile> file_;
  ZipError error_;
};

// Discards the archive (and every source handed to it) unless it was
// closed: a failed zip_close leaves it open.
class OpenArchive {
 public:
  explicit OpenArchive(zip_t* archive) : archive_(archive) {}
  ~OpenArchive() {
    if (archive_ != nullptr) zip_discard(archive_);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  zip_t* get() const { return archive_; }
  std::string error_text() const { return zip_strerror(archive_); }
  // Writes the archive; afterwards the owner has nothing left to discard.
  bool close() {
    if (zip_close(archive_) < 0) return false;
    archive_ = nullptr;
    return true;
  }

 private:
  zip_t* archive_;
};

// Sets the entry's compression and date; false with libzip's error in the
// archive when it refuses.
bool set_entry_form(zip_t* archive, zip_int64_t index, zip_int32_t method) {
  const auto entry = static_cast<zip_uint64_t>(index);
  return zip_set_file_compression(archive, entry, method, 0) == 0 &&
         zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) == 0;
}

Result<void> add_manifest(const OpenArchive& archive, std::string_view manifest) {
  const auto refused = [&] { return fail(fill_in("Cannot write the backup manifest: {}", archive.error_text())); };
  zip_source_t* source = zip_source_buffer(archive.get(), manifest.data(), manifest.size(), 0);
  if (source == nullptr) return refused();
  const zip_int64_t index =
      zip_file_add(archive.get(), std::string(kManifestEntryName).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return refused();
  }
  if (!set_entry_form(archive.get(), index, ZIP_CM_DEFLATE)) return refused();
  return {};
}

}  // namespace

Result<void> write_backup_archive(platform::FileSystem& files, int fd, std::string_view manifest,
                                  const std::vector<PayloadEntry>& entries) {
  // Declared before the archive, so that they outlive its discarding.
  Progress progress(entries);
  ArchiveSink sink(files, fd, progress);
  std::vector<std::byte> read_buffer(kBufferSize);
  std::deque<PayloadSource> sources;  // a deque never moves what it holds
  ZipError error;

  zip_source_t* archive_source = zip_source_function_create(&ArchiveSink::callback, &sink, error.get());
  if (archive_source == nullptr) {
    return fail(fill_in("Cannot finish the backup: {}", zip_error_strerror(error.get())));
  }
  zip_t* opened = zip_open_from_source(archive_source, ZIP_CREATE | ZIP_TRUNCATE, error.get());
  if (opened == nullptr) {
    zip_source_free(archive_source);
    return fail(fill_in("Cannot finish the backup: {}", zip_error_strerror(error.get())));
  }
  OpenArchive archive(opened);

  if (auto added = add_manifest(archive, manifest); !added) return added;

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PayloadEntry& entry = entries[i];
    const auto refused = [&](const std::string& reason) {
      return fail(fill_in("Cannot add {} to the backup: {}", path_text(entry.source), reason));
    };
    PayloadSource& payload = sources.emplace_back(files, sink, progress, entry, i, i + 1 == entries.size(),
                                                  read_buffer);
    zip_source_t* source = zip_source_function_create(&PayloadSource::callback, &payload, error.get());
    if (source == nullptr) return refused(zip_error_strerror(error.get()));
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return refused(archive.error_text());
    }
    if (!set_entry_form(archive.get(), index, ZIP_CM_STORE)) return refused(archive.error_text());
  }

  if (!archive.close()) {
    return fail(progress.failure().value_or(fill_in("Cannot finish the backup: {}", archive.error_text())));
  }
  return {};
}

}  // namespace vaskel::backup::detail
