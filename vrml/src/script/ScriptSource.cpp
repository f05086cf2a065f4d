// Script code from a Script node's url entries.
#include "ScriptSource.h"

#include "../parser/DocumentReader.h"
#include "vrml/Doc2.h"
#include "vrml/System.h"

namespace vrml::script {

namespace {

// The largest script file read: 16 << 20 = 16,777,216 bytes.
constexpr std::size_t kLargestScript = std::size_t(16) << 20;

// The prefix match is case-sensitive. On a hit, source becomes the rest of the url, so
// "javascript:f()" gives "f()".
bool inlineCode(const std::string& url, std::string& source) {
    for (const char* scheme : {"javascript:", "vrmlscript:", "ecmascript:"}) {
        const std::string s(scheme);
        if (url.size() >= s.size() && url.compare(0, s.size(), s) == 0) {
            source = url.substr(s.size());
            return true;
        }
    }
    return false;
}

}  // namespace

bool scriptCode(const std::vector<std::string>& urls, const std::string& relativeUrl, const std::string& label,
                ScriptCode& code) {
    // Entries are tried in order and the first that yields code wins. A non-local url (empty
    // localName, such as http) or an unreadable file moves on to the next.
    for (const std::string& url : urls) {
        if (inlineCode(url, code.source)) {
            code.fileName = relativeUrl.empty() ? "inline script" : relativeUrl;
            return true;
        }
        // Entries resolve against the world's url; with an empty relativeUrl they are used as
        // written.
        const Doc2 base(relativeUrl);
        const Doc2 document(url, &base);
        const std::string local = document.localName();
        if (local.empty()) continue;
        std::string error;
        if (vrml::detail::readDocument(local, code.source, error, kLargestScript)) {
            code.fileName = local;
            return true;
        }
    }
    // A Script without a url is a holder of values: nothing to run, nothing to say.
    if (urls.empty()) return false;
    theSystem->warn("Script %s: no entry of its url gives script code; the script does not run.", label.c_str());
    return false;
}

}  // namespace vrml::script
