// Structural comparison of two worlds with a one-to-one map between their nodes.
#include "SceneEquality.h"

#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeField.h"
#include "vrml/VrmlNodeGroup.h"
#include "vrml/VrmlNodeScript.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/VrmlProtoDefinition.h"
#include "vrml/VrmlScene.h"

#include <algorithm>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace vrml::detail {

namespace {

using Access = VrmlNodeType::Access;

// Walks two worlds in step and stops at the first difference, returning a sentence that says where
// it lies; an empty string means no difference was found. map_ and back_ pair each visited node of
// the first world with its counterpart in the second, in both directions. order_ keeps the first
// world's nodes in visit order, so the ROUTE pass after the node walk can check each node's routes
// against the pairing.
class Comparer {
public:
    std::string worlds(const VrmlNamespace* a, const std::vector<VrmlNodePtr>& ra, const VrmlNamespace* b,
                       const std::vector<VrmlNodePtr>& rb, const std::string& where)
    {
        // PROTOs come first, then the node trees; ROUTEs come last because routes() relies on the
        // node pairs the tree walk recorded.
        if (std::string d = protos(a, b, where); !d.empty()) return d;
        if (std::string d = nodeLists(ra, rb, where + "top level"); !d.empty()) return d;
        return routes();
    }

private:
    std::string protos(const VrmlNamespace* a, const VrmlNamespace* b, const std::string& where)
    {
        // A missing namespace counts as one with no PROTOs.
        static const std::vector<VrmlNodeTypePtr> none;
        const auto& pa = a ? a->protoTypes() : none;
        const auto& pb = b ? b->protoTypes() : none;
        if (pa.size() != pb.size())
            return where + "the number of PROTO declarations differs (" + std::to_string(pa.size()) + " and " +
                   std::to_string(pb.size()) + ")";
        // PROTOs are matched by position, so the same declarations in a different order count as a
        // difference.
        for (std::size_t i = 0; i < pa.size(); ++i)
            if (std::string d = proto(*pa[i], *pb[i], where); !d.empty()) return d;
        return {};
    }

    std::string proto(const VrmlNodeType& a, const VrmlNodeType& b, const std::string& where)
    {
        const std::string here = where + "PROTO '" + a.getName() + "': ";
        if (a.getName() != b.getName()) return here + "the other is named '" + b.getName() + "'";
        if (a.isExternProto() != b.isExternProto()) return here + "one is an EXTERNPROTO, the other not";
        if (a.externUrls() != b.externUrls()) return here + "the EXTERNPROTO addresses differ";
        const auto& ea = a.entries();
        const auto& eb = b.entries();
        if (ea.size() != eb.size()) return here + "the interfaces have different lengths";
        for (std::size_t i = 0; i < ea.size(); ++i) {
            if (ea[i].name != eb[i].name || ea[i].access != eb[i].access || ea[i].type != eb[i].type)
                return here + "interface entry '" + ea[i].name + "' differs";
            // For an EXTERNPROTO only the interface signatures are compared, not defaults or
            // bodies.
            if (a.isExternProto()) continue;  // the defaults come from wherever the definition was found
            if (!ea[i].defaultValue != !eb[i].defaultValue) return here + "default of '" + ea[i].name + "' differs";
            if (ea[i].defaultValue) {
                // Defaults are compared with a fresh Comparer, so nodes inside them are not paired
                // with the world's own nodes.
                Comparer inner;
                if (std::string d = inner.values(*ea[i].defaultValue, *eb[i].defaultValue, here + "default of '" + ea[i].name + "'");
                    !d.empty())
                    return d;
            }
        }
        if (a.isExternProto()) return {};
        const VrmlProtoDefinition* da = a.protoDefinition();
        const VrmlProtoDefinition* db = b.protoDefinition();
        if (!da || !db) return da == db ? std::string() : here + "only one has a body";
        // The body gets its own Comparer and scope. Its node pairs are kept, since the IS keys
        // below need them.
        Comparer body;
        if (std::string d = body.worlds(da->scope(), da->bodyRoots(), db->scope(), db->bodyRoots(), here); !d.empty())
            return d;
        // IS connections, by the body nodes they connect.
        auto key = [&](const VrmlProtoDefinition::IsMapping& m, bool first) {
            const VrmlNode* n = m.bodyNode.get();
            if (first) {
                auto it = body.map_.find(n);
                // A first-body node is replaced by its paired second-body node, making both key
                // lists refer to second-body nodes. A mapping on (A1, "translation", "pos")
                // becomes (B1, "translation", "pos"); an unpaired node becomes null.
                n = it == body.map_.end() ? nullptr : it->second;
            }
            return std::make_tuple(n, m.bodyFieldOrEvent, m.protoInterfaceName);
        };
        std::vector<std::tuple<const VrmlNode*, std::string, std::string>> ia, ib;
        for (const auto& m : da->isMappings()) ia.push_back(key(m, true));
        for (const auto& m : db->isMappings()) ib.push_back(key(m, false));
        // Sorting makes the IS comparison ignore the order in which connections were declared.
        std::sort(ia.begin(), ia.end());
        std::sort(ib.begin(), ib.end());
        if (ia != ib) return here + "the IS connections differ";
        return {};
    }

