// printf-style formatting into a string of any length.
#pragma once

#include <cstdarg>
#include <string>

namespace qlx::detail {

// A null format gives an empty text; an encoding error gives the format itself.
std::string formatText(const char* format, std::va_list args);

}  // namespace qlx::detail
