// Reading a document's bytes: a whole file into memory, gzip-compressed files inflated on the way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vrml::detail {

// Largest text a document may inflate to; a bomb stops here with an error instead of eating memory.
constexpr std::size_t kMaxDocumentBytes = std::size_t(1) << 31;

// True when the bytes start with the gzip magic number.
bool isGzip(std::string_view bytes);

// Inflates gzip data (one or more members) into out. False with a sentence in error when the
// data is damaged, truncated, or would inflate beyond maxBytes.
bool inflateGzip(std::string_view compressed, std::string& out, std::string& error,
                 std::size_t maxBytes = kMaxDocumentBytes);

// Reads a file's text (inflated when it is gzip data), at most maxBytes of it (a load passes its
// memory budget). False with a sentence in error naming the file when it cannot be read.
bool readDocument(const std::string& fileName, std::string& text, std::string& error,
                  std::size_t maxBytes = kMaxDocumentBytes);

}  // namespace vrml::detail
