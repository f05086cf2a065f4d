// The smallest useful module: one double scalar result, so a call costs only the host's own work.
#include "qlx.h"

extern "C" QLX_API void qlxFunction(int, qaArray* plhs[], int, const qaArray*[]) {
    plhs[0] = qaCreateDoubleScalar(1.0);
}
