// ParseError: a fault in VRML97 text, with the file, line and column where it was found.
#pragma once

#include <stdexcept>
#include <string>

namespace vrml::detail {

struct SourcePosition {
    int line = 1;
    int column = 1;
};

class ParseError : public std::runtime_error {
public:
    // The text reads "file:line:column: message".
    ParseError(const std::string& fileName, SourcePosition at, const std::string& message)
        : std::runtime_error(fileName + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + message),
          fileName_(fileName), at_(at), message_(message)
    {
    }
    const std::string& fileName() const { return fileName_; }
    SourcePosition position() const { return at_; }
    const std::string& message() const { return message_; }

private:
    std::string fileName_;
    SourcePosition at_;
    std::string message_;
};

}  // namespace vrml::detail
