// Fuzz target: VR protocol datagrams from arbitrary bytes. The reader never reads past the datagram,
// accepts only the client message types, and a field value it hands on reads (or fails) within it.
#include "net/VrpMessages.h"
#include "vrml/StreamReader.h"
#include "vrml/VrmlField.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnview::vrp;
    const std::span<const std::uint8_t> datagram(data, size);
    const ReadResult read = readDatagram(datagram);
    if (!read.ok) return 0;
    const IncomingMessage& message = read.message;
    check(message.type == MsgAck || message.type == MsgHello || message.type == MsgBye ||
          message.type == MsgFieldChanged || message.type == MsgListWorlds);
    if (message.type != MsgFieldChanged) return 0;
    check(message.value.data() >= data && message.value.data() + message.value.size() == data + size);
    // Node values name nodes of a world, which the server resolves; values of every other type are
    // read here as the server reads them.
    if (message.fieldType == VrmlField::SFNODE || message.fieldType == VrmlField::MFNODE) return 0;
    auto field = VrmlField::create(message.fieldType);
    if (!field) return 0;
    StreamReader in(message.value);
    field->readSerialized(in);
    check(in.position() <= message.value.size());
    return 0;
}
