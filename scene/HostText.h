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
    // True when a NUL character lies inside the host text: the copy then ends there, early. Host
    // char arrays may hold NUL characters; C texts cannot.
    bool holdsNul() const noexcept { return std::strlen(text_.get()) != length_; }
    std::string_view view() const noexcept { return {text_.get(), std::strlen(text_.get())}; }
    std::string str() const { return std::string(view()); }

private:
    struct Release {
        void operator()(char* text) const noexcept { qaFree(text); }
    };
    std::unique_ptr<char, Release> text_;
    std::size_t length_;
};

// The text of a file name given as argument number position (counting the command name): a name
// with a NUL character in it is refused with "VR:invalidinarg", since the file system would take
// only the part before the NUL and read or write another file.
std::string fileNameArgument(const qaArray* value, int position);

}  // namespace tarnview
