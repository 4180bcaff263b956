#pragma once
// UC.MultiLang.LRawImage: a raw image that shows the Lua game's picture for
// its language key. It tells the game's registry of itself when made, when
// its key changes and when destroyed (__RegisterUILanguageImage,
// __RemoveLangImage), and on each refresh turns transparent and asks
// __GetUILanguageImage(key, image) to load the picture; the game answers
// with TextureReady, which shows the texture with the alpha it had,
// applies the layout record of the texture's language (the part of its
// name after the last "_") and calls OnLangRefreshLua.

#include "ui/multilang/LangStats.h"
#include "ui/multilang/LuaGlobals.h"

#include "kiln/engine/ui/RawImage.h"

#include <memory>
#include <string>
#include <vector>

namespace UC::MultiLang {

class LRawImage : public KilnEngine::UI::RawImage {
public:
    static constexpr const char* TypeName = "UC.MultiLang.LRawImage";
    static constexpr float kAlphaUnknown = -1.0f;

    const std::string& LangKey() const noexcept { return m_langKey; }
    void set_LangKey(const std::string& value);
    const std::shared_ptr<LuaInterface::LuaFunction>& OnLangRefreshLua() const noexcept { return _onLangRefreshLua; }
    void set_OnLangRefreshLua(std::shared_ptr<LuaInterface::LuaFunction> value);
    void RefreshLanguage(bool isCallByOnValidate = false);
    void TextureReady(const KilnEngine::Ref<KilnEngine::Texture2D>& texture);
    void ApplyStats();
    bool isReady() const noexcept { return _isReady; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    static LuaGlobal s_RegisterUILanguageImage;
    static LuaGlobal s_GetUILanguageImage;
    static LuaGlobal s_RemoveLangImage;
    static void ResetForTests();

    std::string m_langKey;
    std::vector<LRawImageStats> m_stats;
    int LoadTimes = 0;
    bool m_autoSetNativeSize = true;

private:
    void Register();
    void Remove();
    void SetAlpha(float alpha);

    std::shared_ptr<LuaInterface::LuaFunction> _onLangRefreshLua;
    bool _isReady = false;
    float _alpha = kAlphaUnknown;
};

} // namespace UC::MultiLang
