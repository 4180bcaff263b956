// The launcher's asset preparation over the asset manager: ready content
// lets the launch go on, missing content leaves it waiting with a warning.

#include "startup/launch/seams/AssetsManagerPreparation.h"

#include "startup/assets/AssetsTestSupport.h"
#include "startup/launch/LaunchMachine.h"
#include "startup/launch/states/ExportDatabaseState.h"
#include "startup/launch/states/LaunchStartState.h"

#include "kiln/engine/net/WebRequest.h"

namespace {

class AssetsManagerPreparationTest : public AssetsTests::AssetsTest {
protected:
    AssetsManagerPreparationTest() { Launch::Seams::AssetsManagerPreparation::Install(); }
    ~AssetsManagerPreparationTest() override {
        Launch::Seams::AssetsPreparation::Reset();
        // The export's packaged reads may still be pending.
        KilnEngine::Networking::WebRequest::ResetForTests();
    }
};

TEST_F(AssetsManagerPreparationTest, PreparedContentCallsBackAndTheLaunchGoesOn) {
    KilnEngine::BundleBuilder builder;
    AddSettings(builder);
    Build(builder);
    bool ready = false;
    Launch::Seams::AssetsPreparation::Prepare([&ready] { ready = true; });
    EXPECT_TRUE(ready);

    // Past the preparation a phone goes on to the first-run export.
    std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
    EXPECT_TRUE(fsm->Current()->Is<Launch::ExportDatabaseState>()) << fsm->Current()->GetType().FullName();
}

TEST_F(AssetsManagerPreparationTest, MissingContentLeavesTheLaunchWaitingWithAWarning) {
    bool ready = false;
    Launch::Seams::AssetsPreparation::Prepare([&ready] { ready = true; });
    EXPECT_FALSE(ready);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Warning, "the launch waits"), 1u);

    std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
    frames.Step(3);
    EXPECT_TRUE(fsm->Current()->Is<Launch::LaunchStartState>());
}

} // namespace
