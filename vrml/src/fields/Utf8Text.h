// Utf8Text: whether bytes are well-formed UTF-8, the one text encoding worlds are read and written in.
#pragma once

#include <string_view>

namespace vrml::detail {

// Where the first byte that is not part of valid UTF-8 lies, or nullptr when all of [from, to) is
// valid. Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
const char* findInvalidUtf8(const char* from, const char* to);

inline bool isValidUtf8(std::string_view text)
{
    return findInvalidUtf8(text.data(), text.data() + text.size()) == nullptr;
}

}  // namespace vrml::detail
