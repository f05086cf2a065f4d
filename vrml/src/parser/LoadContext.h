// LoadContext: what one world load shares across its documents (the world file, its EXTERNPROTO
// files and inlined files): the scene, the chain of documents being read, limits, and which
// problems were already reported.
#pragma once

#include "vrml/NodeDepth.h"
#include "vrml/System.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class VrmlScene;
class VrmlNodeType;
class VrmlNamespace;

namespace vrml::detail {

// Limits against hostile input.
using vrml::kMaxNodeDepth;                 // nodes nested in node fields (and PROTO bodies)
constexpr int kMaxDocumentDepth = 16;      // Inline and EXTERNPROTO files within each other
constexpr std::size_t kMinNodeBudget = 1'000'000;  // nodes a load may create, at least
constexpr std::size_t kNodesPerInputByte = 2;      // ... and at most this many per byte read
// What a node costs in memory, estimated on the high side: the node with its bookkeeping, and each
// value slot of its type with the value object (a Group: 400 bytes; loading many small PROTO
// instances was seen to take about 270 bytes a node).
constexpr std::size_t kNodeBytes = 160;
constexpr std::size_t kSlotBytes = 48;

struct LoadContext {
    VrmlScene* scene = nullptr;
    // Addresses of the documents being read, outermost first (cycle detection).
    std::vector<std::string> documents;
    // Node types and "Type.field" names already reported as unknown (reported once per load).
    std::set<std::string> reportedTypes;
    std::set<std::string> reportedFields;
    // Nodes created so far (PROTO instances count their whole body) and the limit.
    std::size_t nodesCreated = 0;
    std::size_t bytesRead = 0;
    // Nodes that one instance of a PROTO type creates (its body, nested instances included).
    std::unordered_map<const VrmlNodeType*, std::size_t> instanceSize;
    // Memory the nodes and values made so far take (estimated), what one instance of a PROTO type
    // adds for its body, and the most a load may take with its text (System::loadMemoryLimit()).
    std::size_t bytesMade = 0;
    std::unordered_map<const VrmlNodeType*, std::size_t> instanceBytes;
    std::size_t memoryBudget = theSystem->loadMemoryLimit();
    // Inline files are read after the document that holds them (off for PROTO-only reads).
    bool loadInlines = true;
    // Inline nodes the parser made (PROTO bodies included): a document that made none has nothing
    // to load, and its tree need not be searched.
    std::size_t inlinesMade = 0;
    int warnings = 0;
    // The floor of the node budget; the parser's fuzz target lowers it so that each input stays quick.
    std::size_t minNodeBudget = kMinNodeBudget;

    std::size_t nodeBudget() const
    {
        const std::size_t byBytes = bytesRead * kNodesPerInputByte;
        return byBytes > minNodeBudget ? byBytes : minNodeBudget;
    }
    std::size_t memoryUsed() const { return bytesMade + bytesRead; }
    // True when `bytes` more still fit in the memory budget (0: no budget).
    bool memoryFits(std::size_t bytes) const { return memoryBudget == 0 || memoryUsed() + bytes <= memoryBudget; }
    bool isBeingRead(const std::string& address) const
    {
        for (const auto& d : documents)
            if (d == address) return true;
        return false;
    }
};

// Why an address with this scheme is not read while loading (part of a warning).
inline std::string describeUnreachable(const std::string& url, const std::string& protocol)
{
    if (protocol == "urn") return "'" + url + "' is a urn that cannot be resolved here";
    if (protocol == "http" || protocol == "https" || protocol == "ftp")
        return "'" + url + "' is remote, and remote files are not fetched while loading";
    return "'" + url + "' is not a local file";
}

}  // namespace vrml::detail
