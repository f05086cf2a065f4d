// Doc2: the address of one document (a world, an inlined file, an EXTERNPROTO file), resolved
// against the document that referred to it, with its parts and its local file name.
#pragma once

#include <string>
#include <string_view>

class Doc2 {
public:
    Doc2() = default;
    // url as written; relative: the referring document, against which a relative url is resolved.
    explicit Doc2(const std::string& url, const Doc2* relative = nullptr);

    void seturl(const std::string& url, const Doc2* relative = nullptr);

    // The address: exactly the url given when nothing was resolved, else the resolved one.
    const std::string& url() const { return url_; }
    // The directory part of url(), up to and including its last '/' ("" when none).
    std::string urlPath() const;
    // The last path segment without its extension ("castle" for "a/castle.wrl.gz").
    std::string urlBase() const;
    // The extension of the last path segment without the dot ("wrl"; "gz" for "x.wrl.gz").
    std::string urlExt() const;
    // The scheme in lower case ("file" for plain paths, "http", "urn", ...).
    std::string urlProtocol() const;
    // The fragment after '#', without the '#' ("" when none).
    std::string urlModifier() const;
    // The url without its fragment.
    std::string urlWithoutModifier() const;

    // The local file this url names ("file:" urls decoded, plain paths as they are), or "" when it
    // names no local file (http:, urn:, ...).
    std::string localName() const;
    // The directory of localName(), with a trailing '/' ("" for the current directory or remote).
    std::string localPath() const;

    // True for urls that start with a scheme ("http:", "file:", "urn:", ...).
    static bool hasScheme(const std::string& url);
    // Resolves url against the document address base (RFC 3986 reference resolution for
    // hierarchical addresses; dot segments removed). An absolute url is returned unchanged.
    static std::string resolve(const std::string& url, const std::string& base);
    // "%xx" escapes replaced by the bytes they stand for; a '%' without two hex digits stays.
    static std::string percentDecode(std::string_view text);

private:
    std::string url_;
};
