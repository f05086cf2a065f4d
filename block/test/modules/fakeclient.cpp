// fakeclient.qlx: stands in for tarnview behind blockshim in the loader's tests. Every call is
// reported to the host function "fakeclient_seen" as (nlhs, nrhs, first argument or []).
#include "qlx.h"

extern "C" QLX_API void qlxFunction(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]) {
    qaArray* args[3] = {qaCreateDoubleScalar(nlhs), qaCreateDoubleScalar(nrhs),
                        nrhs > 0 ? const_cast<qaArray*>(prhs[0]) : qaCreateDoubleMatrix(0, 0, qaREAL)};
    qlxCallQuelix(0, nullptr, 3, args, "fakeclient_seen");
    qaDestroyArray(args[0]);
    qaDestroyArray(args[1]);
    if (nrhs == 0) qaDestroyArray(args[2]);
    if (nlhs >= 1) plhs[0] = qaCreateDoubleScalar(42);
}
