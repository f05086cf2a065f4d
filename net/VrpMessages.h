// VrpMessages: the VR protocol's message types, protocol words, and the reader of one incoming datagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarnview::vrp {

enum MessageType : int {
    MsgAck = 10,
    MsgError = 11,
    MsgHello = 20,
    MsgBye = 22,
    MsgFieldChanged = 32,
    MsgWorldReloaded = 35,
    MsgWatchChanged = 36,
    MsgNodeAdded = 39,
    MsgListWorlds = 100,
    MsgWorldList = 101,
};

constexpr std::int32_t clientWord = 0x76720410;  // signature 0x7672, version 4.1.0
constexpr std::int32_t serverWord = 0x56520410;  // signature 0x5652, version 4.1.0
constexpr std::size_t maxDatagram = 65536;

// One message from a client, as far as it can be read without knowing the worlds.
struct IncomingMessage {
    int type = 0;
    std::int32_t number = 0;     // MsgAck: the sequence acknowledged; MsgHello: the protocol word
    std::string worldText;       // MsgHello with the client word: the world identifier in decimal
    std::string nodeName;        // MsgFieldChanged
    std::string fieldName;       // MsgFieldChanged
    int fieldType = 0;           // MsgFieldChanged
    std::span<const std::uint8_t> value;  // MsgFieldChanged: the field value's bytes, to the end
};

struct ReadResult {
    bool ok = false;
    const char* problem = "";    // why the datagram is ignored, when not ok
    IncomingMessage message;
};

// A datagram that is truncated, has bytes left after its body, or has an unknown type is not ok.
// The field value of MsgFieldChanged is read later, against the field it names.
ReadResult readDatagram(std::span<const std::uint8_t> datagram);

}  // namespace tarnview::vrp
