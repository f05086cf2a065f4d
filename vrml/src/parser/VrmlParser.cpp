// VrmlParser: the VRML97 grammar as recursive descent over the lexer.
#include "VrmlParser.h"

#include "ExternProtoResolver.h"
#include "FieldValueParser.h"
#include "vrml/System.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeProto.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlProtoDefinition.h"

#include <algorithm>

namespace vrml::detail {

namespace {

// The four access keywords of an interface declaration, which are also Script declarations inside
// a Script body.
bool isInterfaceKeyword(std::string_view word)
{
    return word == "eventIn" || word == "eventOut" || word == "field" || word == "exposedField";
}

VrmlNodeType::Access accessOf(std::string_view keyword)
{
    // Any word that is none of the first three maps to Field; callers check isInterfaceKeyword
    // first.
    if (keyword == "eventIn") return VrmlNodeType::Access::EventIn;
    if (keyword == "eventOut") return VrmlNodeType::Access::EventOut;
    if (keyword == "exposedField") return VrmlNodeType::Access::ExposedField;
    return VrmlNodeType::Access::Field;
}

// How a node's own entry named `name` is accessed, for IS checks.
bool bodyAccess(const VrmlNode& node, std::string_view name, VrmlNodeType::Access& access, int& type)
{
    // Entries declared in a Script's body are searched before its node type's entries.
    if (const VrmlNodeScript* script = node.toScript()) {
        for (const auto& e : script->scriptInterface()) {
            if (e.name == name) {
                access = e.access;
                type = e.type;
                return true;
            }
        }
    }
    if (const VrmlNodeType::Entry* e = node.nodeType().findEntry(name)) {
        access = e->access;
        type = e->type;
        return true;
    }
    // "set_x" and "x_changed" address an exposedField x as its eventIn and eventOut.
    if ((type = node.hasEventIn(name)) != 0) {
        access = VrmlNodeType::Access::EventIn;
        return true;
    }
    if ((type = node.hasEventOut(name)) != 0) {
        access = VrmlNodeType::Access::EventOut;
        return true;
    }
    return false;
}

// The standard's table of which body entries may be IS'd to which interface entries.
bool isAllowed(VrmlNodeType::Access body, VrmlNodeType::Access interface)
{
    using A = VrmlNodeType::Access;
    // An exposedField in the body may be IS any kind of interface entry; a field, an eventIn or an
    // eventOut only the same kind.
    switch (body) {
    case A::ExposedField: return true;
    case A::Field: return interface == A::Field;
    case A::EventIn: return interface == A::EventIn;
    case A::EventOut: return interface == A::EventOut;
    }
    return false;
}

// Puts the field into a lexer message: "Expected a number for the value, found 'x'." becomes
// "Expected a number for field 'size' of Box, found 'x'.". 9 is the length of "the value".
// Messages without that phrase get the context in parentheses.
std::string withFieldContext(const std::string& message, std::string_view field, std::string_view nodeType)
{
    const std::string context = "field '" + std::string(field) + "' of " + std::string(nodeType);
    std::string text = message;
    const std::string::size_type at = text.find("the value");
    if (at != std::string::npos) return text.replace(at, 9, context);
    return text + " (" + context + ")";
}

// Memory a parsed value takes beyond its slot: its elements (strings with their own block).
std::size_t valueBytes(const VrmlField& value)
{
    int classId = 0;
    std::size_t rows = 0, cols = 0;
    // Charged by element count: rows times columns, 40 bytes each for class 1 and 8 bytes for any
    // other class.
    value.getExtValueType(&classId, &rows, &cols);
    constexpr int kCellClass = 1;
    const std::size_t elements = rows * cols;
    return classId == kCellClass ? elements * 40 : elements * 8;
}

std::size_t nodeBytes(const VrmlNodeType& type)
{
    // A type with five entries is charged 160 + 5 x 48 = 400 bytes.
    return kNodeBytes + kSlotBytes * type.entries().size();
}

std::string mebibytes(std::size_t bytes)
{
    // Rounds up to whole MiB: 1 byte gives "1 MiB", 1048577 bytes "2 MiB".
    return std::to_string((bytes + (std::size_t(1) << 20) - 1) >> 20) + " MiB";
}

}  // namespace

VrmlParser::VrmlParser(std::string_view text, const Doc2& document, LoadContext& context)
    : lexer_(text, document.url()), document_(document), context_(context)
{
}

void VrmlParser::checkHeader()
{
    // A UTF-8 byte order mark is tolerated before the header.
    lexer_.skipByteOrderMark();
    const std::string_view first(lexer_.mark().p, std::min<std::size_t>(lexer_.remaining(), 64));
    const std::string name = document_.url();
    if (first.substr(0, 15) == "#VRML V2.0 utf8") return;
    if (first.substr(0, 10) == "#VRML V1.0")
        lexer_.fail({1, 1}, "'" + name + "' is a VRML 1.0 file; only VRML97 (#VRML V2.0 utf8) worlds can be read.");
    if (first.substr(0, 4) == "#X3D")
        lexer_.fail({1, 1}, "'" + name + "' is an X3D file; only VRML97 (#VRML V2.0 utf8) worlds can be read.");
    lexer_.fail({1, 1}, "'" + name + "' is not a VRML97 file: its first line must be '#VRML V2.0 utf8'.");
}

std::vector<VrmlNodePtr> VrmlParser::parseDocument(VrmlNamespace& scope)
{
    checkHeader();
    // Type lookup starts with the document's scope alone; each PROTO body pushes its own scope on
    // top.
    typeScopes_.assign(1, &scope);
    names_ = &scope;
    std::vector<VrmlNodePtr> roots;
    while (!lexer_.atEnd()) parseStatement(&roots);
    return roots;
}

void VrmlParser::warn(SourcePosition at, const std::string& message)
{
    // Every warning is counted in the load's context, so the count covers the documents read under
    // that load.
    ++context_.warnings;
    theSystem->warn("%s:%d:%d: %s", lexer_.fileName().c_str(), at.line, at.column, message.c_str());
}

void VrmlParser::enter(SourcePosition at)
{
    // depth_ rises even when this fails; parseNode and parseProto pair each enter with leave().
    if (++depth_ > kMaxNodeDepth)
        lexer_.fail(at, "Nodes are nested more than " + std::to_string(kMaxNodeDepth) + " levels deep.");
}

void VrmlParser::noteChildHeight(int height)
{
    // Raises the innermost open node's tallest child height; at the top level no node is open and
    // only lastHeight_ is set.
    lastHeight_ = height;
    if (!childLevels_.empty()) childLevels_.back() = std::max(childLevels_.back(), height);
}

// A node's height is 1 plus its tallest child. An instance of a PROTO counts its body too: a body
// root of height 3 gives a body height of 4, so the instance's height is at least 4.
int VrmlParser::heightOfNewNode(const VrmlNode& node, int childLevels)
{
    int height = 1 + childLevels;
    const VrmlNodeProto* proto = node.toProto();
    if (!proto) return height;
    // An instance's body sits below it, with the instance's node values passed into the body.
    auto known = plainInstanceHeights_.find(&node.nodeType());
    // The body height is cached per type only for instances with no node values of their own; in
    // that case it depends on the type alone.
    if (childLevels == 0 && known != plainInstanceHeights_.end()) return std::max(height, known->second);
    int bodyHeight = 1;
    for (const VrmlNodePtr& root : proto->bodyRoots())
        if (root) bodyHeight = std::max(bodyHeight, 1 + vrml::nodeHeight(*root));
    if (childLevels == 0) plainInstanceHeights_.emplace(&node.nodeType(), bodyHeight);
    return std::max(height, bodyHeight);
}

VrmlNodeTypePtr VrmlParser::findType(std::string_view name) const
{
    return VrmlNamespace::findType(typeScopes_, name);
}

VrmlNodePtr VrmlParser::createNode(const VrmlNodeTypePtr& type, SourcePosition at)
{
    std::size_t cost = 1;
    // An instance of a PROTO costs 1 plus the nodes its body made when it was parsed: a body of 10
    // nodes makes each instance cost 11. Memory is charged the same way below.
    if (type->protoDefinition()) {
        auto it = context_.instanceSize.find(type.get());
        if (it != context_.instanceSize.end()) cost += it->second;
    }
    // The budget is checked before the node is made, so a load that exceeds it fails without
    // creating the node.
    if (context_.nodesCreated + cost > context_.nodeBudget())
        lexer_.fail(at, "The world would hold more than " + std::to_string(context_.nodeBudget()) +
                            " nodes (PROTO instances nested too deeply?).");
    context_.nodesCreated += cost;
    std::size_t bytes = nodeBytes(*type);
    if (type->protoDefinition()) {
        auto it = context_.instanceBytes.find(type.get());
        if (it != context_.instanceBytes.end()) bytes += it->second;
    }
    chargeMemory(bytes, at);
    // PROTO bodies are templates that belong to no scene.
    VrmlNodePtr node = type->newNode(protos_.empty() ? context_.scene : nullptr);
    if (!node) lexer_.fail(at, "A node of type '" + type->getName() + "' could not be made.");
    // Inline nodes are counted so that a document that made none can skip loading inline files.
    if (node->toInline()) ++context_.inlinesMade;
    return node;
}

void VrmlParser::chargeMemory(std::size_t bytes, SourcePosition at)
{
    if (!context_.memoryFits(bytes)) {
        // The budget belongs to the whole load, so the message names the outermost document being
        // read.
        const std::string& world = context_.documents.empty() ? document_.url() : context_.documents.front();
        lexer_.fail(at, "Loading '" + world + "' would take more than " + mebibytes(context_.memoryBudget) +
                            " of memory, the limit for one load (PROTO instances expanding too much?).");
    }
    context_.bytesMade += bytes;
}

VrmlField& VrmlParser::scratch(VrmlField::VrmlFieldType type)
{
    // One field object is kept per type code (the low 8 bits) and refilled for each field of that
    // type instead of being created anew.
    std::unique_ptr<VrmlField>& slot = scratch_[static_cast<unsigned>(type) & 0xFF];
    if (!slot) slot = VrmlField::create(type);
    return *slot;
}

void VrmlParser::parseStatement(std::vector<VrmlNodePtr>* out)
{
    const SourcePosition at = lexer_.here();
    // Only peeked: PROTO, EXTERNPROTO and ROUTE are consumed below, and any other word stays for
    // parseNodeStatement. The view stays valid after consuming because it points into the text.
    const std::string_view word = lexer_.peekIdentifier();
    if (word == "PROTO" || word == "EXTERNPROTO" || word == "ROUTE") {
        lexer_.identifier("a statement");
        parseInsideStatement(word, at);
        return;
    }
    if (word == "EXPORT" || word == "IMPORT") {
        skipX3dStatement(word, at);
        return;
    }
    if (!lexer_.atIdentifier()) {
        // Not an identifier: this call fails with a message saying what is there instead.
        lexer_.identifier("a node, PROTO, EXTERNPROTO or ROUTE");  // reports what is there instead
    }
    if (VrmlNodePtr node = parseNodeStatement()) out->push_back(std::move(node));
}

bool VrmlParser::parseInsideStatement(std::string_view keyword, SourcePosition at)
{
    // Returns false for any other word, which lets parseNodeBody treat it as a field name.
    if (keyword == "PROTO") parseProto(at);
    else if (keyword == "EXTERNPROTO") parseExternProto(at);
    else if (keyword == "ROUTE") parseRoute(at);
    else return false;
    return true;
}

void VrmlParser::skipX3dStatement(std::string_view keyword, SourcePosition at)
{
    const std::string word(keyword);
    lexer_.identifier("a statement");
    // Warned once per keyword per load; the set is shared with unknown node type names.
    if (context_.reportedTypes.insert(word).second)
        warn(at, "The " + word + " statement is not VRML97; it is skipped.");
    // EXPORT name [AS name] | IMPORT inline.name [AS name]
    lexer_.identifier(word == "EXPORT" ? "a node name after EXPORT" : "an Inline name after IMPORT");
    if (word == "IMPORT") {
        lexer_.expect('.', "between the Inline name and the exported name");
        lexer_.identifier("an exported name");
    }
    if (lexer_.acceptKeyword("AS")) lexer_.identifier("a name after AS");
}

VrmlNodePtr VrmlParser::parseNodeStatement()
{
    if (lexer_.acceptKeyword("DEF")) {
        const std::string name(lexer_.identifier("a name after DEF"));
        return parseNode(name);
    }
    if (lexer_.acceptKeyword("USE")) {
        const SourcePosition at = lexer_.here();
        const std::string_view name = lexer_.identifier("a name after USE");
        // defining_ holds the DEF names of nodes whose bodies are still open, so "DEF A Group {
        // children USE A }" fails.
        if (std::find(defining_.begin(), defining_.end(), name) != defining_.end())
            lexer_.fail(at, "USE '" + std::string(name) + "' inside the node it names would make the node contain itself.");
        if (VrmlNodePtr node = names_->findNode(name)) {
            // A height noted when the name was defined saves walking the node's tree again; a
            // noted 0 falls back to computing it.
            const int noted = names_->notedHeight(name);
            const int height = noted > 0 ? noted : vrml::nodeHeight(*node);
            // The reused node lands at the current depth, so its whole height counts there.
            if (depth_ + height > kMaxNodeDepth)
                lexer_.fail(at, "USE '" + std::string(name) + "' here would nest nodes more than " +
                                    std::to_string(kMaxNodeDepth) + " levels deep.");
            noteChildHeight(height);
            return node;
        }
        // An unresolved USE adds no height. The warning is left out when the name belonged to a
        // node skipped as unknown, since that node was already reported.
        noteChildHeight(0);
        if (!skippedNames_.count(name)) warn(at, "USE '" + std::string(name) + "': no node of that name is defined before it; ignored.");
        return nullptr;
    }
    return parseNode({});
}

VrmlNodePtr VrmlParser::parseNode(std::string_view defName)
{
    const SourcePosition at = lexer_.here();
    const std::string_view typeName = lexer_.identifier("a node type");
    VrmlNodeTypePtr type = findType(typeName);
    if (!type) {
        const std::string name(typeName);
        // A PROTO's type is added to its scope only after its body is parsed, so an instance of
        // itself inside the body finds no type; this gives that case its own message.
        if (std::find(definingProtos_.begin(), definingProtos_.end(), name) != definingProtos_.end())
            lexer_.fail(at, "PROTO '" + name + "' cannot contain an instance of itself.");
        // Keywords in the place of a type are errors; other unknown words are skipped as
        // non-VRML97 node types.
        if (name == "NULL" || name == "DEF" || name == "USE" || name == "IS" || name == "TO" || isInterfaceKeyword(name))
            lexer_.fail(at, "Expected a node type, found '" + name + "'.");
        // Warned once per type name per load.
        if (context_.reportedTypes.insert(name).second)
            warn(at, "Node type '" + name + "' is not VRML97; it is skipped with everything inside it.");
        if (lexer_.peek() != '{') lexer_.fail("Expected '{' after the node type '" + name + "', found something else.");
        lexer_.skipGroup();
        // The DEF name is remembered so that later USE and ROUTE of it stay quiet.
        if (!defName.empty()) skippedNames_.emplace(defName);
        noteChildHeight(0);
        return nullptr;
    }
    // enter comes before createNode, so the depth limit is checked before any budget is spent.
    enter(at);
    VrmlNodePtr node = createNode(type, at);
    childLevels_.push_back(0);
    std::size_t place = 0;   // of the name in the table
    if (!defName.empty()) {
        node->setName(std::string(defName));
        // Registered before the body is parsed, so ROUTEs inside the body can name it, while
        // defining_ keeps USE of it out.
        place = names_->addNodeName(node);
        // A DEF that succeeds makes the name known again, so a later failure to find it is
        // reported.
        skippedNames_.erase(std::string(defName));
        defining_.emplace_back(defName);
    }
    parseNodeBody(*node);
    if (!defName.empty()) defining_.pop_back();
    const int childLevels = childLevels_.back();
    childLevels_.pop_back();
    const int height = heightOfNewNode(*node, childLevels);
    // depth_ already counts this node and height includes it: at depth 3 with height 2, the levels
    // reached are 3 - 1 + 2 = 4.
    if (depth_ - 1 + height > kMaxNodeDepth)
        lexer_.fail(at, "Nodes are nested more than " + std::to_string(kMaxNodeDepth) +
                            " levels deep here (counting the bodies of PROTO instances).");
    // Noting the height lets each later USE of the name skip the tree walk.
    if (!defName.empty()) names_->noteHeight(place, *node, height);
    leave();
    noteChildHeight(height);
    return node;
}

void VrmlParser::parseNodeBody(VrmlNode& node)
{
    const SourcePosition open = lexer_.here();
    if (!lexer_.accept('{'))
        lexer_.fail("Expected '{' after the node type '" + node.nodeType().getName() + "', found " + lexer_.describeNext() + ".");
    VrmlNodeScript* script = node.toScript();
    while (!lexer_.accept('}')) {
        if (lexer_.atEnd()) lexer_.fail(open, "The body of this " + node.nodeType().getName() + " node is never closed.");
        const SourcePosition at = lexer_.here();
        const std::string_view name = lexer_.identifier("a field name or '}'");
        // PROTO, EXTERNPROTO and ROUTE may stand between a node's fields and are handled where
        // they stand.
        if (parseInsideStatement(name, at)) continue;
        // Interface keywords declare new entries only in a Script; in other nodes they are read as
        // field names.
        if (script && isInterfaceKeyword(name)) {
            parseScriptDeclaration(*script, name, at);
            continue;
        }
        parseNodeField(node, name, at);
    }
}

void VrmlParser::parseNodeField(VrmlNode& node, std::string_view nameView, SourcePosition at)
{
    const std::string name(nameView);
    if (lexer_.acceptKeyword("IS")) {
        parseIs(node, name, at);
        return;
    }
    const std::string& typeName = node.nodeType().getName();
    const int code = node.hasField(name);
    // A field unknown to the node is warned once per "Type.field" per load, and its value is
    // skipped so that parsing can continue.
    if (!code) {
        const bool isEvent = node.hasEventIn(name) || node.hasEventOut(name);
        if (context_.reportedFields.insert(typeName + "." + name).second) {
            warn(at, isEvent ? "'" + name + "' is an event of " + typeName + ", not a field; its value is skipped."
                             : typeName + " has no field '" + name + "' in VRML97; its value is skipped.");
        }
        skipUnknownValue();
        return;
    }
    const auto type = static_cast<VrmlField::VrmlFieldType>(code);
    if (type == VrmlField::SFNODE || type == VrmlField::MFNODE) {
        // Node values are parsed into local fields and not into a scratch object, because parsing
        // them re-enters parseNode and could reach this same code.
        VrmlSFNode sf;
        VrmlMFNode mf;
        VrmlField& value = type == VrmlField::SFNODE ? static_cast<VrmlField&>(sf) : static_cast<VrmlField&>(mf);
        parseNodeValue(value);
        if (!node.setField(name, value)) lexer_.fail(at, "The value of field '" + name + "' of " + typeName + " is not accepted.");
        return;
    }
    VrmlField& value = scratch(type);
    try {
        parseFieldValue(lexer_, value);
    } catch (const ParseError& e) {
        throw ParseError(e.fileName(), e.position(), withFieldContext(e.message(), name, typeName));
    }
    // Charged after parsing, when the element count is known.
    chargeMemory(valueBytes(value), at);
    if (!node.setField(name, value)) lexer_.fail(at, "The value of field '" + name + "' of " + typeName + " is not accepted.");
}

void VrmlParser::parseNodeValue(VrmlField& field)
{
    if (field.fieldType() == VrmlField::SFNODE) {
        // NULL leaves the SFNode as it is, without a node.
        if (lexer_.acceptKeyword("NULL")) return;
        static_cast<VrmlSFNode&>(field).set(parseNodeStatement());
        return;
    }
    auto& list = static_cast<VrmlMFNode&>(field);
    const SourcePosition open = lexer_.here();
    // Without brackets an MFNode takes a single node or NULL.
    if (!lexer_.accept('[')) {
        if (lexer_.acceptKeyword("NULL")) return;
        if (VrmlNodePtr node = parseNodeStatement()) list.addNode(std::move(node));
        return;
    }
    while (!lexer_.accept(']')) {
        if (lexer_.atEnd()) lexer_.fail(open, "This '[' of a node list is never closed.");
        // Anything that is not an identifier here fails with a message saying what was found.
        if (!lexer_.atIdentifier()) lexer_.identifier("a node or ']'");
        if (lexer_.acceptKeyword("NULL")) continue;  // not VRML97, but some writers put it there: nothing
        if (VrmlNodePtr node = parseNodeStatement()) list.addNode(std::move(node));
    }
}

std::unique_ptr<VrmlField> VrmlParser::parseValue(VrmlField::VrmlFieldType type, std::string_view fieldName,
                                                  std::string_view nodeType)
{
    // A new field object on each call, unlike scratch(): the caller keeps the value as a default
    // or initial value.
    std::unique_ptr<VrmlField> value = VrmlField::create(type);
    if (!value) lexer_.fail("There is no field type with code " + std::to_string(type) + ".");
    if (type == VrmlField::SFNODE || type == VrmlField::MFNODE) {
        parseNodeValue(*value);
        return value;
    }
    try {
        parseFieldValue(lexer_, *value);
    } catch (const ParseError& e) {
        throw ParseError(e.fileName(), e.position(), withFieldContext(e.message(), fieldName, nodeType));
    }
    return value;
}

void VrmlParser::skipUnknownValue()
{
    // The extent of an unknown value is guessed from its first token: a bracketed list is skipped
    // whole.
    const char c = lexer_.peek();
    if (c == '[') {
        lexer_.skipGroup();
        return;
    }
    if (c == '"' || lexer_.atNumber()) {
        while (lexer_.peek() == '"' || lexer_.atNumber()) lexer_.skipToken();
        return;
    }
    const std::string_view word = lexer_.peekIdentifier();
    if (word == "TRUE" || word == "FALSE" || word == "NULL") {
        lexer_.skipToken();
        return;
    }
    // USE name and IS name take two tokens each.
    if (word == "USE" || word == "IS") {
        lexer_.skipToken();
        lexer_.skipToken();
        return;
    }
    // DEF name takes two tokens, and the node after it is skipped below.
    if (word == "DEF") {
        lexer_.skipToken();
        lexer_.skipToken();
    }
    // A node value: a type name followed by its body. Anything else is left for the node body.
    const Lexer::Mark m = lexer_.mark();
    // An identifier followed by '{' is a node. Otherwise the cursor is reset, so a word that is
    // really the next field's name is not consumed.
    if (lexer_.atIdentifier()) {
        lexer_.skipToken();
        if (lexer_.peek() == '{') {
            lexer_.skipGroup();
            return;
        }
    }
    lexer_.reset(m);
}

void VrmlParser::parseScriptDeclaration(VrmlNodeScript& script, std::string_view keywordView, SourcePosition at)
{
    const std::string keyword(keywordView);
    const SourcePosition typeAt = lexer_.here();
    const std::string_view typeName = lexer_.identifier("a field type");
    // Field type names are looked up as words: "SFFloat" gives its code, and an unknown word gives
    // NO_FIELD and an error.
    const VrmlField::VrmlFieldType type = VrmlField::typeFromName(typeName);
    if (type == VrmlField::NO_FIELD) lexer_.fail(typeAt, "'" + std::string(typeName) + "' is not a VRML97 field type.");
    const std::string name(lexer_.identifier("the name of the Script's entry"));
    bool added = false;
    if (keyword == "eventIn") {
        added = script.addEventIn(name, type);
    } else if (keyword == "eventOut") {
        added = script.addEventOut(name, type);
    } else {
        if (keyword == "exposedField")
            warn(at, "A Script cannot have exposedFields in VRML97; '" + name + "' is read as a field.");
        // With IS following, the field is added without a value of its own and is connected below;
        // otherwise its initial value is parsed now.
        if (lexer_.peekIdentifier() == "IS") {
            added = script.addField(name, type);
        } else {
            added = script.addField(name, type, parseValue(type, name, "Script"));
        }
    }
    if (!added) {
        // Worlds in the wild repeat declarations; the first one stands, as for a repeated field.
        warn(at, "This Script already has an entry named '" + name + "'; the later " + keyword + " declaration is ignored.");
        // The initial value was already parsed above, so only a trailing "IS name" remains to be
        // skipped to keep the lexer in step.
        if (lexer_.acceptKeyword("IS")) lexer_.identifier("the name of a PROTO interface entry after IS");
        return;
    }
    if (lexer_.acceptKeyword("IS")) parseIs(script, name, at);
}

void VrmlParser::parseIs(VrmlNode& node, std::string_view bodyName, SourcePosition at)
{
    // The name is read first, so even the error for IS outside a PROTO comes after the whole
    // connection was consumed.
    const std::string interfaceName(lexer_.identifier("the name of a PROTO interface entry after IS"));
    if (protos_.empty()) lexer_.fail(at, "'IS' can only be used inside a PROTO body.");
    // The innermost open PROTO owns the connection.
    const ProtoFrame& frame = protos_.back();
    const std::string connection = "'" + std::string(bodyName) + " IS " + interfaceName + "'";
    const VrmlNodeType::Entry* entry = frame.type->findEntry(interfaceName);
    // A missing interface entry, a missing body entry or differing types each warn and drop the
    // connection; a mismatch of access kinds only warns.
    if (!entry) {
        warn(at, "PROTO '" + frame.type->getName() + "' has no interface entry '" + interfaceName + "'; " + connection +
                     " is ignored.");
        return;
    }
    VrmlNodeType::Access access{};
    int type = 0;
    if (!bodyAccess(node, bodyName, access, type)) {
        warn(at, node.nodeType().getName() + " has no field or event '" + std::string(bodyName) + "'; " + connection +
                     " is ignored.");
        return;
    }
    if (type != entry->type) {
        warn(at, connection + " connects " + VrmlField::getTypeName(type) + " to " + VrmlField::getTypeName(entry->type) +
                     "; it is ignored.");
        return;
    }
    if (!isAllowed(access, entry->access))
        warn(at, std::string("The ") + VrmlNodeType::accessName(access) + " '" + std::string(bodyName) + "' cannot be IS " +
                     VrmlNodeType::accessName(entry->access) + " '" + interfaceName + "' in VRML97; connected anyway.");
    frame.definition->addIsMapping(node.shared_from_this(), std::string(bodyName), interfaceName);
}

void VrmlParser::parseRoute(SourcePosition at)
{
    const std::string fromName(lexer_.identifier("a node name after ROUTE"));
    lexer_.expect('.', "between the node name and the eventOut");
    const std::string fromEvent(lexer_.identifier("an eventOut name"));
    if (!lexer_.acceptKeyword("TO")) lexer_.fail(lexer_.here(), "Expected 'TO' in the ROUTE, found " + lexer_.describeNext() + ".");
    const std::string toName(lexer_.identifier("a node name after TO"));
    lexer_.expect('.', "between the node name and the eventIn");
    const std::string toEvent(lexer_.identifier("an eventIn name"));
    const std::string route = "ROUTE " + fromName + "." + fromEvent + " TO " + toName + "." + toEvent;

    // Names are looked up in the current scope, which inside a PROTO body is the body's own.
    VrmlNodePtr from = names_->findNode(fromName);
    VrmlNodePtr to = names_->findNode(toName);
    if (!from || !to) {
        const std::string& missing = !from ? fromName : toName;
        // Routes of nodes that were skipped as unknown go with them, quietly.
        if (!skippedNames_.count(missing)) warn(at, route + ": no node named '" + missing + "'; the route is ignored.");
        return;
    }
    const int outType = from->hasEventOut(fromEvent);
    const int inType = to->hasEventIn(toEvent);
    // Each unresolved part warns and drops the route, checked in this order: nodes, eventOut,
    // eventIn, type.
    if (!outType) {
        warn(at, route + ": " + from->nodeType().getName() + " has no eventOut '" + fromEvent + "'; the route is ignored.");
        return;
    }
    if (!inType) {
        warn(at, route + ": " + to->nodeType().getName() + " has no eventIn '" + toEvent + "'; the route is ignored.");
        return;
    }
    if (outType != inType) {
        warn(at, route + ": it connects " + VrmlField::getTypeName(outType) + " to " + VrmlField::getTypeName(inType) +
                     "; the route is ignored.");
        return;
    }
    // Inside a PROTO body the route joins the definition's template; at the top level it is added
    // to the node at once.
    if (!protos_.empty()) protos_.back().definition->addRoute(from, fromEvent, to, toEvent);
    else from->addRoute(fromEvent, to, toEvent);
}

// withValues is true for PROTO, where each field carries a value, and false for EXTERNPROTO, where
// each field gets a value created empty.
void VrmlParser::parseInterface(VrmlNodeType& type, bool withValues)
{
    const SourcePosition open = lexer_.here();
    lexer_.expect('[', "to open the interface list");
    while (!lexer_.accept(']')) {
        if (lexer_.atEnd()) lexer_.fail(open, "The interface list of '" + type.getName() + "' is never closed.");
        const SourcePosition at = lexer_.here();
        const std::string_view keyword = lexer_.identifier("eventIn, eventOut, field, exposedField or ']'");
        if (!isInterfaceKeyword(keyword))
            lexer_.fail(at, "Expected eventIn, eventOut, field, exposedField or ']', found '" + std::string(keyword) + "'.");
        const VrmlNodeType::Access access = accessOf(keyword);
        const SourcePosition typeAt = lexer_.here();
        const std::string_view typeName = lexer_.identifier("a field type");
        const VrmlField::VrmlFieldType fieldType = VrmlField::typeFromName(typeName);
        if (fieldType == VrmlField::NO_FIELD) lexer_.fail(typeAt, "'" + std::string(typeName) + "' is not a VRML97 field type.");
        const std::string name(lexer_.identifier("the entry's name"));
        if (type.hasInterface(name) || type.findEntry(name)) {
            warn(at, "'" + type.getName() + "' declares '" + name + "' twice; the second declaration is ignored.");
            // The repeated field's value is still parsed and thrown away, to keep the lexer in
            // step.
            if (withValues && (access == VrmlNodeType::Access::Field || access == VrmlNodeType::Access::ExposedField))
                parseValue(fieldType, name, type.getName());
            continue;
        }
        switch (access) {
        case VrmlNodeType::Access::EventIn:
            type.addEventIn(name, fieldType);
            break;
        case VrmlNodeType::Access::EventOut:
            type.addEventOut(name, fieldType);
            break;
        case VrmlNodeType::Access::Field:
        case VrmlNodeType::Access::ExposedField: {
            std::unique_ptr<VrmlField> value = withValues ? parseValue(fieldType, name, type.getName()) : VrmlField::create(fieldType);
            if (access == VrmlNodeType::Access::Field) type.addField(name, fieldType, std::move(value));
            else type.addExposedField(name, fieldType, std::move(value));
            break;
        }
        }
    }
}

void VrmlParser::parseProto(SourcePosition at)
{
    const std::string name(lexer_.identifier("the PROTO's name"));
    auto type = std::make_shared<VrmlNodeType>(name, VrmlNodeProto::factory());
    // The PROTO counts as a nesting level for its whole declaration, like a node.
    enter(at);
    // Heights from default node values and body nodes stop at this level and are not passed on to
    // any enclosing node.
    childLevels_.push_back(0);   // what the declaration holds is not below the node it stands in
    parseInterface(*type, true);

    auto definition = std::make_shared<VrmlProtoDefinition>();
    auto bodyScope = std::make_shared<VrmlNamespace>();
    const SourcePosition open = lexer_.here();
    lexer_.expect('{', "to open the PROTO's body");

    // The body has names of its own; what is being defined outside does not reach into it.
    VrmlNamespace* outerNames = names_;
    // Names being defined, and names of skipped nodes, are swapped out so that they cannot reach
    // into the body; they are swapped back after it.
    std::vector<std::string> outerDefining;
    outerDefining.swap(defining_);
    std::set<std::string, std::less<>> outerSkipped;
    outerSkipped.swap(skippedNames_);
    names_ = bodyScope.get();
    typeScopes_.push_back(bodyScope.get());
    protos_.push_back({type.get(), definition.get()});
    definingProtos_.push_back(name);
    // The nodes and bytes made while the body is parsed become the cost charged to each later
    // instance in createNode.
    const std::size_t createdBefore = context_.nodesCreated;
    const std::size_t bytesBefore = context_.bytesMade;

    while (!lexer_.accept('}')) {
        if (lexer_.atEnd()) lexer_.fail(open, "The body of PROTO '" + name + "' is never closed.");
        std::vector<VrmlNodePtr> roots;
        parseStatement(&roots);
        for (auto& node : roots) definition->addBodyRoot(std::move(node));
    }

    // State is restored in reverse order of being pushed, so that names_ again points at the outer
    // scope.
    definingProtos_.pop_back();
    protos_.pop_back();
    typeScopes_.pop_back();
    names_ = outerNames;
    defining_.swap(outerDefining);
    skippedNames_.swap(outerSkipped);
    childLevels_.pop_back();
    leave();

    if (definition->bodyRoots().empty()) warn(at, "PROTO '" + name + "' has an empty body.");
    context_.instanceSize[type.get()] = context_.nodesCreated - createdBefore;
    context_.instanceBytes[type.get()] = context_.bytesMade - bytesBefore;
    definition->setScope(bodyScope);
    type->setProtoDefinition(definition);
    // Registered in the outer scope only now, after the body, which is why a self-instance inside
    // the body finds no type.
    names_->addNodeType(type);
}

void VrmlParser::parseExternProto(SourcePosition at)
{
    const std::string name(lexer_.identifier("the EXTERNPROTO's name"));
    auto type = std::make_shared<VrmlNodeType>(name, VrmlNodeProto::factory());
    parseInterface(*type, false);
    VrmlMFString urls;
    const SourcePosition urlAt = lexer_.here();
    try {
        // The address list is read as an MFString: one string or a bracketed list.
        parseFieldValue(lexer_, urls);
    } catch (const ParseError& e) {
        throw ParseError(e.fileName(), e.position(), withFieldContext(e.message(), "url", "EXTERNPROTO '" + name + "'"));
    }
    if (urls.size() == 0) lexer_.fail(urlAt, "EXTERNPROTO '" + name + "' names no address.");
    type->setExternUrls(urls.get());
    std::string problem;
    // A failed resolution only warns: the type is still registered with its declared interface, so
    // its instances parse.
    if (!resolveExternProto(*type, document_, context_, problem)) {
        warn(at, "EXTERNPROTO '" + name + "' could not be loaded (" + problem +
                     "); its instances keep the declared interface and show nothing.");
    }
    names_->addNodeType(type);
}

}  // namespace vrml::detail
