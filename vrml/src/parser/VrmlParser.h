// VrmlParser: VRML97 text to nodes — statements, DEF/USE, PROTO with IS, EXTERNPROTO, ROUTE and
// Script declarations; unknown node types are reported once and skipped with their subtree.
#pragma once

#include "Lexer.h"
#include "LoadContext.h"
#include "vrml/Doc2.h"
#include "vrml/VrmlNodeType.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VrmlNode;
class VrmlNamespace;
class VrmlNodeScript;
class VrmlProtoDefinition;
using VrmlNodePtr = std::shared_ptr<VrmlNode>;

namespace vrml::detail {

class VrmlParser {
public:
    // text stays alive while parsing; document gives the address relative urls resolve against.
    VrmlParser(std::string_view text, const Doc2& document, LoadContext& context);

    // Reads every statement of the document: top-level nodes are returned, PROTOs and named nodes
    // go into scope. Throws ParseError for text that is not VRML97.
    std::vector<VrmlNodePtr> parseDocument(VrmlNamespace& scope);

private:
    struct ProtoFrame {
        VrmlNodeType* type;
        VrmlProtoDefinition* definition;
    };

    void checkHeader();
    void parseStatement(std::vector<VrmlNodePtr>* out);
    void skipX3dStatement(std::string_view keyword, SourcePosition at);
    bool parseInsideStatement(std::string_view keyword, SourcePosition at);
    VrmlNodePtr parseNodeStatement();
    VrmlNodePtr parseNode(std::string_view defName);
    void parseNodeBody(VrmlNode& node);
    void parseNodeField(VrmlNode& node, std::string_view name, SourcePosition at);
    void parseScriptDeclaration(VrmlNodeScript& script, std::string_view keyword, SourcePosition at);
    void parseIs(VrmlNode& node, std::string_view bodyName, SourcePosition at);
    void parseRoute(SourcePosition at);
    void parseProto(SourcePosition at);
    void parseExternProto(SourcePosition at);
    void parseInterface(VrmlNodeType& type, bool withValues);
    std::unique_ptr<VrmlField> parseValue(VrmlField::VrmlFieldType type, std::string_view fieldName, std::string_view nodeType);
    void parseNodeValue(VrmlField& field);
    void skipUnknownValue();

    VrmlNodeTypePtr findType(std::string_view name) const;
    VrmlNodePtr createNode(const VrmlNodeTypePtr& type, SourcePosition at);
    VrmlField& scratch(VrmlField::VrmlFieldType type);
    void warn(SourcePosition at, const std::string& message);
    // Counts bytes more of memory for the load; fails at `at` when they pass the budget.
    void chargeMemory(std::size_t bytes, SourcePosition at);
    void enter(SourcePosition at);
    void leave() { --depth_; }
    // Levels below a node that was just read or USE'd, reported to the node holding it.
    void noteChildHeight(int height);
    // Levels of a node whose body was just read: its children's and, for a PROTO instance, its body's.
    int heightOfNewNode(const VrmlNode& node, int childLevels);

    Lexer lexer_;
    const Doc2& document_;
    LoadContext& context_;
    std::vector<const VrmlNamespace*> typeScopes_;  // outermost first; PROTO names are looked up innermost first
    VrmlNamespace* names_ = nullptr;          // where DEF names go and USE looks
    std::vector<ProtoFrame> protos_;          // PROTO bodies being read, innermost last
    std::vector<std::string> defining_;       // DEF names whose node is being read
    std::vector<std::string> definingProtos_; // PROTO names whose body is being read
    std::set<std::string, std::less<>> skippedNames_;  // DEF names given to skipped nodes
    int depth_ = 0;
    // Per node being read (and PROTO being declared): the most levels found below it so far.
    std::vector<int> childLevels_;
    int lastHeight_ = 0;                                        // of the node statement just read
    std::unordered_map<const VrmlNodeType*, int> plainInstanceHeights_;  // PROTO instances without node values
    std::array<std::unique_ptr<VrmlField>, 256> scratch_;
};

// A document read and parsed: its namespace (PROTOs, named nodes) and top-level nodes.
struct ParsedDocument {
    std::unique_ptr<VrmlNamespace> scope;
    std::vector<VrmlNodePtr> roots;
};

// Parses text as the document at `document` and, when the context says so, loads the Inline
// nodes in it. Throws ParseError.
ParsedDocument parseDocumentText(std::string_view text, const Doc2& document, LoadContext& context);

// Reads the local file of `document` (gzip or not) and parses it. Throws ParseError for bad text
// and std::runtime_error (with a sentence naming the file) when it cannot be read.
ParsedDocument loadDocument(const Doc2& document, LoadContext& context);

// Loads the files of every Inline node reachable from roots that is not loaded yet (missing
// files are warnings). relativeTo: the document the Inline nodes were read from.
void loadInlines(const std::vector<VrmlNodePtr>& roots, const Doc2& relativeTo, LoadContext& context);

}  // namespace vrml::detail
