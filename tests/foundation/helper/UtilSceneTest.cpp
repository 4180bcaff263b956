/*
 * Checks the Util functions that work on scene objects, and the folder names Util builds from
 * platform, web host and channel bucket. The scene tests create objects in engine-wide state, so
 * their fixture resets the engine before and after each test. The folder tests install a counting
 * bucket source in a shared slot and take it out again afterwards, which lets them check both the
 * resulting name and whether the source was asked at all. Empty or destroyed references are
 * expected to give empty results, not exceptions.
 */
#include "foundation/helper/Util.h"
#include "foundation/helper/WebGLHelper.h"
#include "foundation/seams/ChannelBucket.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Helper::Util;
using KilnEngine::Ref;
using KilnEngine::RuntimePlatform;
using KilnEngine::SceneObject;
using KilnEngine::Transform;

namespace {

// A minimal component for the add-or-get tests; having no state, it can be judged by identity and
// count alone.
class Marker : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.UtilMarker";
};

// Has no engine base class, so TypeOf can describe it while the engine has no way to create one as
// a component.
class IMarkerLike {
public:
    virtual ~IMarkerLike() = default;
};

// Resetting on both sides keeps objects left by an earlier test out of this one, and this one's
// objects out of the next.
class UtilSceneTest : public ::testing::Test {
protected:
    void SetUp() override { KilnEngine::Kiln::ResetForTests(); }
    void TearDown() override { KilnEngine::Kiln::ResetForTests(); }
};

TEST_F(UtilSceneTest, GetOrAddComponentAddsOnce) {
    Ref<SceneObject> go = SceneObject::Create("holder");
    Ref<Marker> first = Util::GetOrAddComponent<Marker>(go);
    ASSERT_TRUE(first);
    EXPECT_EQ(Util::GetOrAddComponent<Marker>(go), first);
    const auto& type = KilnEngine::TypeOf<Marker>();
    // The calls that take a type object return the general Component reference, so the typed one
    // is converted before comparing.
    EXPECT_EQ(Util::GetOrAddComponent(go, type), Ref<KilnEngine::Component>(first));
    EXPECT_EQ(Util::GetOrAddComponent(go->transform(), type), Ref<KilnEngine::Component>(first));
    // Four calls through three overloads must leave one component; the count catches an overload
    // that adds another and still returns the first.
    EXPECT_EQ(go->GetComponents<Marker>().size(), 1u);
}

TEST_F(UtilSceneTest, GetOrAddComponentByTypeObjectAdds) {
    Ref<SceneObject> go = SceneObject::Create("holder");
    Ref<KilnEngine::Component> added = Util::GetOrAddComponent(go->transform(), KilnEngine::TypeOf<Marker>());
    ASSERT_TRUE(added);
    // The result is typed as Component, so the cast is what shows that a Marker was really
    // created.
    EXPECT_TRUE(added.Cast<Marker>());
}

TEST_F(UtilSceneTest, GetOrAddComponentEmptyCases) {
    EXPECT_FALSE(Util::GetOrAddComponent<Marker>(Ref<SceneObject>()));
    EXPECT_FALSE(Util::GetOrAddComponent(Ref<SceneObject>(), KilnEngine::TypeOf<Marker>()));
    EXPECT_FALSE(Util::GetOrAddComponent(Ref<Transform>(), KilnEngine::TypeOf<Marker>()));

    // A type without a factory cannot be added: empty, with the engine's error.
    KilnEngine::LogCapture log;
    Ref<SceneObject> go = SceneObject::Create("holder");
    EXPECT_FALSE(Util::GetOrAddComponent(go, KilnEngine::TypeOf<IMarkerLike>()));
    // The capture began after the calls with empty references, so this one error belongs to the
    // failed add alone.
    EXPECT_EQ(log.Count(KilnEngine::LogType::Error), 1u);

    // The reference still exists after the destroy call, yet it must be treated like an empty one.
    Ref<SceneObject> dead = SceneObject::Create("dead");
    KilnEngine::Object::DestroyImmediate(dead);
    EXPECT_FALSE(Util::GetOrAddComponent<Marker>(dead));
}

TEST_F(UtilSceneTest, ChildPath) {
    Ref<SceneObject> top = SceneObject::Create("top");
    Ref<SceneObject> a = SceneObject::Create("A");
    Ref<SceneObject> b = SceneObject::Create("B");
    Ref<SceneObject> c = SceneObject::Create("C");
    a->transform()->SetParent(top->transform());
    b->transform()->SetParent(a->transform());
    c->transform()->SetParent(b->transform());

    // The walk goes upward from C and stops at the given ancestor, whose own name is left out: C,
    // B, A, then top ends it.
    EXPECT_EQ(Util::GetChildPath(c->transform(), top->transform()), "A/B/C");
    EXPECT_EQ(Util::GetChildPath(c->transform(), b->transform()), "C");
    // Start and ancestor are the same, so no name is collected.
    EXPECT_EQ(Util::GetChildPath(c->transform(), c->transform()), "");
    // Not an ancestor: up to the top.
    Ref<SceneObject> other = SceneObject::Create("other");
    EXPECT_EQ(Util::GetChildPath(c->transform(), other->transform()), "top/A/B/C");
    EXPECT_EQ(Util::GetChildPath(c->transform(), Ref<Transform>()), "top/A/B/C");
    EXPECT_EQ(Util::GetChildPath(Ref<Transform>(), top->transform()), "");

    // The list form puts the names ahead of what the list already holds, in top-down order, so
    // "tail" stays last.
    std::vector<std::string> paths{"tail"};
    Util::GetChildPath(b->transform(), paths, top->transform());
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "B", "tail"}));
}

