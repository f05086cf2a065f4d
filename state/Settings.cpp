// Settings of Initialize: preference keys, directories and the deployed flag.
#include "state/Settings.h"

#include "state/TextCompare.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace tarnview {

namespace {

// A word key is read into a buffer of 8 characters: a value that is not text or has 8 characters
// or more is ignored; any other text sets the flag to whether it is the key's word.
void readWordKey(const qaArray* preferences, const char* key, const char* word, bool& flag) {
    const qaArray* value = qaGetField(preferences, 0, key);
    if (value == nullptr) return;
    char buffer[8];
    if (qaGetString(value, buffer, sizeof buffer) != 0) return;
    flag = equalsIgnoringCase(buffer, word);
}

// A number key takes the value truncated toward zero. A value that no 32-bit integer holds (NaN,
// infinite, out of range) is ignored: converting it would be undefined.
void readNumberKey(const qaArray* preferences, const char* key, std::int32_t& number) {
    const qaArray* value = qaGetField(preferences, 0, key);
    if (value == nullptr) return;
    const double truncated = std::trunc(qaGetScalar(value));
    if (!(truncated >= INT32_MIN && truncated <= INT32_MAX)) return;
    number = static_cast<std::int32_t>(truncated);
}

// At most maxDirectoryLength characters are kept; a value that is not text is ignored.
void readDirectory(const qaArray* settings, const char* field, std::string& directory) {
    const qaArray* value = qaGetField(settings, 0, field);
    if (!qaIsChar(value)) return;
    char buffer[ModuleState::maxDirectoryLength + 1];
    qaGetString(value, buffer, sizeof buffer);
    directory = buffer;
}

}  // namespace

void applySettings(const qaArray* settings, ModuleState& state) {
    if (const qaArray* preferences = qaGetField(settings, 0, "preferences")) {
        readWordKey(preferences, "DataTypeBool", "char", state.dataTypes.logicalAsChar);
        readWordKey(preferences, "DataTypeInt32", "double", state.dataTypes.int32AsDouble);
        readWordKey(preferences, "DataTypeFloat", "double", state.dataTypes.singleAsDouble);
        readNumberKey(preferences, "HttpPort", state.httpPort);
        readNumberKey(preferences, "VrPort", state.vrPort);
        readNumberKey(preferences, "TransportTimeout", state.transportTimeoutSeconds);
        readNumberKey(preferences, "FetchTimeout", state.fetchTimeoutSeconds);
        readWordKey(preferences, "Verbose", "on", state.verbose);
    }
    readDirectory(settings, "mainpage_dir", state.mainPageDirectory);
    readDirectory(settings, "resource_dir", state.resourceDirectory);
    state.deployed = qaIsLogicalScalarTrue(qaGetField(settings, 0, "isdeployed"));
}

}  // namespace tarnview
