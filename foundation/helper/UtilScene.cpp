// Util's scene-object helpers and the remote platform folder.

#include "foundation/helper/Util.h"

#include "foundation/seams/ChannelBucket.h"

#include "kiln/base/StringUtil.h"

#include <cmath>
#include <numbers>

namespace Helper {

using KilnEngine::Component;
using KilnEngine::ComponentType;
using KilnEngine::Ref;
using KilnEngine::RuntimePlatform;
using KilnEngine::SceneObject;
using KilnEngine::Transform;

// Finds or adds components, spells out an object's place in the hierarchy, measures a camera's
// view and names the remote folder for a platform. The Transform form of GetOrAddComponent hands
// over to the SceneObject form, and the string form of GetChildPath joins what the vector form
// collects. GetOssBuncketPlatformName builds on GetOssPlatformFolder and appends a second path
// part.
Ref<Component> Util::GetOrAddComponent(const Ref<SceneObject>& go, const ComponentType& type) {
    if (!go) return {};
    if (Ref<Component> found = go->GetComponent(type)) return found;
    return go->AddComponent(type);
}

Ref<Component> Util::GetOrAddComponent(const Ref<Transform>& t, const ComponentType& type) {
    if (!t) return {};
    return GetOrAddComponent(t->gameObject(), type);
}

void Util::GetChildPath(const Ref<Transform>& t, std::vector<std::string>& paths, const Ref<Transform>& parent) {
    // Climbs from t and stops at parent or above the root. With C under B under A, parent A gives
    // "B/C", and a parent elsewhere gives "A/B/C"; t equal to parent adds nothing. Front insertion
    // turns the upward walk into top-down order and leaves names already in paths behind the new
    // ones.
    for (Ref<Transform> node = t; node && node != parent; node = node->parent())
        paths.insert(paths.begin(), node->name());
}

std::string Util::GetChildPath(const Ref<Transform>& t, const Ref<Transform>& parent) {
    std::vector<std::string> paths;
    GetChildPath(t, paths, parent);
    return System::StringUtil::Join("/", paths);
}

void Util::GetCameraFrustumSize(const Ref<KilnEngine::Camera>& camera, float& frustumWidth,
                                float& frustumHeight) {
    frustumWidth = 0.0f;
    frustumHeight = 0.0f;
    if (!camera) return;
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    const float distance = std::fabs(camera->transform()->position().z);
    // Half the view angle spans half the height, hence the 0.5 and the 2. A 60 degree field of
    // view at distance 10 gives 2 * 10 * tan(30°), about 11.55; an aspect of 1.5 then makes the
    // width about 17.32.
    frustumHeight = 2.0f * distance * std::tan(camera->fieldOfView() * 0.5f * kDegToRad);
    frustumWidth = frustumHeight * camera->aspect();
}

std::string Util::GetOssPlatformFolder(RuntimePlatform platform) {
    switch (platform) {
    // The editors have no folder of their own: the OSX editor shares the iOS one and the Windows
    // editor shares the Android one.
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::IPhonePlayer: return "iOS";
    case RuntimePlatform::OSXPlayer: return "OSX";
    case RuntimePlatform::WindowsPlayer: return "Windows";
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::WebGLPlayer: return "WebGL";
    default: break;
    }
    const char* name = KilnEngine::RuntimePlatformName(platform);
    // A value outside the enumeration prints as its number, as enum names do.
    if (KilnEngine::ParseRuntimePlatform(name) != platform) return std::to_string(static_cast<int>(platform));
    return name;
}

std::string Util::GetOssBuncketPlatformName(RuntimePlatform platform, WebGLPlatform webglPlatform) {
    const std::string folder = GetOssPlatformFolder(platform);
    if (platform == RuntimePlatform::WebGLPlayer) return folder + "/" + WebGLPlatformName(webglPlatform);
    return folder + "/" + Foundation::Seams::ChannelBucket::OssBucket();
}

} // namespace Helper
