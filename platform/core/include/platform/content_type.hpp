#pragma once
// The Content-Type header for an embedded asset, from its key's extension.
#include <string>
#include <string_view>

namespace platform {

std::string content_type_for(std::string_view key);

}  // namespace platform
