// Linux only: the bytes the kernel opens for a plugin file name (file_name.h).
#pragma once

#include <string>
#include <string_view>

namespace tw {

std::string NativeFileName(std::u16string_view fileName);

}  // namespace tw
