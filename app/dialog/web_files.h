// The page's files, compiled into the command (generated from app/dialog/web/
// at build time) and served from memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace app::dialog {

struct WebFile {
  std::string_view path;  // "/index.html"
  std::string_view contentType;
  std::string_view content;
};

// The file served at path, or null.
const WebFile* FindWebFile(std::string_view path);

}  // namespace app::dialog
