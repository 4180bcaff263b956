#pragma once
// CSToLua: the static operations that exist only for the Lua game: file
// access with neutral answers instead of errors, text measurement and
// filtering, number and identifier conversions, memory, timing, quality and
// device control. A missing or destroyed object, or an empty text, gets the
// neutral answer each operation names (0, false, "", an empty list); an
// operation without such a test fails, and the registration layer turns the
// failure into a Lua error at the call site. Out parameters are references
// here; scripts pass a placeholder for each and get the values as extra
// results.
//
// Texts are UTF-8. Where characters are counted or matched, they are UTF-16
// units (as the game's scripts were written against); cuts never split a
// surrogate pair, so results stay valid UTF-8. Whole-file writes are atomic:
// a failure midway leaves the old file. Numbers handed back as 32-bit
// integers saturate (NaN as 0). Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {
class Animator;
class Collider2D;
class SpriteRenderer;
class ParticleSystem;
class LineRenderer;
class Rigidbody2D;
class Sprite;
class Camera;
class Canvas;
class Component;
class RectTransform;
class SceneObject;
class Texture2D;
class Transform;
struct Vector3;
namespace Tweening {
class Tween;
enum class RotateMode;
} // namespace Tweening
namespace UI {
class CanvasScaler;
class Image;
class Dropdown;
class Selectable;
class Text;
}
namespace Networking {
class WebRequest;
}
} // namespace KilnEngine

