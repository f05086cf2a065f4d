// VrmlWriter: VRML97 text of a scene, two passes per DEF/USE scope: first decide which nodes need
// a DEF name (and that every USE and ROUTE names the node it means), then write.
#include "VrmlWriter.h"

#include "../detail/NodePrinter.h"
#include "../parser/Lexer.h"
#include "vrml/NodeDepth.h"
#include "vrml/VrmlMField.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/VrmlProtoDefinition.h"

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

namespace vrml::detail {

namespace {

using Access = VrmlNodeType::Access;

// Points into the node type's entry name and the node's own value, so it is only usable while both
// the node and its type live.
struct FieldToWrite {
    const std::string* name;
    const VrmlField* value;
};

bool isNodeType(int type)
{
    return type == VrmlField::SFNODE || type == VrmlField::MFNODE;
}

// IS connections of one body node: (body entry, interface entry).
using IsList = std::vector<std::pair<std::string, std::string>>;

// Linear search for name among the body entries. A null list means the node has no IS connections.
bool isConnected(const IsList* is, const std::string& name)
{
    if (!is) return false;
    for (const auto& [body, iface] : *is)
        if (body == name) return true;
    return false;
}

// The field values of node that its text shows: entries whose value differs from the type's
// default and that are not IS-connected, in the type's order.
std::vector<FieldToWrite> fieldsToWrite(const VrmlNode& node, const IsList* is)
{
    std::vector<FieldToWrite> out;
    const auto& entries = node.nodeType().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.access != Access::Field && e.access != Access::ExposedField) continue;
        if (isConnected(is, e.name)) continue;
        const VrmlField* value = node.valueAt(static_cast<int>(i));
        if (!value) continue;
        // A value equal to the type's default is omitted, since reading the text back leaves that
        // default in place.
        if (e.defaultValue && value->equals(*e.defaultValue)) continue;
        // With no default to compare against, a node field whose value reports no children is left
        // out.
        if (!e.defaultValue && isNodeType(e.type) && !value->hasChildren()) continue;
        out.push_back({&e.name, value});
    }
    return out;
}

// Calls fn on each non-null node of an SFNode or MFNode value, in list order.
template <typename Fn>
void forEachNodeIn(const VrmlField& value, Fn&& fn)
{
    if (value.fieldType() == VrmlField::SFNODE) {
        if (const auto& n = static_cast<const VrmlSFNode&>(value).get()) fn(*n);
    } else if (value.fieldType() == VrmlField::MFNODE) {
        for (const auto& n : static_cast<const VrmlMFNode&>(value).get())
            if (n) fn(*n);
    }
}

// Every node value the text of node contains, in writing order.
template <typename Fn>
void forEachWrittenChild(const VrmlNode& node, const IsList* is, Fn&& fn)
{
    // The Script part takes only non-IS-connected fields, the same ones writeNodeFields writes
    // with values. prepareScope therefore visits nodes in exactly the order writeNode writes them,
    // and DEF and USE land where expected.
    for (const FieldToWrite& f : fieldsToWrite(node, is)) forEachNodeIn(*f.value, fn);
    if (const VrmlNodeScript* script = node.toScript()) {
        for (const auto& e : script->scriptInterface()) {
            if (e.access != Access::Field || isConnected(is, e.name)) continue;
            if (const VrmlField* v = script->scriptValue(e.name)) forEachNodeIn(*v, fn);
        }
    }
}

// Whether text can stand after DEF and read back as that name.
bool isVrmlName(const std::string& text)
{
    static const std::set<std::string> keywords = {"DEF", "USE", "PROTO", "EXTERNPROTO", "ROUTE", "TO", "IS", "NULL",
                                                   "TRUE", "FALSE", "eventIn", "eventOut", "field", "exposedField"};
    // Rejects empty text, a bad first character and the reserved words before checking the rest.
    if (text.empty() || !isIdFirstChar(static_cast<unsigned char>(text[0])) || keywords.count(text)) return false;
    for (char c : text)
        if (!isIdRestChar(static_cast<unsigned char>(c))) return false;
    // findInvalidUtf8 returning null is taken to mean the whole text is valid UTF-8.
    return findInvalidUtf8(text.data(), text.data() + text.size()) == nullptr;
}

