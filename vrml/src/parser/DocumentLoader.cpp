// Documents: reading a file, parsing it in a namespace of its own, loading the Inline nodes in it.
#include "DocumentReader.h"
#include "VrmlParser.h"
#include "vrml/System.h"
#include "vrml/VrmlNamespace.h"
#include "vrml/VrmlNode.h"
#include "vrml/VrmlNodeInline.h"
#include "vrml/VrmlNodeProto.h"

#include <stdexcept>
#include <sys/stat.h>
#include <unordered_set>

namespace vrml::detail {

namespace {

// Keeps the chain of documents being read in step with the call stack.
class DocumentScope {
public:
    // Pushes the address on entry and pops it on exit. context.documents therefore matches the
    // chain of documents on the call stack, even when parsing throws. Copying is deleted because a
    // copy would pop a second time.
    DocumentScope(LoadContext& context, std::string address) : context_(context)
    {
        context_.documents.push_back(std::move(address));
    }
    ~DocumentScope() { context_.documents.pop_back(); }
    DocumentScope(const DocumentScope&) = delete;
    DocumentScope& operator=(const DocumentScope&) = delete;

private:
    LoadContext& context_;
};

// True only for an existing regular file. Directories, missing paths and stat failures all give
// false.
bool isFile(const std::string& name)
{
    struct stat info{};
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Every node reachable from roots once: field values, PROTO instance bodies, loaded inlines.
template <typename Visit>
void visitTree(const std::vector<VrmlNodePtr>& roots, Visit&& visit)
{
    // seen keeps shared nodes and cycles from being visited twice. The roots are pushed in reverse
    // so that the first root is popped first, which gives depth-first order from left to right.
    std::unordered_set<const VrmlNode*> seen;
    std::vector<VrmlNodePtr> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        VrmlNodePtr node = std::move(stack.back());
        stack.pop_back();
        if (!node || !seen.insert(node.get()).second) continue;
        visit(*node);
        std::vector<VrmlNodePtr> children;
        node->forEachChild([&](const VrmlNodePtr& child) { children.push_back(child); });
        if (VrmlNodeProto* proto = node->toProto())
            for (const auto& body : proto->bodyRoots()) children.push_back(body);
        // Children are pushed reversed for the same reason: the first child is popped next.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// Counts matches that do not overlap, because each search resumes after the previous match. For
// example, "DEFDEF" gives 2.
std::size_t countOccurrences(std::string_view text, std::string_view word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

}  // namespace

ParsedDocument parseDocumentText(std::string_view text, const Doc2& document, LoadContext& context)
{
    // The scope lasts through parsing and inline loading, so nested loads see this document as
    // being read.
    DocumentScope scope(context, document.urlWithoutModifier());
    context.bytesRead += text.size();
    ParsedDocument parsed;
    parsed.scope = std::make_unique<VrmlNamespace>();
    parsed.scope->reserveNames(countOccurrences(text, "DEF"));   // an upper bound: comments and strings count too
    VrmlParser parser(text, document, context);
    // Comparing inlinesMade before and after the parse skips the tree walk when the parse made no
    // Inline nodes.
    const std::size_t inlinesBefore = context.inlinesMade;
    parsed.roots = parser.parseDocument(*parsed.scope);
    if (context.loadInlines && context.inlinesMade > inlinesBefore) loadInlines(parsed.roots, document, context);
    return parsed;
}

ParsedDocument loadDocument(const Doc2& document, LoadContext& context)
{
    const std::string local = document.localName();
    if (local.empty()) throw std::runtime_error("'" + document.url() + "' is not a local file.");
    std::string text, error;
    // A budget of 0 means no budget, and reads are still capped at kMaxDocumentBytes. Otherwise
    // room is what remains: a 100 MB budget with 60 MB used leaves 40 MB. Once usage reaches the
    // budget, room is 0 and any non-empty file fails.
    const std::size_t room = context.memoryBudget == 0 ? kMaxDocumentBytes
                             : context.memoryBudget > context.memoryUsed() ? context.memoryBudget - context.memoryUsed() : 0;
    if (!readDocument(local, text, error, room)) throw std::runtime_error(error);
    return parseDocumentText(text, document, context);
}

void loadInlines(const std::vector<VrmlNodePtr>& roots, const Doc2& relativeTo, LoadContext& context)
{
    // Inlines are collected first and loaded after the walk, so the walk never meets children
    // attached while it runs. Inlines that are already loaded are skipped.
    std::vector<VrmlNodeInline*> inlines;
    visitTree(roots, [&](VrmlNode& node) {
        if (VrmlNodeInline* in = node.toInline(); in && !in->isLoaded()) inlines.push_back(in);
    });
    for (VrmlNodeInline* in : inlines) {
        std::string problems;
        bool loaded = false;
        // Urls are tried in order, and the first one that loads ends the search. Each url that
        // fails adds a reason ending in "; ".
        for (const std::string& url : in->url().get()) {
            Doc2 target(url, &relativeTo);
            const std::string address = target.urlWithoutModifier();
            if (target.urlProtocol() != "file") {
                problems += describeUnreachable(url, target.urlProtocol()) + "; ";
                continue;
            }
            const std::string local = target.localName();
            if (local.empty() || !isFile(local)) {
                problems += "'" + url + "' does not exist; ";
                continue;
            }
            // Loading a document that is already on the chain would recurse without end.
            if (context.isBeingRead(address)) {
                problems += "'" + url + "' would inline itself; ";
                continue;
            }
            if (static_cast<int>(context.documents.size()) >= kMaxDocumentDepth) {
                problems += "'" + url + "' is nested more than " + std::to_string(kMaxDocumentDepth) + " files deep; ";
                continue;
            }
            try {
                ParsedDocument parsed = loadDocument(Doc2(address), context);
                in->setLoadedChildren(std::move(parsed.roots), true, address);
                loaded = true;
                break;
            } catch (const std::exception& e) {
                theSystem->warn("%s", e.what());
                problems += "'" + url + "' could not be read; ";
            }
        }
        if (!loaded) {
            ++context.warnings;
            // Drops the trailing "; " of the last reason.
            if (problems.size() >= 2) problems.resize(problems.size() - 2);
            // An Inline with an empty url list collects no reasons, so the message says it names
            // no file.
            theSystem->warn("Inline%s%s in '%s' shows nothing: %s.", in->name().empty() ? "" : " ", in->name().c_str(),
                            relativeTo.url().c_str(), problems.empty() ? "it names no file" : problems.c_str());
        }
    }
}

}  // namespace vrml::detail