    std::string nodeLists(const std::vector<VrmlNodePtr>& a, const std::vector<VrmlNodePtr>& b, const std::string& where)
    {
        std::vector<const VrmlNode*> la, lb;
        // Null entries are skipped before counting, so [X, NULL] and [X] compare as equal lists.
        for (const auto& n : a)
            if (n) la.push_back(n.get());
        for (const auto& n : b)
            if (n) lb.push_back(n.get());
        if (la.size() != lb.size())
            return where + ": " + std::to_string(la.size()) + " nodes against " + std::to_string(lb.size());
        for (std::size_t i = 0; i < la.size(); ++i)
            if (std::string d = node(*la[i], *lb[i], where + "[" + std::to_string(i) + "]"); !d.empty()) return d;
        return {};
    }

    std::string node(const VrmlNode& a, const VrmlNode& b, const std::string& where)
    {
        auto known = map_.find(&a);
        auto knownBack = back_.find(&b);
        // A node seen before must pair with exactly this counterpart; a node paired on only one
        // side also means the USE sharing differs.
        if (known != map_.end() || knownBack != back_.end()) {
            if (known == map_.end() || known->second != &b) return where + ": the USE sharing differs";
            return {};
        }
        const std::string here = where + " " + a.nodeType().getName() + (a.name().empty() ? "" : " '" + a.name() + "'");
        if (a.nodeType().getName() != b.nodeType().getName())
            return here + ": the other node is a " + b.nodeType().getName();
        // Names must match, except that an unnamed first node may pair with a second node whose
        // name starts with an underscore.
        if (a.name() != b.name() && !(a.name().empty() && !b.name().empty() && b.name()[0] == '_'))
            return here + ": the other node is named '" + b.name() + "'";
        // The pair is recorded before the fields are walked, so a later USE of either node, even
        // one inside its own fields, is matched against this pairing.
        map_[&a] = &b;
        back_[&b] = &a;
        order_.push_back(&a);
        const auto& entries = a.nodeType().entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            // Only field and exposedField values are compared, by entry index; eventIns and
            // eventOuts hold no value.
            if (e.access != Access::Field && e.access != Access::ExposedField) continue;
            const VrmlField* va = a.valueAt(static_cast<int>(i));
            const VrmlField* vb = b.valueAt(static_cast<int>(i));
            if (!va || !vb) {
                if (va != vb) return here + ": field '" + e.name + "' is missing in one";
                continue;
            }
            if (std::string d = values(*va, *vb, here + " field '" + e.name + "'"); !d.empty()) return d;
        }
        const VrmlNodeScript* sa = a.toScript();
        const VrmlNodeScript* sb = b.toScript();
        if (sa && sb) {
            const auto& da = sa->scriptInterface();
            const auto& db = sb->scriptInterface();
            if (da.size() != db.size()) return here + ": the Script declarations differ in number";
            for (std::size_t i = 0; i < da.size(); ++i) {
                if (da[i].name != db[i].name || da[i].access != db[i].access || da[i].type != db[i].type)
                    return here + ": Script declaration '" + da[i].name + "' differs";
                // Script declarations must agree in name, access and type, in order, but only
                // plain fields have values to compare.
                if (da[i].access != Access::Field) continue;
                const VrmlField* va = sa->scriptValue(da[i].name);
                const VrmlField* vb = sb->scriptValue(db[i].name);
                if (!va || !vb) {
                    if (va != vb) return here + ": Script field '" + da[i].name + "' has a value in one only";
                    continue;
                }
                if (std::string d = values(*va, *vb, here + " Script field '" + da[i].name + "'"); !d.empty()) return d;
            }
        }
        return {};
    }

