// Mesh effects over a 2 000-glyph text (12 000 stream vertices), one
// rebuild's ModifyMesh each, beside the floor of the same run: a
// pass-through modifier that copies the stream out and back as the effects
// do (goals: UIOutline at most 3x at each quality, the three within 10 %;
// UIShadow at most 2.5x; HorizontalGradient, UIGradient and UIDynamicColor
// at most 2x; no allocation per rebuild once warm). Each iteration starts
// from the same glyph quads, refilled into the helper outside the timing.
//
// The chat text: 20 000 UTF-16 units with 200 links, 400 emoji codes,
// colour tags and CJK; per rebuild the link scan with its boxes
// (TextHyperlink) and the emoji index (EmojiOutputText), beside a bare JIT
// match loop of the same patterns over the same text (goal: at most 1.5x,
// no allocation once warm); the same loop compiling its pattern per match
// shows what the compiled cache saves.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "ui/effects/UIOutline.h"
#include "ui/effects/UIShadow.h"
#include "ui/emoji/EmojiManager.h"
#include "ui/emoji/EmojiOutputText.h"
#include "ui/gradient/HorizontalGradient.h"
#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"
#include "ui/hyperlink/TextHyperlink.h"

#include "kiln/base/Utf.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace KilnEngine;

constexpr int kGlyphs = 2000;
constexpr int kColumns = 50;
constexpr float kGlyphSize = 10.0f;

// Copies the stream out and back, as every stream effect does.
class PassThrough : public UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "Bench.PassThrough";
    void ModifyMesh(UI::VertexHelper& vertices) override {
        vertices.GetUIVertexStream(m_Stream);
        vertices.Clear();
        vertices.AddUIVertexTriangleStream(m_Stream);
    }

private:
    std::vector<UIVertex> m_Stream;
};

struct EffectScene : Bench::BenchEngine {
    EffectScene() : Bench::BenchEngine(750, 1334) {
        Ref<SceneObject> root = SceneObject::Create("Canvas");
        root->AddComponent<Canvas>();
        object = SceneObject::Create("Glyphs");
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        rect->SetParent(root->transform(), false);
        rect->set_sizeDelta(Vector2(kColumns * kGlyphSize, kGlyphs / kColumns * kGlyphSize));
        Ref<UI::RawImage> image = object->AddComponent<UI::RawImage>();
        image->set_texture(Object::Create<Texture2D>(256, 256));
        for (int g = 0; g < kGlyphs; ++g) {
            const float x = static_cast<float>(g % kColumns) * kGlyphSize, y = static_cast<float>(g / kColumns) * kGlyphSize;
            for (int c = 0; c < 4; ++c) {
                UIVertex v;
                v.position = Vector3(x + (c == 1 || c == 2 ? kGlyphSize : 0), y + (c < 2 ? kGlyphSize : 0), 0);
                v.uv0 = Vector4(v.position.x / 512.0f, v.position.y / 512.0f, 0, 0);
                v.color = Color32(255, 255, 255, 255);
                quads.push_back(v);
            }
        }
    }
    void Refill() {
        helper.Clear();
        for (size_t i = 0; i < quads.size(); i += 4) helper.AddUIVertexQuad(std::span(quads).subspan(i, 4));
    }

    Ref<SceneObject> object;
    std::vector<UIVertex> quads;
    UI::VertexHelper helper;
};

