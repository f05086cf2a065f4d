// SFNode and MFNode: fields that hold nodes. Nodes are shared (DEF/USE), so fields hold VrmlNodePtr.
#pragma once

// Host and stream forms give nodes by DEF name: SFNode reads as char (the name, "" when there is no
// node or it is unnamed), MFNode as an n×1 cell of names. Writing looks names up among the named
// nodes of the owner's scene (the node holding the field); "" or an empty cell clears; unknown
// names, and nodes that would contain the owner, are rejected. A field without an owner in a
// scene accepts only the clearing values.

#include "VrmlField.h"

#include <memory>
#include <string>
#include <vector>

class VrmlNode;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

class VrmlSFNode final : public VrmlField {
public:
    VrmlSFNode() = default;
    explicit VrmlSFNode(VrmlNodePtr node) : node_(std::move(node)) {}
    VrmlSFNode(const VrmlSFNode& other) : VrmlField(other), node_(other.node_) {}
    ~VrmlSFNode() override;   // frees a chain of nodes in a loop, not by recursion
    VrmlSFNode& operator=(const VrmlSFNode& other) { node_ = other.node_; return *this; }
    const VrmlNodePtr& get() const { return node_; }
    void set(VrmlNodePtr node) { node_ = std::move(node); }
    // The node holding this field (set by the node; clones have none).
    void setOwner(const VrmlNode* owner) { owner_ = owner; }
    const VrmlNode* owner() const { return owner_; }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return SFNODE; }
    bool equals(const VrmlField& other) const override;
    bool hasChildren() const override { return node_ != nullptr; }
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    VrmlNodePtr node_;
    const VrmlNode* owner_ = nullptr;
    mutable std::unique_ptr<std::string> text_;  // the text getExtValue hands out (made when asked)
};

class VrmlMFNode final : public VrmlField {
public:
    VrmlMFNode() = default;
    explicit VrmlMFNode(std::vector<VrmlNodePtr> nodes) : nodes_(std::move(nodes)) {}
    VrmlMFNode(const VrmlMFNode& other) : VrmlField(other), nodes_(other.nodes_) {}
    ~VrmlMFNode() override;   // frees a chain of nodes in a loop, not by recursion
    VrmlMFNode& operator=(const VrmlMFNode& other) { nodes_ = other.nodes_; return *this; }
    std::size_t size() const { return nodes_.size(); }
    const VrmlNodePtr& operator[](std::size_t i) const { return nodes_[i]; }
    const std::vector<VrmlNodePtr>& get() const { return nodes_; }
    void set(std::vector<VrmlNodePtr> nodes) { nodes_ = std::move(nodes); }
    void addNode(VrmlNodePtr node) { nodes_.push_back(std::move(node)); }
    bool removeNode(const VrmlNode* node);  // removes every occurrence; true when one was there
    bool exists(const VrmlNode* node) const;
    // The node holding this field (set by the node; clones have none).
    void setOwner(const VrmlNode* owner) { owner_ = owner; }
    const VrmlNode* owner() const { return owner_; }
    std::unique_ptr<VrmlField> clone() const override;
    std::ostream& print(std::ostream& os) const override;
    std::ostream& toChain(std::ostream& os) const override;
    VrmlFieldType fieldType() const override { return MFNODE; }
    bool equals(const VrmlField& other) const override;
    bool hasChildren() const override { return !nodes_.empty(); }
    void getExtValueType(int* classId, std::size_t* rows, std::size_t* cols) const override;
    bool getExtValue(int classId, void* dest) const override;
    bool setExtValue(int classId, std::size_t rows, std::size_t cols, const void* data) override;
    void serialize(StreamWriter& out) const override;
    bool readSerialized(StreamReader& in) override;

private:
    std::vector<VrmlNodePtr> nodes_;
    const VrmlNode* owner_ = nullptr;
    // What getExtValue hands out, made when first asked: most node lists are never read as text.
    struct Texts {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
    };
    mutable std::unique_ptr<Texts> texts_;
};
