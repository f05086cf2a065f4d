// Document bytes from files, with gzip handled by zlib.
#include "DocumentReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <zlib.h>

namespace vrml::detail {

// Checks only the first two bytes, 0x1f 0x8b. Input shorter than two bytes is never gzip.
bool isGzip(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f && static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool inflateGzip(std::string_view compressed, std::string& out, std::string& error, std::size_t maxBytes)
{
    out.clear();
    z_stream zs{};
    // 16 + MAX_WBITS: gzip wrapper only.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        error = "The decompressor could not be started.";
        return false;
    }
    // The guard calls inflateEnd on every return that follows a successful init.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    std::size_t consumed = 0;
    char buffer[1 << 16];
    for (;;) {
        // zlib counts in 32-bit units; feed at most 1 GiB at a time.
        const std::size_t chunk = std::min<std::size_t>(compressed.size() - consumed, std::size_t(1) << 30);
        // Input is re-pointed from consumed on each pass, so bytes zlib left unread in the last
        // chunk are offered again.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + consumed));
        zs.avail_in = static_cast<uInt>(chunk);
        int rc = Z_OK;
        // Keeps draining while zlib fills the whole 64 KiB buffer. A buffer only partly filled
        // means zlib needs more input or the stream has ended.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
                error = std::string("The compressed data is damaged (") + (zs.msg ? zs.msg : "invalid data") + ").";
                return false;
            }
            const std::size_t produced = sizeof buffer - zs.avail_out;
            // The limit is checked before appending, so out never grows past maxBytes.
            if (out.size() + produced > maxBytes) {
                error = "The compressed data inflates to more than " + std::to_string(maxBytes) + " bytes.";
                return false;
            }
            out.append(buffer, produced);
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
        // consumed advances only by the bytes zlib actually read from this chunk.
        consumed += chunk - zs.avail_in;
        if (rc == Z_STREAM_END) {
            // Another gzip member may follow (concatenated files); trailing zero padding is allowed.
            std::string_view rest = compressed.substr(consumed);
            while (!rest.empty() && rest.front() == '\0') rest.remove_prefix(1);
            if (rest.empty()) return true;
            if (!isGzip(rest)) {
                error = "The compressed data is followed by bytes that are not gzip data.";
                return false;
            }
            consumed = compressed.size() - rest.size();
            // inflateReset keeps the gzip mode and starts the next member at its first byte after
            // any zero padding.
            inflateReset(&zs);
            continue;
        }
        // All input was used without reaching Z_STREAM_END, so the stream ended early.
        if (consumed >= compressed.size()) {
            error = "The compressed data is truncated.";
            return false;
        }
        // An empty chunk, or Z_BUF_ERROR with the chunk untouched, means zlib made no progress.
        // Without this check the loop would spin forever.
        if (chunk == 0 || (rc == Z_BUF_ERROR && zs.avail_in == chunk)) {
            error = "The compressed data is truncated.";
            return false;
        }
    }
}

bool readDocument(const std::string& fileName, std::string& text, std::string& error, std::size_t maxBytes)
{
    // The caller's limit can lower kMaxDocumentBytes but never raise it.
    maxBytes = std::min(maxBytes, kMaxDocumentBytes);
    text.clear();
    // fclose runs on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file) {
        error = "Cannot open '" + fileName + "': " + std::strerror(errno) + ".";
        return false;
    }
    struct stat info{};
    // fopen can succeed on a directory, so fstat catches that case. If fstat itself fails, reading
    // goes ahead anyway.
    if (::fstat(::fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "Cannot read '" + fileName + "': it is a directory.";
        return false;
    }
    std::string bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // The limit applies to the raw bytes here and again to the inflated text, so a compressed
        // file is bounded in both forms.
        if (bytes.size() + n > maxBytes) {
            error = "Cannot read '" + fileName + "': it is larger than " + std::to_string(maxBytes) + " bytes.";
            return false;
        }
        bytes.append(buffer, n);
    }
    if (std::ferror(file.get())) {
        error = "Cannot read '" + fileName + "': " + std::strerror(errno) + ".";
        return false;
    }
    if (!isGzip(bytes)) {
        text = std::move(bytes);
        return true;
    }
    std::string why;
    if (!inflateGzip(bytes, text, why, maxBytes)) {
        error = "Cannot read '" + fileName + "': " + why;
        // Partial inflated output is discarded, so text is empty on failure.
        text.clear();
        return false;
    }
    return true;
}

}  // namespace vrml::detail
