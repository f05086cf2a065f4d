// Simple-chain text: nodes numbered in file order, their fields by toChain, node values as numbers.
#include "SimpleChainWriter.h"

#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeScript.h"

#include <ostream>
#include <unordered_map>
#include <vector>

namespace vrml::detail {

namespace {

// Result of numbering. ids maps each reached node to its number, counted from 1, and order lists
// those nodes in numbering order, each with the id of the node it was first reached from. Direct
// children of the root carry parent 0, and the root itself gets no number.
struct Numbered {
    std::unordered_map<const VrmlNode*, int> ids;
    std::vector<std::pair<const VrmlNode*, int>> order;  // node, parent id
};

// Appends the non-null nodes held by an SFNode or MFNode value to out, in list order. Values of
// any other field type add nothing.
void collectChildren(const VrmlField& value, std::vector<const VrmlNode*>& out)
{
    if (value.fieldType() == VrmlField::SFNODE) {
        if (const auto& n = static_cast<const VrmlSFNode&>(value).get()) out.push_back(n.get());
    } else if (value.fieldType() == VrmlField::MFNODE) {
        for (const auto& n : static_cast<const VrmlMFNode&>(value).get())
            if (n) out.push_back(n.get());
    }
}

// The fields a node's lines show: its type's fields and exposedFields, then a Script's own fields.
template <typename Fn>
void forEachField(const VrmlNode& node, Fn&& fn)
{
    const auto& entries = node.nodeType().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.access != VrmlNodeType::Access::Field && e.access != VrmlNodeType::Access::ExposedField) continue;
        if (const VrmlField* v = node.valueAt(static_cast<int>(i))) fn(e.name, *v);
    }
    if (const VrmlNodeScript* script = node.toScript()) {
        for (const auto& e : script->scriptInterface())
            if (e.access == VrmlNodeType::Access::Field)
                if (const VrmlField* v = script->scriptValue(e.name)) fn(e.name, *v);
    }
}

Numbered number(const VrmlNode& root)
{
    Numbered n;
    // Depth first in file order; a node's number is given on its first visit.
    std::vector<std::pair<const VrmlNode*, int>> stack;
    std::vector<const VrmlNode*> top;
    forEachField(root, [&](const std::string&, const VrmlField& v) { collectChildren(v, top); });
    // Pushed in reverse so the first child is popped first. For root fields holding A then B, A
    // gets 1 and all of A's descendants are numbered before B.
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        // A node reached again, through sharing or a cycle, is skipped, so it appears once in
        // order and a cycle cannot loop forever.
        if (n.ids.count(node)) continue;
        // Ids follow the length of order, so order[k] always has id k + 1.
        const int id = static_cast<int>(n.order.size()) + 1;
        n.ids[node] = id;
        n.order.emplace_back(node, parent);
        std::vector<const VrmlNode*> children;
        forEachField(*node, [&](const std::string&, const VrmlField& v) { collectChildren(v, children); });
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, id);
    }
    return n;
}

}  // namespace

void writeSimpleChain(std::ostream& out, const VrmlNode& root)
{
    const Numbered numbered = number(root);
    out << "SIMPLECHAIN 1\n";
    for (const auto& [node, parent] : numbered.order) {
        const int id = numbered.ids.at(node);
        // An unnamed node is written with "-" in place of its name.
        out << "node " << id << ' ' << node->nodeType().getName() << ' ' << (node->name().empty() ? "-" : node->name())
            << ' ' << parent << '\n';
        forEachField(*node, [&](const std::string& name, const VrmlField& value) {
            out << "field " << id << ' ' << name << ' ' << value.fieldTypeName() << ' ';
            if (value.fieldType() == VrmlField::SFNODE) {
                const auto& child = static_cast<const VrmlSFNode&>(value).get();
                // Every child found here has an id, because number walked the same fields through
                // forEachField, so ids.at finds it.
                if (child) out << numbered.ids.at(child.get());
                else out << "NULL";
            } else if (value.fieldType() == VrmlField::MFNODE) {
                const auto& list = static_cast<const VrmlMFNode&>(value).get();
                std::size_t count = 0;
                // Null entries are neither counted nor listed, so the count matches the ids that
                // follow: [A, NULL, B] writes "2 idA idB".
                for (const auto& c : list) count += c != nullptr;
                out << count;
                for (const auto& c : list)
                    if (c) out << ' ' << numbered.ids.at(c.get());
            } else {
                value.toChain(out);
            }
            out << '\n';
        });
    }
    // Routes come after all node and field lines. Routes from the root are not written, because
    // the root is not in order.
    for (const auto& [node, parent] : numbered.order) {
        for (const auto& route : node->routes()) {
            VrmlNodePtr to = route.toNode.lock();
            if (!to) continue;
            auto target = numbered.ids.find(to.get());
            // A route whose target has expired, or was never numbered, is dropped.
            if (target == numbered.ids.end()) continue;
            out << "route " << numbered.ids.at(node) << ' ' << route.fromEventOut << ' ' << target->second << ' '
                << route.toEventIn << '\n';
        }
    }
}

}  // namespace vrml::detail
