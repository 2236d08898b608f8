// vaskel-embed-assets: turns the page build into C++ source, at build time.
//
//   vaskel-embed-assets DIST-DIR OUTPUT.cpp HEADER NAMESPACE FUNCTION
//
// The build must hold exactly /index.html, one /assets/index-*.js and one
// /assets/index-*.css, and the entry document no inline script or style:
// anything else would be blocked by the page's content security policy,
// so the build fails here instead. Each file is Brotli-compressed; the
// script's SHA-256 hash source for the policy is computed from its bytes.
// The output defines `NAMESPACE::FUNCTION()` returning the asset table.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <glib.h>

namespace {

namespace fs = std::filesystem;

struct BuiltFile {
  std::string path;  // "/assets/index-….js"
  std::string bytes;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "vaskel-embed-assets: " << message << '\n';
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_named(const std::string& path, const std::string& prefix, const std::string& suffix) {
  return path.size() > prefix.size() + suffix.size() && path.starts_with(prefix) &&
         path.ends_with(suffix) && path.find('/', prefix.size()) == std::string::npos;
}

std::vector<BuiltFile> read_build(const fs::path& dist) {
  std::vector<BuiltFile> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dist, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory()) continue;
    files.push_back({"/" + fs::relative(it->path(), dist).generic_string(), read_file(it->path())});
  }
  if (error) fail("cannot list " + dist.string() + ": " + error.message());
  std::sort(files.begin(), files.end(),
            [](const BuiltFile& a, const BuiltFile& b) { return a.path < b.path; });

  const auto count = [&](const std::string& prefix, const std::string& suffix) {
    return std::count_if(files.begin(), files.end(),
                         [&](const BuiltFile& f) { return is_named(f.path, prefix, suffix); });
  };
  const bool has_entry = std::any_of(files.begin(), files.end(),
                                     [](const BuiltFile& f) { return f.path == "/index.html"; });
  if (files.size() != 3 || !has_entry || count("/assets/index-", ".js") != 1 ||
      count("/assets/index-", ".css") != 1) {
    std::string found;
    for (const BuiltFile& f : files) found += " " + f.path;
    fail("the page build must be /index.html, one /assets/index-*.js and one "
         "/assets/index-*.css; found:" + found);
  }
  return files;
}

void check_entry_document(const std::string& html) {
  if (html.find("<script>") != std::string::npos || html.find("<style") != std::string::npos) {
    fail("/index.html holds an inline script or style, which the policy blocks");
  }
}

std::string brotli(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    fail("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string sha256_hash_source(const std::string& bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

std::string byte_array(const std::string& name, const std::string& bytes) {
  std::ostringstream out;
  out << "constexpr unsigned char " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n   ";
    out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
  out << "\n};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) fail("usage: vaskel-embed-assets DIST-DIR OUTPUT.cpp HEADER NAMESPACE FUNCTION");
  const fs::path dist = argv[1];
  const fs::path output = argv[2];
  const std::string header = argv[3], name_space = argv[4], function = argv[5];

  const std::vector<BuiltFile> files = read_build(dist);
  std::string script_hash;
  std::ostringstream arrays, entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const BuiltFile& file = files[i];
    if (file.path == "/index.html") check_entry_document(file.bytes);
    if (file.path.ends_with(".js")) script_hash = sha256_hash_source(file.bytes);
    const std::string array = "kAsset" + std::to_string(i);
    arrays << "// " << file.path << ", " << file.bytes.size() << " bytes\n"
           << byte_array(array, brotli(file.bytes));
    entries << "          {\"" << file.path << "\", " << array << "},\n";
  }

  std::ostringstream source;
  source << "// Generated by vaskel-embed-assets from the page build; do not edit.\n"
         << "#include \"" << header << "\"\n\nnamespace {\n\n"
         << arrays.str() << "\n}  // namespace\n\n"
         << "namespace " << name_space << " {\n\n"
         << "::vaskel::shell::EmbeddedAssetTable " << function << "() {\n"
         << "  return ::vaskel::shell::EmbeddedAssetTable(\n      {\n"
         << entries.str() << "      },\n"
         << "      {\"" << script_hash << "\"},\n"
         << "      {{\"/index.html\", {}}});\n}\n\n"
         << "}  // namespace " << name_space << "\n";

  // Written whole under another name first, so a failed run leaves no
  // half file that a later build would take as up to date.
  const fs::path partial = output.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << source.str();
    if (!out.flush()) fail("cannot write " + partial.string());
  }
  std::error_code error;
  fs::rename(partial, output, error);
  if (error) fail("cannot write " + output.string() + ": " + error.message());
  return 0;
}
