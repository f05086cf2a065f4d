// Block entry: simulation blocks are not part of this build yet.
#include "gateway/BlockEntry.h"

namespace tarnview {

void blockEntry(int, qaArray*[], int, const qaArray*[]) {
    qlxErrMsgIdAndTxt("VR:notimplemented", "Simulation blocks are not available in this build of tarnview.");
}

}  // namespace tarnview
