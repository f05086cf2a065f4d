// Report descriptors kept as hex text with '#' comment lines (test/fixtures/*.hex).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pucktest {

// Reads $LUMORA_SOURCE_DIR/puck/test/fixtures/name, else that path under the current directory.
// Empty and '#' lines are skipped; every other word is one hex byte, "a1" giving 0xA1. A missing
// file gives an empty vector.
inline std::vector<uint8_t> hexFixture(const std::string& name) {
    const char* root = std::getenv("LUMORA_SOURCE_DIR");
    std::ifstream in(std::string(root != nullptr ? root : ".") + "/puck/test/fixtures/" + name);
    std::vector<uint8_t> bytes;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) bytes.push_back(static_cast<uint8_t>(std::stoul(w, nullptr, 16)));
    }
    return bytes;
}

}  // namespace pucktest
