// Fuzz target of the VRML97 parser: any bytes (gzip too) must give nodes or a ParseError, never a
// crash; and whatever parses must be written as text that parses back to an equal world.
#include "../src/parser/DocumentReader.h"
#include "../src/parser/ParseError.h"
#include "../src/parser/VrmlParser.h"
#include "../src/writer/SceneEquality.h"
#include "../src/writer/VrmlWriter.h"
#include "vrml/Doc2.h"
#include "vrml/System.h"
#include "vrml/VrmlNamespace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Messages are expected by the thousand here; they go nowhere.
class QuietSystem : public System {
public:
    void verror(const char*, va_list) override {}
    void vwarn(const char*, va_list) override {}
    void vinform(const char*, va_list) override {}
    void vdebug(const char*, va_list) override {}
};

vrml::detail::ParsedDocument parse(const std::string& text, const Doc2& doc)
{
    vrml::detail::LoadContext context;
    context.minNodeBudget = 20'000;
    context.memoryBudget = std::size_t(64) << 20;
    return vrml::detail::parseDocumentText(text, doc, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietSystem quiet;
    theSystem = &quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (vrml::detail::isGzip(text)) {
        std::string inflated, error;
        if (!vrml::detail::inflateGzip(text, inflated, error, std::size_t(1) << 24)) return 0;
        text.swap(inflated);
    }
    // A folder that does not exist: Inline and EXTERNPROTO addresses find nothing.
    const Doc2 doc("/nonexistent-fuzz-dir/world.wrl");
    vrml::detail::ParsedDocument first;
    try {
        first = parse(text, doc);
    } catch (const vrml::detail::ParseError&) {
        return 0;
    }
    std::ostringstream written;
    vrml::detail::VrmlWriter(written).writeDocument(first.scope.get(), first.roots);
    try {
        vrml::detail::ParsedDocument second = parse(written.str(), doc);
        const std::string difference =
            vrml::detail::compareWorlds(first.scope.get(), first.roots, second.scope.get(), second.roots);
        if (!difference.empty()) {
            std::fprintf(stderr, "written text reads back differently: %s\n%s\n", difference.c_str(), written.str().c_str());
            std::abort();
        }
    } catch (const vrml::detail::ParseError& e) {
        std::fprintf(stderr, "written text does not read back: %s\n%s\n", e.what(), written.str().c_str());
        std::abort();
    }
    return 0;
}
