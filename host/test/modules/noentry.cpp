// A shared object that is not a module: it exports no qlxFunction.
#include "qlx.h"

extern "C" QLX_API int notTheEntryPoint() {
    return 1;
}
