/*
 * Shows pictures through a request and a later answer. RefreshLanguage opens a request by hiding
 * the image and calling Lua; TextureReady closes it by restoring the alpha and setting the
 * texture. Between the two, _alpha holds the alpha to return to and _isReady is false.
 */
#include "ui/multilang/LRawImage.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/RectTransform.h"

using namespace KilnEngine;

namespace UC::MultiLang {

namespace {
constexpr size_t kShortestCodedName = 2;
}

LuaGlobal LRawImage::s_RegisterUILanguageImage("__RegisterUILanguageImage");
LuaGlobal LRawImage::s_GetUILanguageImage("__GetUILanguageImage");
LuaGlobal LRawImage::s_RemoveLangImage("__RemoveLangImage");

void LRawImage::ResetForTests() {
    s_RegisterUILanguageImage.Reset();
    s_GetUILanguageImage.Reset();
    s_RemoveLangImage.Reset();
}

void LRawImage::Register() {
    if (const auto call = s_RegisterUILanguageImage.Get()) call->Invoke(Ref<LRawImage>(this));
}

void LRawImage::Remove() {
    if (const auto call = s_RemoveLangImage.Get()) call->Invoke(Ref<LRawImage>(this));
    LoadTimes = 0;
}

void LRawImage::SetAlpha(float alpha) {
    Color c = color();
    c.a = alpha;
    set_color(c);
}

void LRawImage::set_LangKey(const std::string& value) {
    if (value != m_langKey && !m_langKey.empty()) {
        Remove();
        Register();
    }
    m_langKey = value;
    RefreshLanguage(false);
}

void LRawImage::set_OnLangRefreshLua(std::shared_ptr<LuaInterface::LuaFunction> value) {
    _onLangRefreshLua = std::move(value);
    // A callback set after the picture has arrived runs at once, since TextureReady has already
    // passed; one set earlier waits for it.
    if (_onLangRefreshLua && _onLangRefreshLua->IsAlive() && _isReady) _onLangRefreshLua->Invoke();
}

void LRawImage::RefreshLanguage(bool) {
    const std::shared_ptr<LuaInterface::LuaFunction> load = s_GetUILanguageImage.Get();
    if (m_langKey.empty()) {
        set_texture(nullptr);
        return;
    }
    _isReady = false;
    // A second refresh before the answer finds the alpha already 0 and keeps the saved one: from
    // 0.8, the first saves 0.8 and hides, the second reads 0 and leaves 0.8. With nothing saved
    // yet, 0 is taken as the image's own alpha.
    if (color().a != 0.0f || _alpha == kAlphaUnknown) _alpha = color().a;
    SetAlpha(0.0f);
    ++LoadTimes;
    if (load) load->Invoke(m_langKey, Ref<LRawImage>(this));
}

void LRawImage::TextureReady(const Ref<Texture2D>& value) {
    _isReady = true;
    SetAlpha(_alpha);
    set_texture(value);
    // Runs before the size check because the record may change m_autoSetNativeSize, and after
    // SetAlpha because the record's colour, alpha included, replaces the restored one.
    ApplyStats();
    if (m_autoSetNativeSize) SetNativeSize();
    if (_onLangRefreshLua && _onLangRefreshLua->IsAlive()) _onLangRefreshLua->Invoke();
}

void LRawImage::ApplyStats() {
    if (m_stats.empty()) return;
    const Ref<Texture2D> shown = texture();
    if (!shown || shown->name().size() < kShortestCodedName) return;
    const std::string& name = shown->name();
    const size_t underscore = name.rfind('_');
    // "title_en" gives "en"; a name with no underscore is used whole as the code.
    const std::string code = underscore == std::string::npos ? name : name.substr(underscore + 1);
    const LRawImageStats* stats = PickStats(m_stats, code);
    if (!stats) return;
    // z is 0 here, not kept.
    if (const Ref<RectTransform> rect = rectTransform()) ApplyLayout(*rect, *stats, 0.0f);
    m_autoSetNativeSize = stats->AutoNativeSize;
    set_color(stats->Color);
}

void LRawImage::Awake() {
    RawImage::Awake();
    Register();
}

void LRawImage::OnEnable() {
    RawImage::OnEnable();
    RefreshLanguage(false);
}

void LRawImage::OnDestroy() {
    {
        // The destructor releases the callback after Remove has run, even when Remove throws.
        struct Release {
            std::shared_ptr<LuaInterface::LuaFunction>& function;
            ~Release() { ReleaseLuaFunction(function); }
        } release{_onLangRefreshLua};
        Remove();
    }
    RawImage::OnDestroy();
}

} // namespace UC::MultiLang
