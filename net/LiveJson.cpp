// The live channel's JSON texts.
#include "net/LiveJson.h"

#include "vrml/VrmlField.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace tarnview::live {

namespace {

// Class identifiers as getExtValueType reports them. Only these are named here: any other
// identifier below classDouble gives null, and every identifier from classDouble up is read as
// doubles.
constexpr int classCell = 1;
constexpr int classLogical = 3;
constexpr int classChar = 4;
constexpr int classDouble = 6;

// With nine significant digits, 0.1 gives "0.1" and 1e20 gives "1e+20", both valid JSON numbers.
std::string number(double value) {
    // JSON has no NaN or infinity; a viewer gets null for them rather than a broken message.
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Bytes, not characters: a name in another encoding still gives valid JSON.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// getExtValueType gives the value's class and its rows and cols; the element count everywhere
// below is rows times cols.
std::string fieldValue(const VrmlField& field) {
    // A node is described by name elsewhere; its host form (a name text) would mislead a viewer.
    if (field.fieldType() == VrmlField::SFNODE || field.fieldType() == VrmlField::MFNODE) return "null";
    int classId = 0;
    std::size_t rows = 0;
    std::size_t cols = 0;
    field.getExtValueType(&classId, &rows, &cols);
    if (classId == classLogical) {
        bool on = false;
        return field.getExtValue(classLogical, &on) ? (on ? "true" : "false") : "null";
    }
    if (classId == classChar) {
        const char* text = nullptr;
        return field.getExtValue(classChar, &text) && text != nullptr ? quoted(text) : "null";
    }
    if (classId == classCell) {
        const char* const* texts = nullptr;
        if (!field.getExtValue(classCell, &texts)) return "null";
        std::string out = "[";
        // A null array or a null entry is written as the empty string, so the list always has rows
        // times cols entries.
        for (std::size_t i = 0; i < rows * cols; ++i) {
            if (i > 0) out += ',';
            out += quoted(texts != nullptr && texts[i] != nullptr ? texts[i] : "");
        }
        return out + "]";
    }
    if (classId < classDouble) return "null";
    std::vector<double> values(rows * cols);
    if (!field.getExtValue(classDouble, values.data())) return "null";
    // A non-multiple type with one value, such as a single float, is a bare number; a three-value
    // vector stays a list.
    if (!VrmlField::isMultiple(field.fieldType()) && values.size() == 1) return number(values[0]);
    // Column-major as the host reads it; row by row here, as the value is written in a file.
    std::string out = "[";
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            if (r > 0 || c > 0) out += ',';
            // Stored column by column: with rows 2 and cols 3, position (r 0, c 1) is
            // values[1*2+0], the third element, written second.
            out += number(values[c * rows + r]);
        }
    }
    return out + "]";
}

std::string helloMessage(std::uint32_t world) {
    // For world 7 this gives {"type":"hello","world":7,"url":"/worlds/7/world.wrl"}.
    return "{\"type\":\"hello\",\"world\":" + std::to_string(world) + ",\"url\":\"/worlds/" + std::to_string(world) +
           "/world.wrl\"}";
}

std::string fieldChangedMessage(std::string_view node, std::string_view fieldName, const VrmlField& field) {
    // A type without a name is written as the empty string.
    const char* type = field.fieldTypeName();
    return "{\"type\":\"fieldChanged\",\"node\":" + quoted(node) + ",\"field\":" + quoted(fieldName) +
           ",\"fieldType\":" + quoted(type != nullptr ? type : "") + ",\"value\":" + fieldValue(field) + "}";
}

std::string watchChangedMessage(std::string_view node, std::string_view fieldName, bool on) {
    return "{\"type\":\"watchChanged\",\"node\":" + quoted(node) + ",\"field\":" + quoted(fieldName) +
           ",\"on\":" + (on ? "true" : "false") + "}";
}

std::string worldReloadedMessage(std::uint32_t world) {
    return "{\"type\":\"worldReloaded\",\"url\":\"/worlds/" + std::to_string(world) + "/world.wrl\"}";
}

std::string nodeAddedMessage(std::string_view parentNode, std::string_view parentField, std::string_view node,
                             std::string_view nodeType) {
    return "{\"type\":\"nodeAdded\",\"parentNode\":" + quoted(parentNode) + ",\"parentField\":" + quoted(parentField) +
           ",\"node\":" + quoted(node) + ",\"nodeType\":" + quoted(nodeType) + "}";
}

}  // namespace tarnview::live
