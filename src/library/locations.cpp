#include "library/locations.hpp"

#include <algorithm>
#include <system_error>

#include "common/path_names.hpp"
#include "common/text.hpp"
#include "library/wal_index_use.hpp"

namespace vaskel::library {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDatabaseExtension = "db";

// Links followed; an entry whose metadata cannot be read is no file.
bool is_file_followed(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::status(path, error));
}

bool name_is(const fs::path& path, std::string_view fixed) {
  const auto name = last_component_text(path);
  return name && equals_ascii_case_insensitive(*name, fixed);
}

// The entries of one folder, skipping those that fail while listing.
template <class Visit>
void for_each_entry(const fs::path& folder, Visit visit) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return;
    visit(entries->path());
  }
}

bool has_db_file(const fs::path& folder) { return !list_db_files(folder).empty(); }

std::string lower_name(const fs::path& path) {
  return ascii_lower(last_component_text(path).value_or(""));
}

bool ends_with(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

std::optional<fs::path> resolve_library_root(const fs::path& path) {
  fs::path candidate = path / kLibraryFolderName;
  if (has_db_file(candidate / kDatabaseFolderName)) return candidate;

  if (name_is(path, kLibraryFolderName)) {
    // A chosen library folder without databases cannot also be a database
    // folder: the third rule needs another name.
    if (has_db_file(path / kDatabaseFolderName)) return path;
    return std::nullopt;
  }
  if (name_is(path, kDatabaseFolderName) && has_db_file(path)) {
    const auto parent = parent_folder(path);
    if (parent && name_is(*parent, kLibraryFolderName)) return parent;
  }
  return std::nullopt;
}

bool has_db_name(const fs::path& path) {
  const auto name = last_component_text(path);
  if (!name) return false;
  const auto extension = name_extension(*name);
  return extension && equals_ascii_case_insensitive(*extension, kDatabaseExtension);
}

bool is_db_file(const fs::path& path) { return has_db_name(path) && is_file_followed(path); }

bool compare_names_case_insensitive(const fs::path& a, const fs::path& b) {
  return lower_name(a) < lower_name(b);
}

std::vector<fs::path> list_db_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for_each_entry(folder, [&](const fs::path& entry) {
    if (is_db_file(entry)) files.push_back(entry);
  });
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    if (compare_names_case_insensitive(a, b)) return true;
    if (compare_names_case_insensitive(b, a)) return false;
    return last_component_text(a).value_or("") < last_component_text(b).value_or("");
  });
  return files;
}

std::optional<fs::path> find_main_db(const fs::path& folder) {
  for (const fs::path& file : list_db_files(folder)) {
    if (name_is(file, kMainDatabaseName)) return file;
  }
  return std::nullopt;
}

Result<fs::path> locate_library_database(const fs::path& media_root) {
  const auto library = resolve_library_root(media_root);
  if (!library) return fail(std::string(kNoLibraryMessage));
  auto main = find_main_db(*library / kDatabaseFolderName);
  if (!main) return fail(std::string(kNoMainDatabaseMessage));
  return std::move(*main);
}

bool is_companion_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return ends_with(lower, ".db-wal") || ends_with(lower, ".db-shm") ||
         ends_with(lower, ".db-journal");
}

namespace {

// An index ("-shm") beside an empty log or none, which no connection has
// open: what the last connection leaves when it could not remove it (one
// that only read, or one in exclusive locking mode). A log that holds
// frames keeps commits not yet in the database, and is never a leftover.
bool is_leftover_index(const fs::path& entry, std::string_view name) {
  constexpr std::string_view kIndexSuffix = "-shm";
  if (!ends_with(ascii_lower(name), ".db-shm")) return false;
  const fs::path database = entry.native().substr(0, entry.native().size() - kIndexSuffix.size());
  const fs::path log = database.native() + "-wal";
  std::error_code error;
  const fs::file_status log_status = fs::symlink_status(log, error);
  if (log_status.type() != fs::file_type::not_found) {
    if (!fs::is_regular_file(log_status)) return false;
    const auto size = fs::file_size(log, error);
    if (error || size != 0) return false;
  }
  return !wal_index_in_use(database, entry);
}

}  // namespace

CompanionFiles collect_companion_files(const fs::path& folder) {
  CompanionFiles files;
  for_each_entry(folder, [&](const fs::path& entry) {
    const auto name = last_component_text(entry);
    if (!name || !is_companion_name(*name)) return;
    // Only the metadata is read: a FIFO, socket or device is never opened
    // (a FIFO would hold the listing until a writer came). An entry whose
    // metadata cannot be read (a dangling link) is none, as SQLite finds
    // no file there either.
    std::error_code error;
    const fs::file_status status = fs::status(entry, error);
    if (error || !fs::exists(status)) return;
    // Anything but a regular file where SQLite keeps a transaction file
    // means a program is at work there, or someone meant to trip the
    // reader: never a leftover to ignore.
    bool active = !fs::is_regular_file(status);
    if (!active) {
      const auto size = fs::file_size(entry, error);
      active = (error || size != 0) && !is_leftover_index(entry, *name);
    }
    (active ? files.active : files.dormant).push_back(path_text(entry));
  });
  std::sort(files.active.begin(), files.active.end());
  std::sort(files.dormant.begin(), files.dormant.end());
  return files;
}

}  // namespace vaskel::library
