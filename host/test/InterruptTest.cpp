// The pending-interrupt flag: what the front end sets is what a module reads during its call.
#include "TestSupport.hpp"

using qlxtest::Args;
using qlxtest::call;

namespace {

bool pendingSeenByModule(qlx::Module& probe) {
    auto results = call(probe, 1, Args().text("interruptpending"));
    return qaIsLogicalScalarTrue(results.at(0).get());
}

TEST(Interrupt, ModulesSeeWhatTheFrontEndSets) {
    auto probe = qlxtest::loadProbe();
    qlx::setInterruptPending(false);
    EXPECT_FALSE(qlxIsInterruptPending());
    EXPECT_FALSE(pendingSeenByModule(*probe));
    qlx::setInterruptPending(true);
    EXPECT_TRUE(qlxIsInterruptPending());
    EXPECT_TRUE(pendingSeenByModule(*probe));
    qlx::setInterruptPending(false);
    EXPECT_FALSE(pendingSeenByModule(*probe));
}

}  // namespace