template <class Effect>
void RunEffect(benchmark::State& state, const std::function<void(Effect&)>& setup = {}) {
    EffectScene scene;
    Ref<Effect> effect = scene.object->AddComponent<Effect>();
    if (setup) setup(*effect);
    for (int warm = 0; warm < 3; ++warm) {
        scene.Refill();
        effect->ModifyMesh(scene.helper);
    }
    int64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Refill();
        const int64_t before = Bench::AllocationCount();
        state.ResumeTiming();
        effect->ModifyMesh(scene.helper);
        benchmark::DoNotOptimize(scene.helper.currentVertCount());
        allocations += Bench::AllocationCount() - before;
    }
    state.counters["allocs_per_rebuild"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_Floor_PassThrough(benchmark::State& state) { RunEffect<PassThrough>(state); }
void BM_UIOutline_Low(benchmark::State& state) {
    RunEffect<UC::UI_::UIOutline>(state, [](UC::UI_::UIOutline& o) { o.m_quality = UC::UI_::UIOutline::Quality::Low; });
}
void BM_UIOutline_Middle(benchmark::State& state) {
    RunEffect<UC::UI_::UIOutline>(state,
                                  [](UC::UI_::UIOutline& o) { o.m_quality = UC::UI_::UIOutline::Quality::Middle; });
}
void BM_UIOutline_High(benchmark::State& state) {
    RunEffect<UC::UI_::UIOutline>(state, [](UC::UI_::UIOutline& o) { o.m_quality = UC::UI_::UIOutline::Quality::Hight; });
}
void BM_UIShadow(benchmark::State& state) { RunEffect<UC::UI_::UIShadow>(state); }
void BM_HorizontalGradient(benchmark::State& state) { RunEffect<UC::Gradient::HorizontalGradient>(state); }
void BM_UIGradient(benchmark::State& state) { RunEffect<UIGradient>(state); }
void BM_UIDynamicColor(benchmark::State& state) {
    RunEffect<UIDynamicColor>(state, [](UIDynamicColor& d) {
        d.AddColor(Color::red());
        d.AddColor(Color::green());
        d.AddColor(Color::blue());
    });
}

BENCHMARK(BM_Floor_PassThrough)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIOutline_Low)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIOutline_Middle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIOutline_High)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIShadow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HorizontalGradient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIGradient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIDynamicColor)->Unit(benchmark::kMicrosecond);

// ---- the chat text ----

constexpr int kLinks = 200;
constexpr int kEmoji = 400;

// About 20 000 units: links, emoji codes, colour tags and CJK between words.
std::string ChatText() {
    std::string text;
    for (int i = 0; i < kEmoji; ++i) {
        text += "<color=#ff8800>name" + std::to_string(i % 10) + "</color>: \xE4\xBD\xA0\xE5\xA5\xBD ";
        text += "%00" + std::to_string(1 + i % 9) + " ";
        if (i % 2 == 0) text += "<a href=item" + std::to_string(i) + ">look</a> ";
        text += "words to pad the line out\n";
    }
    return text;
}

struct ChatScene : Bench::BenchEngine {
    ChatScene() : Bench::BenchEngine(750, 1334), text(ChatText()) {
        Ref<SceneObject> root = SceneObject::Create("Canvas");
        root->AddComponent<Canvas>();
        for (int k = 1; k <= 9; ++k) Emoji::EmojiManager::AddOneEmojiData("%00" + std::to_string(k), 0, 0, 32);
        Ref<Font> font = Font::CreateBoxFont();
        links = Make<Hyperlink::TextHyperlink>(root, font);
        emoji = Make<Emoji::EmojiOutputText>(root, font);
        links->set_text(text);
        emoji->set_text(text);
    }
    ~ChatScene() { Emoji::EmojiManager::ResetForTests(); }
    template <class T>
    static Ref<T> Make(const Ref<SceneObject>& root, const Ref<Font>& font) {
        Ref<SceneObject> object = SceneObject::Create("Chat");
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        rect->SetParent(root->transform(), false);
        rect->set_sizeDelta(Vector2(4000, 40000));
        Ref<T> component = object->AddComponent<T>();
        component->set_font(font);
        component->set_horizontalOverflow(HorizontalWrapMode::Overflow);
        component->set_verticalOverflow(VerticalWrapMode::Overflow);
        return component;
    }

    std::string text;
    Ref<Hyperlink::TextHyperlink> links;
    Ref<Emoji::EmojiOutputText> emoji;
};