    std::string values(const VrmlField& a, const VrmlField& b, const std::string& where)
    {
        if (a.fieldType() != b.fieldType()) return where + ": the types differ";
        if (a.fieldType() == VrmlField::SFNODE) {
            const auto& na = static_cast<const VrmlSFNode&>(a).get();
            const auto& nb = static_cast<const VrmlSFNode&>(b).get();
            // Two NULLs are equal; a node in one and NULL in the other is a difference.
            if (!na || !nb) return na == nb ? std::string() : where + ": NULL in one only";
            return node(*na, *nb, where);
        }
        if (a.fieldType() == VrmlField::MFNODE)
            return nodeLists(static_cast<const VrmlMFNode&>(a).get(), static_cast<const VrmlMFNode&>(b).get(), where);
        // Other field types are compared by their own equals. The message shows at most 80 printed
        // characters of each value.
        if (!a.equals(b)) {
            std::ostringstream text;
            text << where << ": ";
            std::ostringstream va, vb;
            a.print(va);
            b.print(vb);
            text << va.str().substr(0, 80) << " against " << vb.str().substr(0, 80);
            return text.str();
        }
        return {};
    }

    std::string routes()
    {
        // For each paired node, only ROUTEs whose target lies in the compared trees count. The
        // first world's targets are translated through map_, so both lists hold second-world nodes
        // and can be compared after sorting.
        for (const VrmlNode* a : order_) {
            // at() does not fail here, because each node in order_ was recorded in map_ when it
            // was appended.
            const VrmlNode* b = map_.at(a);
            std::vector<std::tuple<std::string, const VrmlNode*, std::string>> ra, rb;
            for (const auto& r : a->routes()) {
                VrmlNodePtr to = r.toNode.lock();
                auto it = to ? map_.find(to.get()) : map_.end();
                if (it != map_.end()) ra.emplace_back(r.fromEventOut, it->second, r.toEventIn);
            }
            for (const auto& r : b->routes()) {
                VrmlNodePtr to = r.toNode.lock();
                if (to && back_.count(to.get())) rb.emplace_back(r.fromEventOut, to.get(), r.toEventIn);
            }
            std::sort(ra.begin(), ra.end());
            std::sort(rb.begin(), rb.end());
            if (ra != rb)
                return "the ROUTEs leaving " + a->nodeType().getName() + (a->name().empty() ? "" : " '" + a->name() + "'") +
                       " differ (" + std::to_string(ra.size()) + " and " + std::to_string(rb.size()) + ")";
        }
        return {};
    }

    std::unordered_map<const VrmlNode*, const VrmlNode*> map_, back_;
    std::vector<const VrmlNode*> order_;
};

}  // namespace

std::string compareWorlds(const VrmlNamespace* scopeA, const std::vector<VrmlNodePtr>& rootsA,
                          const VrmlNamespace* scopeB, const std::vector<VrmlNodePtr>& rootsB)
{
    // A new Comparer per call starts with no node pairs and an empty location prefix.
    return Comparer().worlds(scopeA, rootsA, scopeB, rootsB, "");
}

std::string compareScenes(VrmlScene& a, VrmlScene& b)
{
    // Each scene's root children are the top-level nodes compared.
    return compareWorlds(a.scope(), a.getRoot()->children().get(), b.scope(), b.getRoot()->children().get());
}

}  // namespace vrml::detail
