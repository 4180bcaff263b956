/*
 * Checks that Lua scripts can build the options of the missing-file check, fill them in and start
 * the check with them. The first test sets the fields in a script, then fetches the object through
 * its Lua global and calls the callback from C++, so values cross in both directions. The second
 * runs the check under two platforms and has to set the platform before each call. Misuse by a
 * script is expected to come back as error text from Run.
 */
#include "BindingTestSupport.h"

#include "startup/launch/CheckMissingFileOpt.h"

#include "kiln/engine/Application.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>

using namespace BindingTests;
using ::testing::HasSubstr;

namespace {
class LaunchBinding : public BindingTest {};
} // namespace

TEST_F(LaunchBinding, TheMissingFileOptionsAreMadeAndFilledByScripts) {
    ASSERT_EQ(Run(R"(
        opt = Launch.CheckMissingFileOpt.New()
        assert(opt.checkMd5 == false and opt.checkSize == false and opt.patchRoot == nil and opt.localVer == nil)
        opt.checkMd5 = true
        opt.checkSize = true
        opt.patchRoot = "patch"
        opt.localVer = RemoteVersion.New("1.0")
        opt._delegator = nil
        opt.callback = function(missing) answer = missing end
    )"),
              "");
    // Taken back as a shared pointer, so the C++ side shares ownership with the script's global.
    auto opt = Global<std::shared_ptr<Launch::CheckMissingFileOpt>>("opt");
    ASSERT_TRUE(opt);
    EXPECT_TRUE(opt->checkMd5 && opt->checkSize);
    EXPECT_EQ(opt->patchRoot, "patch");
    ASSERT_TRUE(opt->localVer);
    EXPECT_EQ(opt->localVer->app_ver, "1.0");
    // Called from C++, the Lua function stores its argument in the global answer, which the next
    // line reads.
    opt->callback(true);
    EXPECT_EQ(Result("return answer"), "true");
    EXPECT_THAT(Run("opt.checkMd5 = 'yes'"), HasSubstr("boolean expected, got string"));
}

TEST_F(LaunchBinding, ScriptsHearTheMissingFileCheckOnTheMainThread) {
    // The web build never scans: the answer comes within the call.
    KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::WebGLPlayer);
    ASSERT_EQ(Run("local opt = Launch.CheckMissingFileOpt.New() "
                  "opt.callback = function(missing) web = tostring(missing) end "
                  "Launch.UpdateHelper.CheckMissingFiles(opt)"),
              "");
    EXPECT_EQ(Result("return web"), "false");
    // Without a packaged version record nothing is missing.
    KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::Android);
    ASSERT_EQ(Run("local opt = Launch.CheckMissingFileOpt.New() "
                  "opt.callback = function(missing) device = tostring(missing) end "
                  "Launch.UpdateHelper.CheckMissingFiles(opt)"),
              "");
    // The global device stays nil until the callback runs, so frames are stepped until it reads as
    // something else.
    EXPECT_TRUE(StepUntil([this] { return Result("return device") != "nil"; }));
    EXPECT_EQ(Result("return device"), "false");
    EXPECT_THAT(Run("Launch.UpdateHelper.CheckMissingFiles()"), HasSubstr("no overload for method takes '0' arguments"));
}
