// The walk over the folders of a library's side files (stems, lighting
// data): every regular file at any depth, in no particular order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace vaskel::library::detail {

// Calls `visit` with the name of each regular file below `start` and its
// size as the listing reports it (none when that cannot be read). Links
// below `start` are neither followed nor visited; `start` itself may be a
// link. Whatever cannot be read, `start` included, is passed over
// silently: side files are extras, and a damaged folder must not stop a
// catalog load.
void walk_side_files(const std::filesystem::path& start,
                     const std::function<void(std::string_view name, std::optional<std::uintmax_t> size)>& visit);

}  // namespace vaskel::library::detail
