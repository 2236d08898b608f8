/*
 * Reads, writes and damages files through binary streams, so bytes pass unchanged, and turns a
 * folder tree into a map that two calls can be compared by. The helpers share no state; a snapshot
 * takes its file contents from the same reader that tests call directly.
 */
#include "support/folder_files.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vaskel::testing {

namespace fs = std::filesystem;

std::string read_file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the check below also catches a write that fails
  // only then.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void make_tree(const fs::path& base, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    // The trailing slash is tested first, so an entry such as "a -> b/" becomes a folder, not a
    // link.
    if (entry.ends_with("/")) {
      fs::create_directories(base / entry);
      continue;
    }
    if (const auto arrow = entry.find(" -> "); arrow != std::string::npos) {
      const fs::path link = base / entry.substr(0, arrow);
      fs::create_directories(link.parent_path());
      // The target is stored as written, not joined to `base`, and need not exist.
      fs::create_symlink(entry.substr(arrow + 4), link);
      continue;
    }
    std::string name = entry;
    std::size_t size = 0;
    if (const auto equals = entry.find('='); equals != std::string::npos) {
      name = entry.substr(0, equals);
      // "a=3" gives the name "a" and three bytes of 'x'; stoul throws when no number follows the
      // sign.
      size = std::stoul(entry.substr(equals + 1));
    }
    const fs::path file = base / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(size, 'x');
  }
}

void overwrite_file_bytes(const fs::path& path, std::uint64_t offset, std::string_view bytes) {
  // Opening for reading as well keeps the old content, and a missing file is not created but ends
  // in the throw below.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot overwrite " + path.string());
}

FolderSnapshot snapshot_folder(const fs::path& folder) {
  FolderSnapshot snapshot;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(entry.path(), folder).string();
    // Links come first because the two tests below follow them and would report the target's kind.
    if (entry.is_symlink()) {
      snapshot[relative] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      snapshot[relative] = "<folder>";
    } else if (entry.is_regular_file()) {
      snapshot[relative] = read_file_bytes(entry.path());
    } else {
      // A FIFO would hold the read until a writer came.
      snapshot[relative] = "<special file>";
    }
  }
  return snapshot;
}

}  // namespace vaskel::testing