// A name made of text that can be written (characters that cannot are replaced by '_').
std::string writableName(const std::string& text)
{
    std::string out;
    // Each character that cannot continue an id becomes '_', so "my box" gives "my_box", and "1a"
    // then gets a leading '_', giving "_1a".
    for (char c : text) out += isIdRestChar(static_cast<unsigned char>(c)) ? c : '_';
    if (out.empty() || !isIdFirstChar(static_cast<unsigned char>(out[0]))) out.insert(0, "_");
    // If the result is still not valid UTF-8, the bare name "_" is used instead.
    if (findInvalidUtf8(out.data(), out.data() + out.size())) out = "_";
    return out;
}

}  // namespace

// Counts one nesting level for as long as it lives; the constructor throws past kMaxNodeDepth.
class VrmlWriter::Level {
public:
    explicit Level(VrmlWriter& writer) : writer_(writer)
    {
        // The count is undone before throwing, because a constructor that throws never runs its
        // destructor and depth_ would otherwise stay too high.
        if (++writer_.depth_ > kMaxNodeDepth) {
            --writer_.depth_;
            throw std::runtime_error("The scene has nodes nested more than " + std::to_string(kMaxNodeDepth) +
                                     " levels deep; it cannot be written as a world that reads back.");
        }
    }
    ~Level() { --writer_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    VrmlWriter& writer_;
};

VrmlWriter::VrmlWriter(std::ostream& out) : out_(out) {}

// The IS list of node in this scope, or null when it has none.
const std::vector<std::pair<std::string, std::string>>* VrmlWriter::isListOf(const Scope& scope, const VrmlNode& node)
{
    auto it = scope.is.find(&node);
    return it == scope.is.end() ? nullptr : &it->second;
}

void VrmlWriter::writeIndent(int indent)
{
    // Each level is two spaces.
    for (int i = 0; i < indent; ++i) out_.write("  ", 2);
}

void VrmlWriter::prepareScope(Scope& scope, const std::vector<const VrmlNode*>& roots)
{
    // Groups the PROTO's IS mappings by body node so isListOf can find them per node.
    if (scope.proto)
        for (const auto& m : scope.proto->isMappings())
            scope.is[m.bodyNode.get()].emplace_back(m.bodyFieldOrEvent, m.protoInterfaceName);
    // uses counts how often each node is reached. events records, in writing order, a DEF for each
    // first reach and a USE-like event for each later one, and the shadowing check below replays
    // them.
    std::unordered_map<const VrmlNode*, int> uses;
    struct Event {
        const VrmlNode* node;
        bool def;
    };
    std::vector<Event> events;
    // Depth-first in writing order, with an explicit stack of (node, first visit?) entries.
    std::vector<const VrmlNode*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const VrmlNode* node = stack.back();
        stack.pop_back();
        // Post-increment: the first reach sees 0 and becomes a DEF, and every later reach records
        // a USE. A node reached twice ends with uses 2.
        if (uses[node]++ > 0) {
            events.push_back({node, false});
            continue;
        }
        events.push_back({node, true});
        scope.order.push_back(node);
        std::vector<const VrmlNode*> children;
        forEachWrittenChild(*node, isListOf(scope, *node), [&](const VrmlNode& c) { children.push_back(&c); });
        // Children are pushed reversed so the first written child is popped next.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // ROUTEs at the end name both of their nodes.
    std::unordered_set<const VrmlNode*> routeEnds;
    for (const VrmlNode* node : scope.order) {
        for (const auto& route : node->routes()) {
            VrmlNodePtr to = route.toNode.lock();
            // A route counts only if its target was reached in this scope.
            if (!to || !uses.count(to.get())) continue;
            routeEnds.insert(node);
            routeEnds.insert(to.get());
            // ROUTE lines follow all nodes, so their events come last and must resolve to the
            // final binding of each name.
            events.push_back({node, false});
            events.push_back({to.get(), false});
        }
    }
    // Every existing name in the scope is reserved first, so invented names never collide with
    // them.
    std::set<std::string> taken;
    for (const VrmlNode* node : scope.order)
        if (!node->name().empty()) taken.insert(node->name());
    int counter = 0;
    auto fresh = [&](const VrmlNode& node) {
        // The counter is shared across the scope. An unnamed Transform then an unnamed Shape
        // become "_Transform1" and "_Shape2", and a node named "my box" becomes "my_box_3" if
        // next.
        std::string base = node.name().empty() ? "_" + node.nodeType().getName() : writableName(node.name()) + "_";
        std::string name;
        do {
            name = base + std::to_string(++counter);
        } while (taken.count(name));
        taken.insert(name);
        return name;
    };
    for (const VrmlNode* node : scope.order) {
        // Names given by programs may not be VRML names; those are written as the nearest one.
        if (!node->name().empty()) scope.names[node] = isVrmlName(node->name()) ? node->name() : fresh(*node);
        else if (uses[node] > 1 || routeEnds.count(node)) scope.names[node] = fresh(*node);
    }
    // Every USE and ROUTE must find its node under the name most recently DEF'd; a node shadowed
    // by a later DEF of the same name gets a name of its own.
    for (std::size_t round = 0; round <= scope.order.size(); ++round) {
        std::unordered_map<std::string, const VrmlNode*> bound;
        bool conflict = false;
        for (const Event& ev : events) {
            auto name = scope.names.find(ev.node);
            if (name == scope.names.end()) continue;
            if (ev.def) {
                bound[name->second] = ev.node;
            } else if (bound[name->second] != ev.node) {
                name->second = fresh(*ev.node);
                conflict = true;
                break;
            }
        }
        if (!conflict) break;
    }
}

void VrmlWriter::writeDocument(const VrmlNamespace* scope, const std::vector<VrmlNodePtr>& roots)
{
    // The header line, then a blank line.
    out_ << "#VRML V2.0 utf8\n\n";
    std::vector<const VrmlNode*> plain;
    // Null roots are skipped.
    for (const auto& r : roots)
        if (r) plain.push_back(r.get());
    writeScopeBody(scope, plain, nullptr, 0);
}

void VrmlWriter::writeStandaloneNode(const VrmlNode& node, int indent)
{
    // A scope of its own holds no PROTO declarations, and no ROUTE lines are written for it.
    Scope scope;
    prepareScope(scope, {&node});
    scopes_.push_back(&scope);
    writeNode(node, indent);
    scopes_.pop_back();
}

void VrmlWriter::writeScopeBody(const VrmlNamespace* types, const std::vector<const VrmlNode*>& roots,
                                const VrmlProtoDefinition* proto, int indent)
{
    // Default node values of the PROTOs declared here belong to this scope and come first, so
    // a USE in them (or of them) reads back to the same node.
    std::vector<const VrmlNode*> all;
    // Default node values of non-external PROTOs come before the roots, matching
    // writeProtoDeclaration, which writes them through writeNode in this same scope before the
    // roots are written.
    if (types) {
        for (const auto& type : types->protoTypes()) {
            if (type->isExternProto()) continue;
            for (const auto& e : type->entries())
                if (e.defaultValue) forEachNodeIn(*e.defaultValue, [&](const VrmlNode& n) { all.push_back(&n); });
        }
    }
    all.insert(all.end(), roots.begin(), roots.end());
    Scope scope;
    scope.proto = proto;
    prepareScope(scope, all);
    // The scope is a local, so its pointer in scopes_ is valid only until the pop at the end of
    // this call.
    scopes_.push_back(&scope);
    if (types) {
        for (const auto& type : types->protoTypes()) writeProtoDeclaration(*type, indent);
    }
    for (const VrmlNode* node : roots) {
        writeIndent(indent);
        writeNode(*node, indent);
        out_ << '\n';
    }
    writeRoutes(scope, indent);
    scopes_.pop_back();
}

void VrmlWriter::writeRoutes(const Scope& scope, int indent)
{
    bool first = true;
    for (const VrmlNode* node : scope.order) {
        for (const auto& route : node->routes()) {
            VrmlNodePtr to = route.toNode.lock();
            if (!to) continue;
            auto fromName = scope.names.find(node);
            auto toName = scope.names.find(to.get());
            // A route is written only when both ends have names and the target was actually
            // written in this scope.
            if (fromName == scope.names.end() || toName == scope.names.end() || !scope.written.count(to.get())) continue;
            if (first) out_ << '\n';
            first = false;
            writeIndent(indent);
            out_ << "ROUTE " << fromName->second << '.' << route.fromEventOut << " TO " << toName->second << '.'
                 << route.toEventIn << '\n';
        }
    }
}

void VrmlWriter::writeProtoDeclaration(const VrmlNodeType& type, int indent)
{
    const bool external = type.isExternProto();
    // The level is held for the whole declaration, so default values and the body each count one
    // level deeper.
    const Level level(*this);   // a PROTO's default values and body are one level in, as the reader counts
    writeIndent(indent);
    out_ << (external ? "EXTERNPROTO " : "PROTO ") << type.getName() << " [\n";
    for (const auto& e : type.entries()) {
        writeIndent(indent + 1);
        out_ << VrmlNodeType::accessName(e.access) << ' ' << VrmlField::getTypeName(e.type) << ' ' << e.name;
        if (!external && (e.access == Access::Field || e.access == Access::ExposedField)) {
            out_ << ' ';
            if (e.defaultValue) {
                writeFieldValue(*e.defaultValue, indent + 1);
            } else {
                // An entry without a default is written with the empty value of its type, so the
                // declaration still has a value.
                std::unique_ptr<VrmlField> empty = VrmlField::create(e.type);
                writeFieldValue(*empty, indent + 1);
            }
        }
        out_ << '\n';
    }
    writeIndent(indent);
    if (external) {
        out_ << "] ";
        // An EXTERNPROTO has no defaults and no body, only its URL list after the closing bracket.
        VrmlMFString(type.externUrls()).print(out_);
        out_ << "\n\n";
        return;
    }
    out_ << "]\n";
    writeIndent(indent);
    out_ << "{\n";
    if (const VrmlProtoDefinition* def = type.protoDefinition()) {
        std::vector<const VrmlNode*> roots;
        for (const auto& r : def->bodyRoots())
            if (r) roots.push_back(r.get());
        // The body is its own scope: its PROTOs are declared inside it, and IS connections come
        // from def's mappings.
        writeScopeBody(def->scope(), roots, def, indent + 1);
    }
    writeIndent(indent);
    out_ << "}\n\n";
}

void VrmlWriter::writeFieldValue(const VrmlField& value, int indent)
{
    if (value.fieldType() == VrmlField::SFNODE) {
        const auto& node = static_cast<const VrmlSFNode&>(value).get();
        // A null SFNode is written as NULL.
        if (!node) out_ << "NULL";
        else writeNode(*node, indent);
        return;
    }
    if (value.fieldType() == VrmlField::MFNODE) {
        const auto& nodes = static_cast<const VrmlMFNode&>(value).get();
        // An empty MFNode is written as "[ ]". Null entries of a non-empty list are skipped.
        if (nodes.empty()) {
            out_ << "[ ]";
            return;
        }
        out_ << "[\n";
        for (const auto& n : nodes) {
            if (!n) continue;
            writeIndent(indent + 1);
            writeNode(*n, indent + 1);
            out_ << '\n';
        }
        writeIndent(indent);
        out_ << ']';
        return;
    }
    // Every other field type prints itself.
    value.print(out_);
}

void VrmlWriter::writeNode(const VrmlNode& node, int indent)
{
    // The innermost scope is used, so a scope must already be pushed; writeScopeBody and
    // writeStandaloneNode do that.
    Scope& scope = *scopes_.back();
    auto name = scope.names.find(&node);
    if (scope.written.count(&node)) {
        // Shared nodes always have a name (prepareScope gave one).
        out_ << "USE " << (name != scope.names.end() ? name->second : node.name());
        return;
    }
    // A level is counted only for nodes written out in full, not for USE.
    const Level level(*this);
    // Marked before its fields are written, so a cycle back to this node writes USE instead of
    // recursing.
    scope.written.insert(&node);
    if (name != scope.names.end()) out_ << "DEF " << name->second << ' ';
    out_ << node.nodeType().getName() << " {";
    // With no fields the node is written as "Type { }". Otherwise each field goes on its own line
    // and the closing brace sits at indent.
    if (writeNodeFields(node, indent + 1)) {
        writeIndent(indent);
        out_ << '}';
    } else {
        out_ << " }";
    }
}

bool VrmlWriter::writeNodeFields(const VrmlNode& node, int indent)
{
    bool any = false;
    Scope& scope = *scopes_.back();
    const IsList* is = isListOf(scope, node);
    for (const FieldToWrite& f : fieldsToWrite(node, is)) {
        any = true;
        out_ << '\n';
        writeIndent(indent);
        out_ << *f.name << ' ';
        writeFieldValue(*f.value, indent);
    }
    const VrmlNodeScript* script = node.toScript();
    // IS connections written inside a Script declaration (by their index in *is); any other
    // connection of the same entry follows as a line of its own.
    std::vector<bool> written(is ? is->size() : 0, false);
    if (script) {
        // Every Script interface entry is declared, including eventIn and eventOut entries.
        for (const auto& e : script->scriptInterface()) {
            any = true;
            out_ << '\n';
            writeIndent(indent);
            out_ << VrmlNodeType::accessName(e.access) << ' ' << VrmlField::getTypeName(e.type) << ' ' << e.name;
            bool connected = false;
            if (is) {
                for (std::size_t k = 0; k < is->size(); ++k) {
                    // Only the first IS connection of an entry is written inline. Any later one
                    // stays unmarked and is written as its own line below.
                    if ((*is)[k].first == e.name) {
                        out_ << " IS " << (*is)[k].second;
                        written[k] = connected = true;
                        break;
                    }
                }
            }
            // Connected entries, and entries other than fields, take no value.
            if (connected || e.access != Access::Field) continue;
            out_ << ' ';
            if (const VrmlField* v = script->scriptValue(e.name)) {
                writeFieldValue(*v, indent);
            } else {
                std::unique_ptr<VrmlField> empty = VrmlField::create(e.type);
                writeFieldValue(*empty, indent);
            }
        }
    }
    // Connections not written inline, which is all of them for a non-Script node, are written as
    // "entry IS interface".
    if (is) {
        for (std::size_t k = 0; k < is->size(); ++k) {
            if (written[k]) continue;
            any = true;
            out_ << '\n';
            writeIndent(indent);
            out_ << (*is)[k].first << " IS " << (*is)[k].second;
        }
    }
    // Ends the last field line so the closing brace can start on its own line.
    if (any) out_ << '\n';
    return any;
}

void printNode(std::ostream& os, const VrmlNode& node, int indent)
{
    // A temporary writer around os that writes node as a standalone scope.
    VrmlWriter(os).writeStandaloneNode(node, indent);
}

}  // namespace vrml::detail
