// ScriptSource: the code a Script node's url names — inline "javascript:" / "vrmlscript:" text or
// a local .js file — taking the first entry that gives code.
#pragma once

#include <string>
#include <vector>

namespace vrml::script {

struct ScriptCode {
    std::string source;
    std::string fileName;   // for messages: the file, or the world's url for inline code
};

// false when no entry gives code, with a warning naming the script unless the url is empty.
bool scriptCode(const std::vector<std::string>& urls, const std::string& relativeUrl, const std::string& label,
                ScriptCode& code);

}  // namespace vrml::script
