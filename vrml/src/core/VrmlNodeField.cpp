// SFNode and MFNode: printing through the writer, equality by identity, host and stream forms by name.
#include "vrml/VrmlNodeField.h"

#include "vrml/StreamReader.h"
#include "vrml/StreamWriter.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlScene.h"

#include "../detail/NodePrinter.h"
#include "NodeGraph.h"
#include "NodeRelease.h"

#include <algorithm>
#include <ostream>

namespace {

// Class ids of the host exchange: kCharClass carries one C string, kCellClass an array of C string
// pointers.
constexpr int kCellClass = 1;
constexpr int kCharClass = 4;

// Resolves a host or stream name to a node of the owner's world. Empty names clear (null node);
// false for unknown names, for nodes that would hold the owner and for nodes that would end up
// nested deeper than a world can be (the same limit as reading and AddNode).
bool resolveName(const VrmlNode* owner, const std::string& name, VrmlNodePtr& out) {
    // An empty name clears the field and always succeeds, even for an owner outside any scene.
    if (name.empty()) {
        out = nullptr;
        return true;
    }
    if (!owner || !owner->scene() || !owner->scene()->scope()) return false;
    VrmlNodePtr node = owner->scene()->scope()->findNode(name);
    // owner lying below node would make node contain its own holder.
    if (!node || vrml::detail::subtreeContains(*node, owner)) return false;
    if (!vrml::detail::fitsBelow(*node, vrml::detail::levelsFreeBelow(*owner))) return false;
    out = std::move(node);
    return true;
}

// A null node and an unnamed node both give an empty name.
const std::string& nameOf(const VrmlNodePtr& node) {
    static const std::string none;
    return node ? node->name() : none;
}

// Short form for chains: the DEF name, else the type in angle brackets, e.g. "<Transform>", or
// NULL.
void chainNode(std::ostream& os, const VrmlNodePtr& node) {
    if (!node)
        os << "NULL";
    else if (!node->name().empty())
        os << node->name();
    else
        os << '<' << node->nodeType().getName() << '>';
}

}  // namespace

// ---- SFNode ----

VrmlSFNode::~VrmlSFNode() { vrml::detail::releaseNode(node_); }

// The copy refers to the same node. It has no owner until adoptNodeValue is called on it, as
// ownValue and storeValue do.
std::unique_ptr<VrmlField> VrmlSFNode::clone() const { return std::make_unique<VrmlSFNode>(node_); }

std::ostream& VrmlSFNode::print(std::ostream& os) const {
    if (!node_) return os << "NULL";
    vrml::detail::printNode(os, *node_, 0);
    return os;
}

std::ostream& VrmlSFNode::toChain(std::ostream& os) const {
    chainNode(os, node_);
    return os;
}

// Equal only when both refer to the very same node (or both are null); equal contents do not
// count.
bool VrmlSFNode::equals(const VrmlField& other) const {
    return other.fieldType() == SFNODE && static_cast<const VrmlSFNode&>(other).node_ == node_;
}

void VrmlSFNode::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = kCharClass;
    *rows = 1;
    *cols = nameOf(node_).size();
}

// The returned pointer stays valid until the next call on this value or its destruction.
bool VrmlSFNode::getExtValue(int classId, void* dest) const {
    if (!dest || classId != kCharClass) return false;
    if (!text_) text_ = std::make_unique<std::string>();
    *text_ = nameOf(node_);
    *static_cast<const char**>(dest) = text_->c_str();
    return true;
}

// Accepts a C string, or a cell array of 0 or 1 entries, where 0 entries gives the empty name and
// clears the field. On any failure the field keeps its old node.
bool VrmlSFNode::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    std::string name;
    if (classId == kCharClass) {
        if (data) name = static_cast<const char*>(data);
    } else if (classId == kCellClass) {
        const std::size_t n = rows * cols;
        if (n > 1) return false;
        if (n == 1) {
            const char* const* texts = static_cast<const char* const*>(data);
            if (!texts || !texts[0]) return false;
            name = texts[0];
        }
    } else {
        return false;
    }
    VrmlNodePtr node;
    if (!resolveName(owner_, name, node)) return false;
    node_ = std::move(node);
    return true;
}

// An unnamed node is written as an empty string, which reads back as null.
void VrmlSFNode::serialize(StreamWriter& out) const { out.WriteString(nameOf(node_)); }

bool VrmlSFNode::readSerialized(StreamReader& in) {
    const std::string name = in.ReadString();
    if (in.failed()) return false;
    VrmlNodePtr node;
    if (!resolveName(owner_, name, node)) return false;
    node_ = std::move(node);
    return true;
}

