// EXTERNPROTO resolution against local files and the standard's node-type urns.
#include "ExternProtoResolver.h"

#include "VrmlParser.h"
#include "vrml/Doc2.h"
#include "vrml/System.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeType.h"
#include "vrml/VrmlProtoDefinition.h"

#include <sys/stat.h>

namespace vrml::detail {

namespace {

// A url with this prefix names a standard node type by its suffix. For example,
// "urn:web3d:vrml97:node:Box" gives Box.
constexpr std::string_view kBuiltinUrn = "urn:web3d:vrml97:node:";

bool isFile(const std::string& name)
{
    struct stat info{};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Takes the defaults of the entries `source` shares with `type` (same name and field type).
// Returns the names of declared entries that source lacks or declares with another type.
std::string adoptInterface(VrmlNodeType& type, const VrmlNodeType& source)
{
    // Built as a quoted, comma-separated list, such as 'a', 'b'.
    std::string mismatches;
    for (const auto& entry : type.entries()) {
        const VrmlNodeType::Entry* found = source.findEntry(entry.name);
        // An entry that is missing from source, or declared there with another type, is listed and
        // keeps its own default.
        if (!found || found->type != entry.type) {
            mismatches += (mismatches.empty() ? "'" : ", '") + entry.name + "'";
            continue;
        }
        // Only fields and exposed fields take defaults. Event entries are skipped even when they
        // match.
        if ((entry.access == VrmlNodeType::Access::Field || entry.access == VrmlNodeType::Access::ExposedField) &&
            found->defaultValue)
            type.setDefaultValue(entry.name, found->defaultValue->clone());
    }
    return mismatches;
}

// An EXTERNPROTO that renames a standard node type: the body is one node of that type whose
// entries are IS'd to the declared entries of the same name.
bool resolveBuiltin(VrmlNodeType& type, const std::string& builtinName, std::string& problem)
{
    const VrmlNodeTypePtr* builtin = VrmlNodeTypeRegistry::builtins().find(builtinName);
    if (!builtin) {
        problem += "'" + builtinName + "' is not a standard node type; ";
        return false;
    }
    auto definition = std::make_shared<VrmlProtoDefinition>();
    // One instance of the standard type, made with no scene, forms the whole body.
    VrmlNodePtr body = (*builtin)->newNode(nullptr);
    definition->addBodyRoot(body);
    const std::string mismatches = adoptInterface(type, **builtin);
    // Each matching entry is IS-mapped to the body entry of the same name. Mismatched entries are
    // left unconnected.
    for (const auto& entry : type.entries())
        if ((*builtin)->findEntry(entry.name) && (*builtin)->findEntry(entry.name)->type == entry.type)
            definition->addIsMapping(body, entry.name, entry.name);
    if (!mismatches.empty())
        theSystem->warn("EXTERNPROTO '%s': %s has no entries %s of the declared types; they are not connected.",
                        type.getName().c_str(), builtinName.c_str(), mismatches.c_str());
    type.setProtoDefinition(std::move(definition));
    return true;
}

}  // namespace

bool resolveExternProto(VrmlNodeType& type, const Doc2& document, LoadContext& context, std::string& problem)
{
    // Urls are tried in order, and the first one that resolves ends the search. Each failure adds
    // a reason ending in "; ".
    for (const std::string& url : type.externUrls()) {
        if (url.compare(0, kBuiltinUrn.size(), kBuiltinUrn) == 0) {
            // A builtin urn that fails is not final, and the next url is tried.
            if (resolveBuiltin(type, url.substr(kBuiltinUrn.size()), problem)) return true;
            continue;
        }
        Doc2 target(url, &document);
        if (target.urlProtocol() != "file") {
            problem += describeUnreachable(url, target.urlProtocol()) + "; ";
            continue;
        }
        const std::string address = target.urlWithoutModifier();
        const std::string local = target.localName();
        // When the url has a modifier, it names the PROTO to take. Without one, the first PROTO in
        // the file is used.
        const std::string protoName = target.urlModifier();
        if (local.empty() || !isFile(local)) {
            problem += "'" + url + "' does not exist; ";
            continue;
        }
        // A file already on the chain of documents being read would recurse without end.
        if (context.isBeingRead(address)) {
            problem += "'" + url + "' refers back to a file being read; ";
            continue;
        }
        if (static_cast<int>(context.documents.size()) >= kMaxDocumentDepth) {
            problem += "'" + url + "' is nested more than " + std::to_string(kMaxDocumentDepth) + " files deep; ";
            continue;
        }
        ParsedDocument parsed;
        const bool inlines = context.loadInlines;
        // The caller's flag is restored on both the failure path and the success path below.
        context.loadInlines = false;  // only the PROTOs of that file are wanted
        try {
            parsed = loadDocument(Doc2(address), context);
        } catch (const std::exception& e) {
            context.loadInlines = inlines;
            theSystem->warn("%s", e.what());
            problem += "'" + url + "' could not be read; ";
            continue;
        }
        context.loadInlines = inlines;
        VrmlNodeTypePtr found;
        // The search takes the first match in protoTypes order.
        for (const auto& candidate : parsed.scope->protoTypes()) {
            if (protoName.empty() || candidate->getName() == protoName) {
                found = candidate;
                break;
            }
        }
        // A type found without a proto definition does not count as a match.
        if (!found || !found->protoDefinition()) {
            problem += "'" + url + "' has no " + (protoName.empty() ? std::string("PROTO") : "PROTO named '" + protoName + "'") + "; ";
            continue;
        }
        const std::string mismatches = adoptInterface(type, *found);
        if (!mismatches.empty())
            theSystem->warn("EXTERNPROTO '%s': PROTO '%s' in '%s' has no entries %s of the declared types; they are not connected.",
                            type.getName().c_str(), found->getName().c_str(), url.c_str(), mismatches.c_str());
        // The definition stays owned by the PROTO's type, which the alias keeps alive.
        type.setProtoDefinition(std::shared_ptr<VrmlProtoDefinition>(
            found, const_cast<VrmlProtoDefinition*>(found->protoDefinition())));
        // Copies any recorded instance size of the found PROTO to this alias, so both keys give
        // the same figure.
        auto size = context.instanceSize.find(found.get());
        if (size != context.instanceSize.end()) context.instanceSize[&type] = size->second;
        return true;
    }
    // Drops the trailing "; " so the reasons end without a separator.
    if (problem.size() >= 2) problem.resize(problem.size() - 2);
    return false;
}

}  // namespace vrml::detail