namespace LuaFramework {

class CSToLua {
public:
    // The digits of base 36.
    static constexpr std::string_view chars = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The editor extension folder TryGetEmmyLuaPath looks for (a setting:
    // publisher.name, followed by "-" and a version in the folder name).
    static inline std::string EmmyLuaExtensionId = "tangzx.emmylua";

    // ---- files ----
    // The full paths of the folder's direct files, oldest first by creation
    // time; nil when the folder is missing or listing fails.
    static std::optional<std::vector<std::string>> GetAllSubFilePath(const std::string& srcPath);
    static bool FileExists(const std::string& path);
    static void FileDelete(const std::string& path);
    static int32_t FileSize(const std::string& path);
    // UTF-8 without a leading byte-order mark; invalid bytes read as U+FFFD.
    static std::string FileReadAllText(const std::string& path);
    // Lines split at CR LF, LF and CR, without their ends.
    static std::vector<std::string> FileReadAllLines(const std::string& path);
    static void FileWriteAllText(const std::string& path, std::string_view contents);
    static bool TryFileWriteAllText(const std::string& path, std::string_view contents);
    // Failures are logged as errors, never thrown.
    static void FileStreamWrite(const std::string& filePath, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> FileStreamRead(const std::string& filePath);
    static bool TryFileWriteAllBytes(const std::string& path,
                                     const std::shared_ptr<KilnEngine::Networking::WebRequest>& request);
    static bool TrySaveTexture(const KilnEngine::Ref<KilnEngine::Texture2D>& texture, const std::string& filePath);
    // True when the folder is missing or holds no file at any depth.
    static bool IsDirEmpty(const std::string& path, bool includeChildDir);
    static std::optional<std::vector<std::string>> ListFiles(const std::string& folder, const std::string& pattern,
                                                             bool includeAllChildDir);

    // ---- text and numbers ----
    static bool TryFormatEllipsis(const KilnEngine::Ref<KilnEngine::UI::Text>& text, std::string_view content,
                                  int32_t limitWidth, std::string& result);
    static float GetPreferredWidth(const KilnEngine::Ref<KilnEngine::UI::Text>& text, std::string_view content);
    static std::string FilterEmoji(std::string_view text);
    static bool ContainFullSpace(std::string_view text);
    // The replacement is a substitution pattern: "$$" is "$", "$0" and "$&"
    // the match, "$`" and "$'" the text before and after it, "$_" the input.
    static std::string ReplaceFullSpace(std::string_view text, std::string_view replacement);
    static int32_t GetChineseCharCount(std::string_view text);
    static std::string ConverPriceWithDiscount(std::string_view price, float discount);
    // "" for a text that is not a 64-bit integer; a negative number throws.
    static std::string ConvertToBase36(std::string_view number);
    // nil for a character outside `chars` or a value beyond the signed
    // 64-bit range.
    static std::optional<std::string> ConvertFromBase36(std::string_view base36);
    static std::string GetChannelId(std::string_view playerId1, std::string_view playerId2);
    static void ParseColor32(std::string_view color, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
    static std::string GenNewGUID();
    static bool SetCopyContent(const std::optional<std::string>& text);

    // ---- memory, timing, quality and device ----
    static void ClearMemory();
    static void StartWatch();
    // -1 before the first StartWatch; else stops and answers the elapsed
    // whole milliseconds (the same reading again when already stopped).
    static int32_t StopWatch();
    static void Error(std::string_view message);
    static void SetQuality(int32_t qualityLevel);
    static void ApplyWebGLThermalGraphics();
    static bool IsWifi();
    static void SetMultiTouchEnable(bool enable);
    static std::string TryGetEmmyLuaPath();
    static void SetCursorVisible(bool visible);
    static std::optional<std::string> OpenFileChooser(std::string_view title, std::string_view defaultFolder,
                                                      std::string_view asset, std::string_view suffix,
                                                      std::string_view cacheKey);
    static void SaveFileChooser(std::string_view title, std::string_view defaultFolder, std::string_view fileName,
                                std::string_view suffix, std::string_view content, std::string_view cacheKey);

    // ---- layers, components and UI events ----
    // Clears the run-time listeners of every button, toggle, input field
    // (and its validator) and slider on the object and below, inactive ones
    // included.
    static void RemoveAllUIEvents(const KilnEngine::Ref<KilnEngine::SceneObject>& go);
    static void ChangeLayer(const KilnEngine::Ref<KilnEngine::SceneObject>& go, int32_t layer);
    // Nothing for a name that is no defined layer.
    static void ChangeLayer(const KilnEngine::Ref<KilnEngine::Transform>& node, const std::string& layerName);
    static bool GetComponentValidity(const KilnEngine::Ref<KilnEngine::Component>& component);
    static void AddDropdownOptions(const KilnEngine::Ref<KilnEngine::UI::Dropdown>& dropdown,
                                   const std::optional<std::vector<std::string>>& options);
    static void CopyRectTransformForNewbieGuide(const KilnEngine::Ref<KilnEngine::RectTransform>& from,
                                                const KilnEngine::Ref<KilnEngine::RectTransform>& to);

    // ---- 2D physics, lines and sprites ----
    // A polygon of n = #x vertices from the texture's centre, fanned from
    // vertex 0; nothing below 3 points. A `y` shorter than `x` throws.
    static void ChangeSprite(const KilnEngine::Ref<KilnEngine::Sprite>& sprite, const std::vector<float>& x,
                             const std::vector<float>& y);
    static bool OverlapPoint(const KilnEngine::Ref<KilnEngine::Collider2D>& collider, float x, float y);
    // 1 continuous, 0 discrete, anything else nothing.
    static void SetCollisionDetectionMode(const KilnEngine::Ref<KilnEngine::Rigidbody2D>& body, int32_t mode);
    static void GetRigidbody2DVelocity(const KilnEngine::Ref<KilnEngine::Rigidbody2D>& body, float& x, float& y);
    static void SetRigidbody2DVelocity(const KilnEngine::Ref<KilnEngine::Rigidbody2D>& body, float x, float y);
    // An index outside the renderer's points throws.
    static void SetLineRenderer(const KilnEngine::Ref<KilnEngine::LineRenderer>& line, int32_t index, float x, float y);

    // ---- animation ----
    static float GetAnimationClipLength(const KilnEngine::Ref<KilnEngine::Animator>& animator,
                                        std::string_view clipName);
    // The controller's first clip's name (not the current state's).
    static std::optional<std::string> GetAnimatorStateName(const KilnEngine::Ref<KilnEngine::Animator>& animator);
    static bool isAnimatorNormalizedTime(const KilnEngine::Ref<KilnEngine::Animator>& animator, float time);
    static float TryGetCurrentAnimNormalizedTime(const KilnEngine::Ref<KilnEngine::Animator>& animator,
                                                 std::string_view stateName, int32_t layer);

    // ---- particles ----
    // The longest start delay + max(duration, start lifetime) among the
    // systems of the tree (inactive ones too) whose emission is on.
    static float GetParticleSystemDuration(const KilnEngine::Ref<KilnEngine::SceneObject>& go);
    static float GetParticleSystemDuration(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system);
    static float GetStartLifetime(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system);
    static void SetStartLifetime(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system, float seconds);
    static float GetVelocityOverLifetimeY(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system);
    static void SetSpeed(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system, float speed);
    // Active systems of the tree only.
    static void SetChildrenSpeed(const KilnEngine::Ref<KilnEngine::Transform>& node, float speed);
    static void SetRateOverTime(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system, float rate);
    // Nothing for missing or empty arrays or arrays of different lengths;
    // a colour over lifetime that is no gradient throws.
    static void SetGradient(const KilnEngine::Ref<KilnEngine::ParticleSystem>& system,
                            const std::optional<std::vector<float>>& alphas,
                            const std::optional<std::vector<float>>& times);

    // ---- tweens (playing at once, handed back) ----
    // The label shows the number rounded down, then (DOTextEx: after) the text.
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOText(const KilnEngine::Ref<KilnEngine::UI::Text>& text,
                                                               const std::string& defaultText, int32_t initVal,
                                                               float targetVal, float duration);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOTextEx(const KilnEngine::Ref<KilnEngine::UI::Text>& text,
                                                                 const std::string& defaultText, int32_t initVal,
                                                                 float targetVal, float duration);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOValue(float initVal, float targetVal, float duration,
                                                                const System::Action<float>& callback);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOIntegerValue(int32_t initVal, int32_t targetVal,
                                                                       float duration,
                                                                       const System::Action<int32_t>& callback);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOAnchorPos3D(
        const KilnEngine::Ref<KilnEngine::RectTransform>& rect, float x, float y, float z, float duration,
        bool snapping);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOMove(const KilnEngine::Ref<KilnEngine::RectTransform>& rect,
                                                               float x, float y, float z, float duration,
                                                               bool snapping);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOLocalRotate(
        const KilnEngine::Ref<KilnEngine::Transform>& node, float x, float y, float z, float duration,
        KilnEngine::Tweening::RotateMode mode);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOScale(const KilnEngine::Ref<KilnEngine::Transform>& node,
                                                                float x, float y, float z, float duration);
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOFillAmount(const KilnEngine::Ref<KilnEngine::UI::Image>& image,
                                                                     float endValue, float duration);
    // The height goes from `from` to `to`; the width is kept.
    static std::shared_ptr<KilnEngine::Tweening::Tween> DOSpriteRendererSizeY(
        const KilnEngine::Ref<KilnEngine::SpriteRenderer>& renderer, float from, float to, float duration);
    // Kills every running tween (completing each first when asked); how many.
    static int32_t GlissaKillAll(bool complete);

    // ---- canvas and screen geometry (design resolution 750 x 1334) ----
    // A zero screen side answers the design size itself.
    static void GetCanvasSize(float& width, float& height);
    static void UpdateCanvas(const KilnEngine::Ref<KilnEngine::Canvas>& canvas);
    static void SetCanvasCamera(const KilnEngine::Ref<KilnEngine::Canvas>& canvas,
                                const KilnEngine::Ref<KilnEngine::Camera>& camera, int32_t sortingOrder, float z);
    static void SetCanvasRefResolution(const KilnEngine::Ref<KilnEngine::UI::CanvasScaler>& scaler, float x, float y);
    static void ResetRectTransformCorner(const KilnEngine::Ref<KilnEngine::RectTransform>& rect);
    // A scene node that is not a rectangle node throws.
    static void ResetRectTransformCorner(const KilnEngine::Ref<KilnEngine::Transform>& node);
    static void ResetRectTransformCenter(const KilnEngine::Ref<KilnEngine::RectTransform>& rect);
    static void ResetRectTransformCenter(const KilnEngine::Ref<KilnEngine::Transform>& node);
    static void GetInsets(const KilnEngine::Ref<KilnEngine::RectTransform>& rect, int32_t& left, int32_t& top,
                          int32_t& width, int32_t& height);
    // Bottom-left, top-left, top-right, bottom-right.
    static std::vector<KilnEngine::Vector3> GetWorldCorners(const KilnEngine::Ref<KilnEngine::RectTransform>& rect);
    static bool RectangleContainsScreenPoint(const KilnEngine::Ref<KilnEngine::RectTransform>& rect, float x, float y,
                                             const KilnEngine::Ref<KilnEngine::Camera>& camera);
    static bool ScreenPointToLocalPointInRectangle(const KilnEngine::Ref<KilnEngine::RectTransform>& rect, float x,
                                                   float y, const KilnEngine::Ref<KilnEngine::Camera>& camera,
                                                   float& localX, float& localY);
    static bool ScreenPointToWorldPointInRectangle(const KilnEngine::Ref<KilnEngine::RectTransform>& rect, float x,
                                                   float y, const KilnEngine::Ref<KilnEngine::Camera>& camera,
                                                   float& worldX, float& worldY);
    static void WorldToScreenPoint(const KilnEngine::Ref<KilnEngine::Camera>& camera, float x, float y, float z,
                                   float& screenX, float& screenY);
    static void ScreenToWorldPoint(const KilnEngine::Ref<KilnEngine::Camera>& camera, float x, float y,
                                   float& worldX, float& worldY);
    static void TransformPoint(const KilnEngine::Ref<KilnEngine::Transform>& node, float x, float y, float& worldX,
                               float& worldY);
    static void TransformPoint(const KilnEngine::Ref<KilnEngine::Transform>& node, float x, float y, float z,
                               float& worldX, float& worldY);
    static void TransformPoint(const KilnEngine::Ref<KilnEngine::Transform>& node, float x, float y, float z,
                               float& worldX, float& worldY, float& worldZ);

    static void ResetForTests();

private:
    struct Watch {
        double startedSeconds = 0.0;
        int64_t elapsedMs = 0;
        bool running = false;
    };
    static inline std::optional<Watch> _watcher;
    // Scratch lists of the tree walks, reused so a walk allocates nothing
    // once warm; the selectable list is dropped after a walk of over 100.
    static inline std::unique_ptr<std::vector<KilnEngine::Ref<KilnEngine::Transform>>> _layerHelpList;
    static inline std::unique_ptr<std::vector<KilnEngine::Ref<KilnEngine::UI::Selectable>>> s_selectableList;
    static inline std::unique_ptr<std::vector<KilnEngine::Ref<KilnEngine::ParticleSystem>>> s_psHelpList;
};

} // namespace LuaFramework
