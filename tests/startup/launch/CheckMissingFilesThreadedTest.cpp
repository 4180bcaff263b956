// UpdateHelper.CheckMissingFiles as the Lua game calls it: when it answers
// false without looking, and what the scan on a pool worker finds in the
// patch folder, answered on the main thread.

#include "startup/launch/UpdateHelper.h"

#include "startup/launch/HotFileTestSupport.h"
#include "startup/launch/LaunchFlowTestSupport.h"

#include "foundation/manager/SaveManager.h"

#include "kiln/base/ThreadPool.h"
#include "kiln/engine/SystemInfo.h"
#include "kiln/engine/net/WebRequest.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

namespace LaunchTests {
namespace {

using Launch::CheckMissingFileOpt;
using Launch::UpdateHelper;

// Bounds each wait in frames. The wait loops also sleep one millisecond per frame, so a check that
// never answers fails after about three seconds or more instead of hanging the run.
constexpr int kFrameBudget = 3000;

class CheckMissingFilesThreaded : public LaunchFlowTest {
protected:
    // Makes the test's own thread the main one, which the thread check inside the answer callback
    // relies on. The request layer is reset here and again in the destructor, so no request state
    // passes from one test to another.
    CheckMissingFilesThreaded() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        System::Threading::MainThread::SetCurrentAsMain();
        ManagerBuilder::Get<DelegateManager>();
        // The packaged content is hot version 4; the server's is 7.
        scratch.Write("streaming/version.bin", R"({"app_ver": "1.2.3", "hot_ver": "4"})");
        Remote("7");
    }
    ~CheckMissingFilesThreaded() override { KilnEngine::Networking::WebRequest::ResetForTests(); }

