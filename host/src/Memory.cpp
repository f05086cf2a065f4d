// qaCalloc blocks, array destruction and the live counts leak tests read.
#include "Runtime.hpp"
#include "qlx.h"
#include "qlxhost.hpp"

using qlx::detail::Runtime;

extern "C" {

QLX_API void* qaCalloc(size_t n, size_t size) {
    Runtime& rt = Runtime::instance();
    return rt.blocks().allocate(n, size, rt.currentFrame());
}

// Pointers the runtime did not hand out (or has already freed) are ignored, never passed to free.
QLX_API void qaFree(void* ptr) {
    if (ptr != nullptr) Runtime::instance().blocks().release(ptr);
}

QLX_API void qlxMakeMemoryPersistent(void* ptr) {
    if (ptr != nullptr) Runtime::instance().blocks().makePersistent(ptr);
}

QLX_API void qaDestroyArray(qaArray* a) {
    if (a != nullptr) Runtime::instance().destroy(a);
}

}  // extern "C"

namespace qlx {

QLX_API std::size_t liveArrayCount() {
    return Runtime::instance().arrays().size();
}

QLX_API std::size_t liveBlockCount() {
    return Runtime::instance().blocks().size();
}

}  // namespace qlx