// The index work of one rebuild each, over a text laid out once: the link
// scan with its boxes over the mesh's stream, the emoji text and index.
void BM_ChatLinksAndEmoji(benchmark::State& state) {
    ChatScene scene;
    scene.Tick();
    UIMeshStreams mesh = scene.links->canvasRenderer()->mesh();
    UI::VertexHelper helper(mesh);
    std::vector<UIVertex> stream;
    helper.GetUIVertexStream(stream);
    for (int warm = 0; warm < 3; ++warm) {
        scene.links->ScanLinks(stream);
        scene.emoji->BuildEmojiIndex();
    }
    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = Bench::AllocationCount();
        scene.links->ScanLinks(stream);
        scene.emoji->BuildEmojiIndex();
        allocations += Bench::AllocationCount() - before;
    }
    state.counters["links"] = static_cast<double>(scene.links->links().size());
    state.counters["emoji"] = static_cast<double>(Emoji::EmojiOutputText::s_helpDict().size());
    state.counters["allocs_per_rebuild"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

pcre2_code* Compile(const char* pattern, uint32_t extra) {
    const std::u16string wide = System::Text::Utf8ToUtf16(pattern);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(wide.data()), wide.size(),
                                     PCRE2_UTF | PCRE2_UCP | extra, &error, &offset, nullptr);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

int MatchAll(pcre2_code* code, pcre2_match_data* data, const std::u16string& subject) {
    int found = 0;
    PCRE2_SIZE from = 0;
    uint32_t check = 0;
    while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, check, data, nullptr) >
           0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        from = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
        check = PCRE2_NO_UTF_CHECK;
        ++found;
    }
    return found;
}

// The same patterns over the same text: the link scan, the emoji codes.
void BM_Floor_BareJitMatchLoop(benchmark::State& state) {
    const std::u16string subject = System::Text::Utf8ToUtf16(ChatText());
    pcre2_code* link = Compile(Hyperlink::TextHyperlink::kDefaultPattern, PCRE2_DOTALL);
    pcre2_code* code = Compile(Emoji::EmojiOutputText::kCodePattern, 0);
    pcre2_match_data* data = pcre2_match_data_create(16, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchAll(link, data, subject));
        benchmark::DoNotOptimize(MatchAll(code, data, subject));
    }
    pcre2_match_data_free(data);
    pcre2_code_free(link);
    pcre2_code_free(code);
}

// What caching saves: the link pattern compiled (and JIT-compiled) again
// before every match.
void BM_CompilePerMatch(benchmark::State& state) {
    const std::u16string subject = System::Text::Utf8ToUtf16(ChatText());
    pcre2_match_data* data = pcre2_match_data_create(16, nullptr);
    for (auto _ : state) {
        PCRE2_SIZE from = 0;
        while (true) {
            pcre2_code* link = Compile(Hyperlink::TextHyperlink::kDefaultPattern, PCRE2_DOTALL);
            const int rc = pcre2_match(link, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                                       data, nullptr);
            pcre2_code_free(link);
            if (rc <= 0) break;
            from = pcre2_get_ovector_pointer(data)[1];
        }
    }
    pcre2_match_data_free(data);
}

// The two halves on their own.
void BM_ChatLinksOnly(benchmark::State& state) {
    ChatScene scene;
    scene.Tick();
    UIMeshStreams mesh = scene.links->canvasRenderer()->mesh();
    UI::VertexHelper helper(mesh);
    std::vector<UIVertex> stream;
    helper.GetUIVertexStream(stream);
    for (auto _ : state) scene.links->ScanLinks(stream);
}
void BM_ChatEmojiOnly(benchmark::State& state) {
    ChatScene scene;
    scene.Tick();
    for (auto _ : state) scene.emoji->BuildEmojiIndex();
}

BENCHMARK(BM_Floor_BareJitMatchLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatLinksOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatEmojiOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatLinksAndEmoji)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompilePerMatch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