// ---- MFNode ----

VrmlMFNode::~VrmlMFNode() { vrml::detail::releaseNodes(nodes_); }

// Removes every occurrence of node, not just the first.
bool VrmlMFNode::removeNode(const VrmlNode* node) {
    return std::erase_if(nodes_, [node](const VrmlNodePtr& n) { return n.get() == node; }) > 0;
}

bool VrmlMFNode::exists(const VrmlNode* node) const {
    return std::any_of(nodes_.begin(), nodes_.end(), [node](const VrmlNodePtr& n) { return n.get() == node; });
}

// The copy shares the same nodes, as SFNode's does.
std::unique_ptr<VrmlField> VrmlMFNode::clone() const { return std::make_unique<VrmlMFNode>(nodes_); }

std::ostream& VrmlMFNode::print(std::ostream& os) const {
    os << '[';
    for (const VrmlNodePtr& n : nodes_) {
        os << ' ';
        if (n)
            vrml::detail::printNode(os, *n, 0);
        else
            os << "NULL";
    }
    // An empty list prints "[]", two nodes print "[ a b ]".
    return os << (nodes_.empty() ? "]" : " ]");
}

// For example, a named node, an unnamed Box and a null entry give "[a <Box> NULL]".
std::ostream& VrmlMFNode::toChain(std::ostream& os) const {
    os << '[';
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (i) os << ' ';
        chainNode(os, nodes_[i]);
    }
    return os << ']';
}

// Element by element by identity, so order and repeats matter.
bool VrmlMFNode::equals(const VrmlField& other) const {
    return other.fieldType() == MFNODE && static_cast<const VrmlMFNode&>(other).nodes_ == nodes_;
}

void VrmlMFNode::getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const {
    *classId = kCellClass;
    *rows = nodes_.size();
    *cols = 1;
}

// The pointers are taken only after every string is stored, so no later push_back can move a
// string that a pointer refers to. They remain valid until the next call.
bool VrmlMFNode::getExtValue(int classId, void* dest) const {
    if (!dest || classId != kCellClass) return false;
    if (!texts_) texts_ = std::make_unique<Texts>();
    Texts& out = *texts_;
    out.texts.clear();
    out.pointers.clear();
    out.texts.reserve(nodes_.size());
    for (const VrmlNodePtr& n : nodes_) out.texts.push_back(nameOf(n));
    out.pointers.reserve(out.texts.size());
    for (const std::string& t : out.texts) out.pointers.push_back(t.c_str());
    *static_cast<const char* const**>(dest) = out.pointers.data();
    return true;
}

// The new list replaces nodes_ only after every name has resolved, so one bad name leaves the
// field unchanged. An empty string in the char form gives an empty list.
bool VrmlMFNode::setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) {
    std::vector<std::string> names;
    if (classId == kCharClass) {
        const std::string name = data ? static_cast<const char*>(data) : "";
        if (!name.empty()) names.push_back(name);
    } else if (classId == kCellClass) {
        const std::size_t n = rows * cols;
        const char* const* texts = static_cast<const char* const*>(data);
        if (n > 0 && !texts) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!texts[i]) return false;
            names.emplace_back(texts[i]);
        }
    } else {
        return false;
    }
    std::vector<VrmlNodePtr> nodes;
    nodes.reserve(names.size());
    for (const std::string& name : names) {
        VrmlNodePtr node;
        if (name.empty() || !resolveName(owner_, name, node)) return false;
        nodes.push_back(std::move(node));
    }
    nodes_ = std::move(nodes);
    return true;
}

void VrmlMFNode::serialize(StreamWriter& out) const {
    out.WriteUInt32(static_cast<std::uint32_t>(nodes_.size()));
    for (const VrmlNodePtr& n : nodes_) out.WriteString(nameOf(n));
}

bool VrmlMFNode::readSerialized(StreamReader& in) {
    const std::uint32_t count = in.ReadCount(4);   // each name at least its 4-byte length
    if (in.failed()) return false;
    std::vector<VrmlNodePtr> nodes;
    nodes.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = in.ReadString();
        if (in.failed()) return false;
        VrmlNodePtr node;
        // Unlike SFNode, an empty name is rejected here, so a list read from a stream holds no
        // null entries.
        if (name.empty() || !resolveName(owner_, name, node)) return false;
        nodes.push_back(std::move(node));
    }
    nodes_ = std::move(nodes);
    return true;
}
