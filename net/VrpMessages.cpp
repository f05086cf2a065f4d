// Reading one VR protocol datagram.
#include "net/VrpMessages.h"

#include "vrml/StreamReader.h"

namespace tarnview::vrp {

namespace {

ReadResult refuse(const char* problem) {
    ReadResult result;
    result.problem = problem;
    return result;
}

}  // namespace

ReadResult readDatagram(std::span<const std::uint8_t> datagram) {
    StreamReader in(datagram);
    ReadResult result;
    IncomingMessage& message = result.message;
    in.ReadInt32();  // the sender's sequence number is not used
    message.type = in.ReadByte();
    if (in.failed()) return refuse("truncated header");
    switch (message.type) {
    case MsgAck:
        message.number = in.ReadInt32();
        break;
    case MsgHello:
        message.number = in.ReadInt32();
        // Another version's hello may carry anything after its word; it is answered all the same.
        if (in.ok() && message.number != clientWord) {
            result.ok = true;
            return result;
        }
        message.worldText = in.ReadString();
        break;
    case MsgBye:
    case MsgListWorlds:
        break;
    case MsgFieldChanged:
        message.nodeName = in.ReadString();
        message.fieldName = in.ReadString();
        message.fieldType = in.ReadByte();
        if (in.ok()) {
            message.value = datagram.subspan(in.position());
            result.ok = true;
            return result;
        }
        break;
    default:
        return refuse("unknown message type");
    }
    if (in.failed()) return refuse("truncated message");
    if (!in.atEnd()) return refuse("bytes after the end of the message");
    result.ok = true;
    return result;
}

}  // namespace tarnview::vrp
