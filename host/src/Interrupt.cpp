// The pending-interrupt flag: set by the front end, read by modules.
#include "Runtime.hpp"

QLX_API bool qlxIsInterruptPending(void) { return qlx::detail::Runtime::instance().interruptPending(); }

namespace qlx {

void setInterruptPending(bool pending) noexcept { detail::Runtime::instance().setInterruptPending(pending); }

}  // namespace qlx
