// Document addresses: parts of a url, resolution of relative urls, local file names.
#include "vrml/Doc2.h"

#include <cctype>
#include <vector>

namespace {

// This returns npos when there is no '#', so substr(0, fragmentStart(u)) keeps the whole url.
std::string::size_type fragmentStart(const std::string& url)
{
    return url.find('#');
}

// Where the path of a url begins: after "scheme:" and, when present, "//authority".
std::string::size_type pathStart(const std::string& url)
{
    if (!Doc2::hasScheme(url)) return 0;
    std::string::size_type p = url.find(':') + 1;
    if (url.compare(p, 2, "//") == 0) {
        std::string::size_type slash = url.find('/', p + 2);
        return slash == std::string::npos ? url.size() : slash;
    }
    return p;
}

// Removes "." and ".." segments; leading ".." of a relative path stay (nothing to climb out of).
std::string removeDotSegments(const std::string& path)
{
    // For example, "/a/b/../c/./" gives "/a/c/", "../x" stays as it is, "/../x" becomes "/x", and
    // the empty segment in "a//b" is kept.
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> out;
    std::string::size_type i = absolute ? 1 : 0;
    bool endsAsDirectory = false;
    while (i <= path.size()) {
        std::string::size_type slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        std::string segment = path.substr(i, slash - i);
        const bool last = slash >= path.size();
        endsAsDirectory = false;
        if (segment == ".") {
            endsAsDirectory = last;
        } else if (segment == "..") {
            // A ".." removes a real segment. With nothing to remove, it is kept in a relative path
            // and dropped in an absolute one.
            if (!out.empty() && out.back() != "..") {
                out.pop_back();
            } else if (!absolute) {
                out.push_back("..");
            }
            endsAsDirectory = last;
        } else if (!(segment.empty() && last)) {
            out.push_back(segment);
        } else {
            endsAsDirectory = true;
        }
        i = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (k) result += '/';
        result += out[k];
    }
    // The trailing slash comes back only when some segment remains, so "." and an empty path both
    // give "".
    if (endsAsDirectory && !out.empty()) result += '/';
    return result;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Only well-formed %XX sequences are decoded, in one pass: "a%20b" gives "a b", "%zz" stays, and
// "%2541" gives "%41".
std::string Doc2::percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

std::string lastSegment(const std::string& urlNoFragment)
{
    std::string::size_type start = pathStart(urlNoFragment);
    std::string path = urlNoFragment.substr(start);
    std::string::size_type q = path.find('?');
    if (q != std::string::npos) path.resize(q);
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Doc2::Doc2(const std::string& url, const Doc2* relative)
{
    seturl(url, relative);
}

void Doc2::seturl(const std::string& url, const Doc2* relative)
{
    // Resolution applies only when relative has a non-empty url; otherwise url is stored as
    // written.
    url_ = (relative && !relative->url_.empty()) ? resolve(url, relative->url_) : url;
}

bool Doc2::hasScheme(const std::string& url)
{
    // A scheme is a letter followed by letters, digits, '+', '-' or '.' up to ':'; any other
    // character before the colon, such as '/', means no scheme.
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    std::size_t i = 1;
    while (i < url.size()) {
        const char c = url[i];
        if (c == ':') return i >= 2;  // "c:" is a drive letter, not a scheme
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
        ++i;
    }
    return false;
}

std::string Doc2::resolve(const std::string& url, const std::string& base)
{
    if (hasScheme(url)) return url;
    std::string baseNoFragment = base.substr(0, fragmentStart(base));
    // An empty url names the base document, and a fragment-only url replaces the base's fragment.
    if (url.empty()) return baseNoFragment;
    if (url[0] == '#') return baseNoFragment + url;

    const std::string::size_type basePath = pathStart(baseNoFragment);
    const std::string prefix = baseNoFragment.substr(0, basePath);  // "scheme:" or "scheme://host"
    std::string path;
    if (url[0] == '/') {
        // A rooted path keeps the base's scheme and host but not its directory.
        path = url;
    } else {
        std::string dir = baseNoFragment.substr(basePath);
        std::string::size_type q = dir.find('?');
        if (q != std::string::npos) dir.resize(q);
        std::string::size_type slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
        path = dir + url;
    }
    // Only the path is normalised; a fragment or query of url is kept as written.
    std::string tail;
    std::string::size_type cut = path.find_first_of("?#");
    if (cut != std::string::npos) {
        tail = path.substr(cut);
        path.resize(cut);
    }
    return prefix + removeDotSegments(path) + tail;
}

std::string Doc2::urlWithoutModifier() const
{
    return url_.substr(0, fragmentStart(url_));
}

std::string Doc2::urlModifier() const
{
    std::string::size_type hash = fragmentStart(url_);
    return hash == std::string::npos ? std::string() : url_.substr(hash + 1);
}

std::string Doc2::urlPath() const
{
    std::string u = urlWithoutModifier();
    std::string::size_type start = pathStart(u);
    std::string::size_type slash = u.find_last_of('/');
    if (slash == std::string::npos || slash < start) return start ? u.substr(0, start) : std::string();
    return u.substr(0, slash + 1);
}

std::string Doc2::urlBase() const
{
    std::string name = lastSegment(urlWithoutModifier());
    // The base name stops at the first dot and the extension starts after the last, so "f.tar.gz"
    // gives "f" and "gz". A leading dot, as in ".js", counts as part of the name.
    std::string::size_type dot = name.find('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Doc2::urlExt() const
{
    std::string name = lastSegment(urlWithoutModifier());
    std::string::size_type dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::string Doc2::urlProtocol() const
{
    // A url without a scheme counts as a file. Schemes are lowercased, so "FILE:" and "file:"
    // match.
    if (!hasScheme(url_)) return "file";
    std::string scheme = url_.substr(0, url_.find(':'));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

std::string Doc2::localName() const
{
    std::string u = urlWithoutModifier();
    // A bare path is returned as written, without percent-decoding.
    if (!hasScheme(u)) return u;
    if (urlProtocol() != "file") return {};
    std::string rest = u.substr(u.find(':') + 1);
    if (rest.compare(0, 2, "//") == 0) {
        // file://host/path: only the local host is ours.
        std::string::size_type slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && host != "localhost") return {};
        rest = slash == std::string::npos ? std::string("/") : rest.substr(slash);
    }
    return percentDecode(rest);
}

std::string Doc2::localPath() const
{
    // This is the directory of localName with its trailing slash, or "" when the name has no '/'.
    std::string name = localName();
    std::string::size_type slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}
