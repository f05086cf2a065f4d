// HostText: the text of a host char array, copied out and released with the host's allocator.
#pragma once

#include "qlx.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tarnview {

class HostText {
public:
    // value must be a char array (qaIsChar); its characters are copied into a terminated text.
    explicit HostText(const qaArray* value);

    const char* c_str() const noexcept { return text_.get(); }
    std::string_view view() const noexcept { return {text_.get(), std::strlen(text_.get())}; }
    std::string str() const { return std::string(view()); }

private:
    struct Release {
        void operator()(char* text) const noexcept { qaFree(text); }
    };
    std::unique_ptr<char, Release> text_;
};

}  // namespace tarnview