TEST_F(UtilSceneTest, CameraFrustumAtPlaneZero) {
    Ref<SceneObject> go = SceneObject::Create("camera");
    Ref<KilnEngine::Camera> camera = go->AddComponent<KilnEngine::Camera>();
    camera->set_fieldOfView(60.0f);
    camera->set_aspect(2.0f);
    // Only the distance to the plane z = 0 counts, here 10; the x and y values are there to show
    // they do not affect the size.
    go->transform()->set_position({3.0f, 4.0f, -10.0f});
    float width = -1.0f;
    float height = -1.0f;
    Util::GetCameraFrustumSize(camera, width, height);
    // 2 * 10 * tan(30 degrees)
    EXPECT_NEAR(height, 11.547005f, 1e-4f);
    EXPECT_NEAR(width, 23.09401f, 1e-4f);

    // Both outputs still hold the sizes from the call above, so the zeros prove that an empty
    // camera overwrites them.
    Util::GetCameraFrustumSize(Ref<KilnEngine::Camera>(), width, height);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
}

// Stands in for the channel source and counts how often it is asked; the count is mutable because
// the interface method is const.
class CountingBucket final : public Foundation::Seams::IChannelBucket {
public:
    std::string OssBucket() const override {
        ++reads;
        return "cn_official";
    }
    mutable int reads = 0;
};

class UtilOssFolderTest : public ::testing::Test {
protected:
    void SetUp() override { Foundation::Seams::ChannelBucket::Set(m_Bucket); }
    void TearDown() override { Foundation::Seams::ChannelBucket::Reset(); }
    // Members are initialised before SetUp runs, so the bucket exists when it is installed;
    // keeping the pointer here lets a test read the count.
    std::shared_ptr<CountingBucket> m_Bucket = std::make_shared<CountingBucket>();
};

TEST_F(UtilOssFolderTest, PlatformFolderAndBucket) {
    struct Case {
        RuntimePlatform platform;
        const char* expected;
    };
    // Platforms do not simply map to their own names: the Windows editor uses the Android folder
    // and the macOS editor the iOS one. LinuxPlayer falls back to its enumerator name, and a value
    // with no name, such as 99, to its digits.
    const Case cases[] = {
        {RuntimePlatform::OSXEditor, "iOS/cn_official"},
        {RuntimePlatform::IPhonePlayer, "iOS/cn_official"},
        {RuntimePlatform::OSXPlayer, "OSX/cn_official"},
        {RuntimePlatform::WindowsPlayer, "Windows/cn_official"},
        {RuntimePlatform::WindowsEditor, "Android/cn_official"},
        {RuntimePlatform::Android, "Android/cn_official"},
        {RuntimePlatform::LinuxPlayer, "LinuxPlayer/cn_official"},
        {static_cast<RuntimePlatform>(99), "99/cn_official"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::GetOssBuncketPlatformName(c.platform, WebGLPlatform::Origin), c.expected);
}

TEST_F(UtilOssFolderTest, WebBuildsUseTheHostNameWithoutTheChannel) {
    EXPECT_EQ(Util::GetOssBuncketPlatformName(RuntimePlatform::WebGLPlayer, WebGLPlatform::Douyin), "WebGL/Douyin");
    EXPECT_EQ(Util::GetOssBuncketPlatformName(RuntimePlatform::WebGLPlayer, WebGLPlatform::Wechat), "WebGL/Wechat");
    EXPECT_EQ(Util::GetOssBuncketPlatformName(RuntimePlatform::WebGLPlayer, static_cast<WebGLPlatform>(7)), "WebGL/7");
    // The bucket name is missing from the results above, and the count shows that the source was
    // not even consulted.
    EXPECT_EQ(m_Bucket->reads, 0);
}

TEST_F(UtilOssFolderTest, DefaultBucketWithoutAChannelSource) {
    // Undoes the installation made by SetUp, which leaves the built-in name "default". TearDown
    // then resets a second time.
    Foundation::Seams::ChannelBucket::Reset();
    EXPECT_EQ(Util::GetOssBuncketPlatformName(RuntimePlatform::Android, WebGLPlatform::Origin), "Android/default");
}

TEST(WebGLHelperTest, HostSystemIsNotDetected) {
    // The expected answers are constants, so they must hold on whatever system runs the test.
    EXPECT_EQ(WebGLHelper::GetOperatingSystem(), EWebGLOperatingSystem::Windows);
    EXPECT_FALSE(WebGLHelper::IsDXT5Platform());
}

} // namespace
