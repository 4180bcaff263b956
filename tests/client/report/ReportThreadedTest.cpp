// Topics reported from other threads are made on the main thread, at the
// next drain of the main-thread queue, and numbered then.

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using Manager::ReportManager;

namespace {

class ReportThreadedTest : public ClientTests::ReportTest {
protected:
    ReportThreadedTest() { System::Threading::MainThread::SetCurrentAsMain(); }
};

TEST_F(ReportThreadedTest, WorkerTopicsAreRecordedAtTheNextDrain) {
    upload.autoAnswer = true;
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart(); // made at once: this is the main thread
    EXPECT_EQ(manager->LastNo(), 1);

    ReportManager* raw = manager.RawPointer();
    std::thread worker([raw] {
        raw->DoCustomLog("from a worker");
        raw->DoHotUpdateBegin(10, 2);
        std::shared_ptr<Manager::ReportForm> form = raw->GetFreeForm();
        form->AddInt("n", 3);
        raw->DoMonitorForm("worker_topic", form);
    });
    worker.join();
    EXPECT_EQ(manager->LastNo(), 1);

    frames.Step(3);
    EXPECT_EQ(manager->LastNo(), 4);
    ASSERT_EQ(upload.requests.size(), 4u);
    EXPECT_EQ(DataOf(upload.requests[1])["procedure_id"], "customlog");
    EXPECT_EQ(DataOf(upload.requests[2])["procedure_id"], "hot_update_begin");
    EXPECT_EQ(DataOf(upload.requests[3])["procedure_id"], "worker_topic");
    EXPECT_EQ(upload.requests[3].Query()["no"], "4");
}

TEST_F(ReportThreadedTest, WorkerTopicsQueuedForADestroyedManagerAreDropped) {
    KilnEngine::Ref<ReportManager> manager = Started();
    ReportManager* raw = manager.RawPointer();
    std::thread worker([raw] { raw->DoCustomLog("late"); });
    worker.join();
    KilnEngine::Object::DestroyImmediate(manager);
    frames.Step(2); // the queued record finds no manager
    EXPECT_TRUE(upload.requests.empty());
}

} // namespace