    // Installs a new record each time with application version 1.2.3, so only the hot version
    // differs between calls and flags set on the previous record are dropped.
    static void Remote(const char* hotVer) {
        auto record = std::make_shared<RemoteVersion>(std::string("1.2.3"));
        record->hot_ver = hotVer;
        AppConst::set_RemoteVer(record);
    }
    // Creates the parent folders first, as the stream does not make them. Truncation lets a second
    // call replace the file's content under the same path.
    static void Patch(const std::string& path, const std::string& content) {
        const std::string file = AppConst::AppBundlePatchPath() + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

    // Calls the check and steps frames until it answers (bounded); the answer's count stays in `answers`.
    std::optional<bool> Check(bool checkSize, bool checkMd5) {
        // Clears the previous outcome and builds a new option object, so one test can check
        // several times and `opt` belongs to the latest call.
        answer.reset();
        answers = 0;
        opt = std::make_shared<CheckMissingFileOpt>();
        opt->checkSize = checkSize;
        opt->checkMd5 = checkMd5;
        opt->callback = System::Action<bool>([this](bool missing) {
            EXPECT_TRUE(System::Threading::MainThread::IsMainThread()) << "answers run on the main thread";
            answer = missing;
            ++answers;
        });
        UpdateHelper::CheckMissingFiles(opt);
        // Read before the first frame is stepped, so true means the callback ran inside the call
        // itself.
        answeredInside = answers > 0;
        // The sleep gives the pool worker real time to scan; without it the loop could use up its
        // frames before the worker finishes.
        for (int i = 0; i < kFrameBudget && answers == 0; ++i) {
            frames.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Three more frames give a wrongly repeated answer the chance to show up. No answer at all
        // passes the count check, but the returned null then equals neither true nor false and
        // fails the caller's comparison.
        frames.Step(3);
        EXPECT_LE(answers, 1) << "one answer per check";
        return answer;
    }

    std::shared_ptr<CheckMissingFileOpt> opt;
    std::optional<bool> answer;
    int answers = 0;
    bool answeredInside = false;
};

TEST_F(CheckMissingFilesThreaded, ScansTheSavedListAndFillsTheOptions) {
    // The packaged hot version is 4, so a.ab at 5 must be in the patch folder, while packaged.ab
    // at 3 may be absent from it. The second file is never written there, and the check must still
    // answer false.
    Manager::SaveManager::Instance()->set_HotInfoSaved(HotFileTests::Line("5", "a.ab", "aaa") +
                                                      HotFileTests::Line("3", "packaged.ab", "served by the package"));
    Patch("a.ab", "aaa");
    EXPECT_EQ(Check(true, true), false);
    EXPECT_FALSE(answeredInside);
    // The check fills in the caller's own option object, so its root, local record and delegator
    // can be read after the answer.
    EXPECT_EQ(opt->patchRoot, AppConst::AppBundlePatchPath());
    ASSERT_TRUE(opt->localVer);
    EXPECT_EQ(opt->localVer->hot_ver, "4") << "the packaged record";
    EXPECT_TRUE(opt->_delegator);

    // "aaa" and "AAA" are both three bytes long: the size comparison alone accepts the change, and
    // only the MD5 comparison reports it.
    Patch("a.ab", "AAA");
    EXPECT_EQ(Check(true, false), false) << "same size";
    EXPECT_EQ(Check(true, true), true) << "other bytes";
    std::filesystem::remove(AppConst::AppBundlePatchPath() + "/a.ab");
    // With both comparisons off, existence alone decides, and the deleted file is reported.
    EXPECT_EQ(Check(false, false), true);
}

// No list is saved, while the fixture's 7 against 4 still calls for a scan. Having no list must
// not pass for a complete patch.
TEST_F(CheckMissingFilesThreaded, AnEmptySavedListCountsAsMissing) {
    EXPECT_EQ(Check(false, false), true);
}

// One start that must not scan. `packaged` false takes the local version record away, and
// `answeredAtOnce` is the value expected in `answeredInside`. The stream operator makes a failing
// case print its name.
struct NoScanCase {
    const char* name;
    const char* remoteHot;
    bool packaged;
    bool answeredAtOnce;
    friend std::ostream& operator<<(std::ostream& out, const NoScanCase& c) { return out << c.name; }
};

class CheckMissingFilesNoScanThreaded : public CheckMissingFilesThreaded,
                                        public ::testing::WithParamInterface<NoScanCase> {};

TEST_P(CheckMissingFilesNoScanThreaded, AnswersFalseWithoutLooking) {
    const NoScanCase& c = GetParam();
    Remote(c.remoteHot);
    // The fixture's constructor has already written this record, so the case without one has to
    // delete it.
    if (!c.packaged) std::filesystem::remove(scratch.File("streaming/version.bin"));
    // A scan would find this list's file missing.
    Manager::SaveManager::Instance()->set_HotInfoSaved(HotFileTests::Line("9", "gone.ab", "x"));
    EXPECT_EQ(Check(true, true), false);
    // A scan that found everything would also answer false; the empty local record tells the two
    // apart.
    EXPECT_FALSE(opt->localVer) << "no scan was set up";
    EXPECT_EQ(answeredInside, c.answeredAtOnce);
}

// Version 4 equals the packaged 4, 0 and -1 call for no scan, and 7 has no packaged record to be
// compared with. In these cases the answer still arrives in a later frame, not inside the call.
INSTANTIATE_TEST_SUITE_P(Cases, CheckMissingFilesNoScanThreaded,
                         ::testing::Values(NoScanCase{"same_as_packaged", "4", true, false},
                                           NoScanCase{"zero", "0", true, false},
                                           NoScanCase{"minus_one", "-1", true, false},
                                           NoScanCase{"no_packaged_record", "7", false, false}),
                         [](const ::testing::TestParamInfo<NoScanCase>& info) { return std::string(info.param.name); });

// Both halves keep a list whose file is absent and a remote version of 7 against 4, so false can't
// come from equal versions or a complete folder. Unlike the table's cases, the callback must run
// before the call returns.
TEST_F(CheckMissingFilesThreaded, TheBrowserBuildAndAWhitelistTestAnswerAtOnce) {
    Manager::SaveManager::Instance()->set_HotInfoSaved(HotFileTests::Line("9", "gone.ab", "x"));
    AppConst::Whitelist = std::vector<std::string>{"qa:" + KilnEngine::SystemInfo::deviceUniqueIdentifier()};
    // Changes the current record in place, together with a whitelist entry that ends in this
    // device's identifier.
    AppConst::RemoteVer()->test_mode = true;
    EXPECT_EQ(Check(true, true), false);
    EXPECT_TRUE(answeredInside);

    // Replaces the record whose test flag was set, so that the second half depends on the platform
    // and not on that flag.
    Remote("7");
    Configure(KilnEngine::RuntimePlatform::WebGLPlayer, false);
    EXPECT_EQ(Check(true, true), false);
    EXPECT_TRUE(answeredInside);
}

TEST_F(CheckMissingFilesThreaded, AThrowingCallbackIsLoggedAndANullOptionIgnored) {
    auto throwing = std::make_shared<CheckMissingFileOpt>();
    throwing->callback = System::Action<bool>([](bool) { throw std::runtime_error("from Lua"); });
    // This covers only the call itself. The callback runs during a later frame step, where an
    // exception that got out would fail the test from inside the loop.
    EXPECT_NO_THROW(UpdateHelper::CheckMissingFiles(throwing));
    for (int i = 0; i < kFrameBudget && !capture.Contains("from Lua"); ++i) {
        frames.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(capture.Contains(UpdateHelper::kMissingFilesLog));
    EXPECT_NO_THROW(UpdateHelper::CheckMissingFiles(nullptr));
}

} // namespace
} // namespace LaunchTests
