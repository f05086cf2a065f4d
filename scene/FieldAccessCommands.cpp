// Field access commands.
#include "scene/FieldAccessCommands.h"

#include "scene/FieldRead.h"
#include "scene/FieldWrite.h"
#include "scene/HostText.h"
#include "scene/NodeInterface.h"
#include "scene/NodeLookup.h"
#include "scene/RemoteViewers.h"
#include "scene/TypeNames.h"
#include "scene/WorldLookup.h"
#include "state/ModuleState.h"
#include "state/Results.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include <string>

namespace tarnview {

namespace {

// Names inside the name cells are not checked by the argument check; a name that is not text is
// reported like a node name argument that is not text.
std::string nodeNameAt(const qaArray* names, qaSize index) {
    // The caller keeps index below the cell count it checked; the returned std::string is a copy,
    // so it outlives the host array.
    const qaArray* name = qaGetCell(names, index);
    if (!qaIsChar(name)) qlxErrMsgIdAndTxt("VR:invalidinarg", "Node name must be a string.");
    return HostText(name).str();
}

std::string fieldNameAt(const qaArray* names, qaSize index) {
    const qaArray* name = qaGetCell(names, index);
    if (!qaIsChar(name)) qlxErrMsgIdAndTxt("VR:invalidinarg", "Field name must be a string.");
    return HostText(name).str();
}

}  // namespace

void lmt3SetField(int, qaArray*[], int, const qaArray* prhs[]) {
    const qaArray* nodeNames = prhs[2];
    const qaArray* fieldNames = prhs[3];
    const qaArray* values = prhs[4];
    // All three cell arrays must hold the same count: for instance 2 node names, 2 field names and
    // 3 values are refused before any field is touched.
    const qaSize count = qaGetNumberOfElements(nodeNames);
    if (qaGetNumberOfElements(fieldNames) != count || qaGetNumberOfElements(values) != count)
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Number of node names, field names and values must be equal.");

    ModuleState& state = ModuleState::instance();
    // The World and the remote viewers are fetched once for the whole batch; a null remote means
    // writeField notifies nobody.
    World& world = lookupWorld(state.worlds, prhs[1]);
    RemoteViewers* remote = runningRemoteViewers(state);
    // Each element is written, logged, delivered and notified before the next element's names are
    // read, so a failure at element i leaves elements 0 to i-1 written.
    for (qaSize i = 0; i < count; ++i) {
        const std::string nodeName = nodeNameAt(nodeNames, i);
        const std::string fieldName = fieldNameAt(fieldNames, i);
        // An unset cell element arrives here as null, which FieldInput takes as an empty double
        // array.
        writeField(world, nodeName, fieldName, qaGetCell(values, i), remote);
    }
}

void lmt3GetField(int, qaArray* plhs[], int, const qaArray* prhs[]) {
    const qaArray* nodeNames = prhs[2];
    const qaArray* fieldNames = prhs[3];
    // Only the two name lists are compared; with zero names the result is an empty 1 x 0 cell.
    const qaSize count = qaGetNumberOfElements(nodeNames);
    if (qaGetNumberOfElements(fieldNames) != count)
        qlxErrMsgIdAndTxt("VR:invalidinarg", "Number of node names and field names must be equal.");

    // Stored at once: a failure further on leaves a partly filled result, which the host discards.
    qaArray* result = qaCreateCellMatrix(1, count);
    plhs[0] = result;
    const ModuleState& state = ModuleState::instance();
    for (qaSize i = 0; i < count; ++i) {
        // The World is looked up again for each element; an unknown World or node raises
        // VR:invalidnode at that element.
        const NamedNode named = lookupNamedNode(state.worlds, prhs[1], qaGetCell(nodeNames, i));
        // The value is read through the node's eventOut of that name; a name for which the node
        // gives no eventOut raises VR:invalidfield.
        const VrmlField* field = named.node->getEventOut(fieldNameAt(fieldNames, i));
        if (field == nullptr) qlxErrMsgIdAndTxt("VR:invalidfield", "Invalid field.");
        qaSetCell(result, i, readField(*field, state.dataTypes));
    }
}

void lmt3NodeExists(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    // Unlike lookupNamedNode, an unknown World gives false instead of an error.
    World* world = ModuleState::instance().worlds.find(identifierFrom(prhs[1]));
    plhs[0] = logicalResult(world != nullptr && findNamedNode(*world, HostText(prhs[2]).view()) != nullptr);
}

void lmt3NodeType(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    const NamedNode named = lookupNamedNode(ModuleState::instance().worlds, prhs[1], prhs[2]);
    plhs[0] = stringResult(named.node->nodeType().getName().c_str());
}

void lmt3ListNodeFields(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    const NamedNode named = lookupNamedNode(ModuleState::instance().worlds, prhs[1], prhs[2]);
    const auto entries = listNodeInterface(*named.node);
    const qaSize rows = entries.size();
    // The cell is column-major with rows rows, so column c of row r is element c * rows + r: with
    // 4 entries, entry 1's type goes to element 5 and its access to element 9.
    qaArray* table = qaCreateCellMatrix(rows, 3);
    for (qaSize row = 0; row < rows; ++row) {
        qaSetCell(table, row, qaCreateString(entries[row].name.c_str()));
        qaSetCell(table, rows + row, qaCreateString(typeNameOf(entries[row].typeCode)));
        qaSetCell(table, 2 * rows + row, qaCreateString(entries[row].access));
    }
    plhs[0] = table;
}

void listSceneNodes(int nlhs, qaArray* plhs[], int, const qaArray* prhs[]) {
    if (nlhs < 1) return;
    World& world = lookupWorld(ModuleState::instance().worlds, prhs[1]);
    // A World that was never opened has no namespace and yields an empty 0 x 1 column.
    const VrmlNamespace* names = world.scene().scope();
    const auto nodes = names != nullptr ? names->nodes() : std::vector<VrmlNodePtr>{};
    qaArray* column = qaCreateCellMatrix(nodes.size(), 1);
    for (qaSize i = 0; i < nodes.size(); ++i) qaSetCell(column, i, qaCreateString(nodes[i]->name().c_str()));
    plhs[0] = column;
}

}  // namespace tarnview
