// ComponentDescription: the record that tells the runtime which component TALMENv1 starts.
#pragma once

#include "qcl.h"

namespace talmen {

// The launcher's one component record; its directory field is filled in by the run function.
qclComponentDescription& componentDescription();

}  // namespace talmen
