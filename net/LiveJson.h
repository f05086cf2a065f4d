// LiveJson: the JSON texts of the live channel, one per notification the remote viewers get.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class VrmlField;

namespace tarnview::live {

// A JSON string literal, quotes included; control characters and bytes that are not UTF-8 text
// are escaped, so any node or field name gives valid JSON.
std::string quoted(std::string_view text);

// A field value as JSON: numbers for every numeric type (one number for a single-number type, a
// flat row-by-row list otherwise), true/false for SFBool, a string for SFString, a list of strings
// for MFString, null for nodes.
std::string fieldValue(const VrmlField& field);

std::string helloMessage(std::uint32_t world);
std::string fieldChangedMessage(std::string_view node, std::string_view fieldName, const VrmlField& field);
std::string watchChangedMessage(std::string_view node, std::string_view fieldName, bool on);
std::string worldReloadedMessage(std::uint32_t world);
std::string nodeAddedMessage(std::string_view parentNode, std::string_view parentField, std::string_view node,
                             std::string_view nodeType);

}  // namespace tarnview::live
