// VrmlNodeProto: an instance of a PROTO or EXTERNPROTO — a node of the PROTO's own type whose
// body is a private copy of the PROTO's body, linked to the instance's interface by IS.
#pragma once

#include "VrmlNode.h"

#include <vector>

class VrmlProtoDefinition;

// Field values given to the instance go to every body field IS'd to them; events sent to the
// instance go to the IS'd body eventIns; events leaving IS'd body eventOuts leave the instance.
// An instance of a PROTO type without a definition (an EXTERNPROTO that could not be loaded) keeps
// its declared interface: its fields can be read and written, it just has no body.
class VrmlNodeProto : public VrmlNode {
public:
    VrmlNodeProto(const VrmlNodeType& type, VrmlScene* scene);
    ~VrmlNodeProto() override;

    // The factory of PROTO and EXTERNPROTO node types: VrmlNodeType(name, VrmlNodeProto::factory()).
    static VrmlNodeType::Factory factory();

    VrmlNodeProto* toProto() override { return this; }

    const VrmlProtoDefinition* definition() const { return nodeType().protoDefinition(); }
    bool hasBody() const { return !body_.empty(); }
    // This instance's copies of the body's top-level nodes; the first decides what the instance
    // stands for (a grouping child, a geometry, an appearance, ...).
    const std::vector<VrmlNodePtr>& bodyRoots() const { return body_; }
    VrmlNode* primaryNode() const { return body_.empty() ? nullptr : body_.front().get(); }
    // Builds the body from the type's definition (done by the factory; again after an EXTERNPROTO's
    // definition arrived). Current interface values are passed into the new body.
    void instantiate();

    bool setField(std::string_view fieldName, const VrmlField& value) override;
    void removeFromScene() override;
    VrmlNodePtr cloneNode(VrmlScene* scene) const override;
    bool isDrawn() const override { return false; }   // its body's nodes report their own changes

protected:
    void exposedFieldIn(int index, double timeStamp, const VrmlField& value) override;
    void pureEventIn(int index, double timeStamp, const VrmlField& value) override;
    void forwardOut(double timeStamp, const std::string& interfaceName, const VrmlField& value) override;

private:
    // Body ends of the IS mappings of one interface entry.
    struct Target {
        VrmlNodeWeak node;
        std::string name;
    };
    const std::vector<Target>* targetsOf(const std::string& interfaceName) const;

    std::vector<VrmlNodePtr> body_;
    using Access = VrmlNodeType::Access;
    std::vector<std::pair<std::string, std::vector<Target>>> targets_;
    std::vector<std::string> forwardsBack_;   // interface entries a body eventOut answers for
};
