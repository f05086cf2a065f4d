// VrmlWriter: nodes, PROTO and EXTERNPROTO declarations and ROUTEs as VRML97 text that reads back
// to an equal scene (shared nodes become DEF/USE; names are invented only where sharing or a
// ROUTE needs one and the node has none).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class VrmlNode;
class VrmlNamespace;
class VrmlNodeType;
class VrmlProtoDefinition;
class VrmlField;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

namespace vrml::detail {

class VrmlWriter {
public:
    explicit VrmlWriter(std::ostream& out);

    // Writing stops with std::runtime_error at a node nested more than vrml::kMaxNodeDepth levels
    // deep (counting PROTO declarations as the reader does): such text would not read back.

    // "#VRML V2.0 utf8", then the scope's PROTO and EXTERNPROTO declarations, the nodes and the
    // ROUTEs between them. scope may be null.
    void writeDocument(const VrmlNamespace* scope, const std::vector<VrmlNodePtr>& roots);
    // One node (and everything below it) at an indentation level, as a scope of its own.
    void writeStandaloneNode(const VrmlNode& node, int indent);

private:
    // One DEF/USE scope: the document, a PROTO body, or a PROTO's default node values.
    struct Scope {
        std::unordered_map<const VrmlNode*, std::string> names;  // output DEF names
        std::unordered_set<const VrmlNode*> written;
        std::vector<const VrmlNode*> order;                      // first-visit order
        const VrmlProtoDefinition* proto = nullptr;              // for IS
        // IS connections of the body nodes: (body entry, interface entry).
        std::unordered_map<const VrmlNode*, std::vector<std::pair<std::string, std::string>>> is;
    };

    void prepareScope(Scope& scope, const std::vector<const VrmlNode*>& roots);
    void writeScopeBody(const VrmlNamespace* types, const std::vector<const VrmlNode*>& roots,
                        const VrmlProtoDefinition* proto, int indent);
    void writeProtoDeclaration(const VrmlNodeType& type, int indent);
    void writeNode(const VrmlNode& node, int indent);
    bool writeNodeFields(const VrmlNode& node, int indent);  // false when the body is empty
    void writeFieldValue(const VrmlField& value, int indent);
    void writeRoutes(const Scope& scope, int indent);
    void writeIndent(int indent);
    static const std::vector<std::pair<std::string, std::string>>* isListOf(const Scope& scope, const VrmlNode& node);

    // One more level of nesting for as long as it lives; throws past the limit.
    class Level;

    std::ostream& out_;
    std::vector<Scope*> scopes_;
    int depth_ = 0;
};

}  // namespace vrml::detail
