/*
 * Follows scenes from registration through loading to unloading and engine reset. The fixture
 * registers a Battle builder and listens to sceneLoaded, both writing to the shared log, so the
 * joined log shows the order of destroy, build and event. A load requested with LoadScene, or from
 * inside a frame, is carried out when the frame ends; LoadSceneImmediate outside a frame acts at
 * once. Objects moved by DontDestroyOnLoad outlive a load but not a reset.
 */
#include "EngineTestSupport.h"

#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/SceneManager.h"

#include <gmock/gmock.h>

using namespace KilnTests;
using ::testing::ElementsAre;

namespace SceneManagerTests {

// Keeps the scene's own root order, so tests can compare with ElementsAre.
std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> names;
    for (const auto& root : scene.GetRootGameObjects()) names.push_back(root->name());
    return names;
}

class SceneManagerTest : public EngineTest {
protected:
    SceneManagerTest() {
        // The builder runs when Battle is loaded, not here. Objects it makes land in the scene
        // being built even if another stays active, as the additive test relies on.
        SceneManager::RegisterScene("Battle", [this](Scene& scene) {
            log.Add("build " + scene.name());
            builtIn = scene;
            Make("arena");
            Make("hud");
        });
        SceneManager::sceneLoaded() += [this](Scene scene, LoadSceneMode mode) {
            log.Add("loaded " + scene.name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
        };
    }
    // Handle to the scene the builder last ran for; it turns invalid once that scene is unloaded.
    Scene builtIn;
};

TEST_F(SceneManagerTest, AnEmptyInitialSceneExists) {
    Scene scene = SceneManager::GetActiveScene();
    EXPECT_TRUE(scene.IsValid());
    EXPECT_TRUE(scene.isLoaded());
    EXPECT_EQ(scene.name(), "Untitled");
    // The initial scene has no registration and reports -1; Battle, registered first, gets 0.
    EXPECT_EQ(scene.buildIndex(), -1);
    EXPECT_EQ(scene.rootCount(), 0u);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneManagerTest, LoadIsDeferredToTheEndOfTheFrameAndKeepsPersistentRoots) {
    Scene first = SceneManager::GetActiveScene();
    Ref<SceneObject> doomed = Make("doomed");
    Record(doomed, "doomed");
    Ref<SceneObject> keeper = Make("keeper");
    Ref<SceneObject> keeperChild = Make("keeperChild", keeper);
    Record(keeperChild, "kc");
    Object::DontDestroyOnLoad(keeperChild->transform()); // moves the root
    frames.Step();
    log.Clear();

    SceneManager::LoadScene("Battle");
    EXPECT_TRUE(doomed) << "nothing happens before the frame ends";
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    frames.Step();

    const std::string joined = log.Joined();
    // Checked as one run of text: the old scene's objects are destroyed before the builder runs,
    // and the event comes last.
    EXPECT_NE(joined.find("doomed.OnDestroy build Battle loaded Battle single"), std::string::npos) << joined;
    EXPECT_EQ(log.Count("kc.OnDestroy"), 0u);
    EXPECT_TRUE(doomed == nullptr);
    EXPECT_TRUE(keeperChild != nullptr);
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(first.name(), "");

    Scene battle = SceneManager::GetActiveScene();
    EXPECT_EQ(battle, builtIn);
    EXPECT_EQ(battle.name(), "Battle");
    EXPECT_EQ(battle.buildIndex(), 0);
    EXPECT_THAT(RootNames(battle), ElementsAre("arena", "hud"));
    EXPECT_EQ(keeper->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(keeperChild->scene(), keeper->scene());
    // The scene holding the persistent roots is not counted.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_TRUE(SceneObject::Find("keeperChild")) << "persistent objects are still found";
}

TEST_F(SceneManagerTest, UnknownSceneLogsAnErrorAndChangesNothing) {
    Scene before = SceneManager::GetActiveScene();
    Ref<SceneObject> object = Make("o");
    SceneManager::LoadScene("Nowhere");
    SceneManager::LoadSceneImmediate("Nowhere");
    frames.Step();
    EXPECT_EQ(capture.Count(LogType::Error, "Nowhere"), 2u);
    EXPECT_EQ(SceneManager::GetActiveScene(), before);
    EXPECT_TRUE(object);
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveSceneAndItsObjects) {
    Scene first = SceneManager::GetActiveScene();
    Ref<SceneObject> stays = Make("stays");
    SceneManager::LoadSceneImmediate("Battle", LoadSceneMode::Additive);
    EXPECT_EQ(log.Joined(), "build Battle loaded Battle additive");
    EXPECT_TRUE(stays);
    EXPECT_EQ(SceneManager::GetActiveScene(), first);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_THAT(RootNames(builtIn), ElementsAre("arena", "hud"));
    EXPECT_THAT(RootNames(first), ElementsAre("stays"));
    EXPECT_EQ(SceneManager::GetSceneAt(1), builtIn);
    EXPECT_EQ(SceneManager::GetSceneByName("Battle"), builtIn);

    SceneManager::UnloadScene(builtIn);
    frames.Step();
    EXPECT_FALSE(builtIn.IsValid());
    EXPECT_TRUE(SceneObject::Find("arena") == nullptr);
    // With Battle gone this is the sole scene left, so the request ends in an error.
    SceneManager::UnloadScene(first);
    EXPECT_EQ(capture.Count(LogType::Error, "last loaded scene"), 1u);
}

TEST_F(SceneManagerTest, ImmediateLoadInsideAFrameWaitsForItsEnd) {
    PlayerLoop::AddUpdateHook([this] {
        if (Time::frameCount() == 1) {
            SceneManager::LoadSceneImmediate("Battle");
            // Logged before the build because the running frame must finish its updates first,
            // even for an immediate load.
            log.Add("after request");
        }
    });
    frames.Step();
    EXPECT_EQ(log.Joined(), "after request build Battle loaded Battle single");
}

TEST_F(SceneManagerTest, RootsListReusesTheVectorAndFollowsOrder) {
    Ref<SceneObject> a = Make("a"), b = Make("b"), c = Make("c");
    c->transform()->SetAsFirstSibling();
    std::vector<Ref<SceneObject>> roots;
    roots.reserve(8);
    SceneManager::GetActiveScene().GetRootGameObjects(roots);
    // Moving c to the front gives c, a, b.
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_TRUE(roots[0] == c);
    EXPECT_TRUE(roots[1] == a);
    // A child is not a root, so the count stays at 3.
    Make("child", a);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 3u);
}

TEST_F(SceneManagerTest, EngineResetFreesEverythingSilently) {
    Ref<SceneObject> object = Make("o");
    Record(object, "o");
    Ref<SceneObject> kept = Make("kept");
    Object::DontDestroyOnLoad(kept);
    // Drops what creation logged, so a later entry could only come from the reset.
    log.Clear();
    Kiln::ResetForTests();
    EXPECT_TRUE(object == nullptr);
    EXPECT_TRUE(kept == nullptr);
    EXPECT_EQ(log.Joined(), "") << "no hooks during a reset";
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
    // Registrations and listeners go as well, so scenes have to be registered again after a reset.
    EXPECT_FALSE(SceneManager::IsRegistered("Battle"));
    EXPECT_TRUE(SceneManager::sceneLoaded().IsEmpty());
    EXPECT_EQ(Time::frameCount(), 0);
}

} // namespace SceneManagerTests
