/*
 * Builds hyperlink texts on a canvas, steps frames so that their geometry is rebuilt, and checks
 * the links found, their boxes, the drawn vertices and the events that clicks raise. Link makes
 * the component and records its events in clicks, Oracle lays out the visible text separately to
 * get the expected box, and ClickAt hands a pointer event straight to the component. After
 * changing the patterns, a test must mark the vertices dirty and step a frame before it reads the
 * links again. The object pool is tested on its own at the end, without the fixture.
 */
#include "UIComponentTestSupport.h"

#include "ui/hyperlink/ObjectPool.h"
#include "ui/hyperlink/TextHyperlink.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include "support/ScriptedPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace KilnEngine;
using namespace UITests;
using Hyperlink::TextHyperlink;

namespace {

// Tells whether the font notice is muted.
class ProbeHyperlink : public TextHyperlink {
public:
    static constexpr const char* TypeName = "Tests.ProbeHyperlink";
    bool muted() const { return m_DisableFontTextureRebuiltCallback; }
};

class HyperlinkTest : public UIComponentTest {
protected:
    HyperlinkTest() : canvas(MakeCanvas()), font(Font::CreateBoxFont()) {}

    // Makes a child of the canvas with a 20-pixel box font, whose glyphs are 10 pixels wide, so a
    // size in pixels decides how many glyphs fit on a line. The listener captures the fixture, so
    // links must not raise events after the test ends.
    Ref<ProbeHyperlink> Link(const std::string& text, Vector2 size = {400, 100}) {
        Ref<SceneObject> object = MakeRect("Link", Ref<SceneObject>(canvas->Owner()), size);
        Ref<ProbeHyperlink> link = object->AddComponent<ProbeHyperlink>();
        link->set_font(font);
        link->set_fontSize(20);
        link->set_text(text);
        link->onClickLink()->AddListener(Hyperlink::ClickLinkEvent::Listener(
            [this](std::string target, std::string markup) { clicks.emplace_back(target, markup); }));
        // The links are found during the rebuild, so a test that read them before this frame would
        // see an empty list.
        frames.Step();
        return link;
    }
    // The box around quads [first, last] of `plain` laid out as the link's text is.
    Rect Oracle(const Ref<ProbeHyperlink>& link, const std::string& plain, int first, int last) {
        // Uses the link's own generation settings and rect size, so that wrapping and alignment
        // match and only the markup differs. The indices count quads, not characters: spaces give
        // no quad, so in "Go here" the label is quads 2 to 5.
        TextGenerator generator;
        generator.Populate(plain, link->GetGenerationSettings(link->rectTransform()->rect().size()));
        const auto& verts = generator.verts();
        // The bounds start inverted so that the first vertex replaces all four. An empty range,
        // with first above last, would leave them inverted.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (int q = first; q <= last; ++q)
            for (int v = 0; v < 4; ++v) {
                const Vector3& p = verts[static_cast<size_t>(q * 4 + v)].position;
                minX = std::min(minX, p.x), minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
            }
        return Rect::MinMaxRect(minX, minY, maxX, maxY);
    }
    // Calls the handler directly, so neither raycasting nor an event system is involved. World x
    // and y are used as the screen position, which relies on the canvas mapping one to the other
    // unchanged.
    void ClickAt(const Ref<ProbeHyperlink>& link, Vector2 local) {
        const Vector3 screen = link->transform()->TransformPoint(Vector3(local.x, local.y, 0));
        EventSystems::PointerEventData data(nullptr);
        data.position = Vector2(screen.x, screen.y);
        link->OnPointerClick(data);
    }
    static void ExpectRect(const Rect& actual, const Rect& expected) {
        EXPECT_NEAR(actual.xMin(), expected.xMin(), 1e-3f);
        EXPECT_NEAR(actual.xMax(), expected.xMax(), 1e-3f);
        EXPECT_NEAR(actual.yMin(), expected.yMin(), 1e-3f);
        EXPECT_NEAR(actual.yMax(), expected.yMax(), 1e-3f);
    }

    Ref<Canvas> canvas;
    Ref<Font> font;
    // Target and markup of each event, in the order raised.
    std::vector<std::pair<std::string, std::string>> clicks;
};

TEST_F(HyperlinkTest, OneLinkBoxesItsLabelAndAClickRaisesTargetAndMarkup) {
    const std::string markup = "<a href=shop>here</a>";
    Ref<ProbeHyperlink> link = Link("Go " + markup);
    ASSERT_EQ(link->links().size(), 1u);
    const Hyperlink::LinkInfo& info = *link->links()[0];
    EXPECT_EQ(info.Link, "shop");
    EXPECT_EQ(info.Text, markup);
    // StartIndex and Length count the raw text with its markup and spaces, so the link starts at 3
    // here although its first quad is number 2.
    EXPECT_EQ(info.StartIndex, 3);
    EXPECT_EQ(info.Length, static_cast<int>(markup.size()));
    ASSERT_EQ(info.Boxes.size(), 1u);
    ExpectRect(info.Boxes[0], Oracle(link, "Go here", 2, 5));

    const auto stream = Stream(link);
    // G, o, h, e, r, e and one underline, six vertices each.
    ASSERT_EQ(stream.size(), 7u * 6u);
    // With six vertices a quad, index 0 is the G, 12 is the h after two plain glyphs, and 36 is
    // the underline after six glyphs.
    EXPECT_EQ(stream[0].color, Color32(255, 255, 255, 255)) << "plain glyphs keep their colour";
    EXPECT_EQ(stream[12].color, Color32(0, 0, 255, 255)) << "link glyphs in the link colour";
    EXPECT_NEAR(stream[36].position.x, info.Boxes[0].xMin() - 4.0f, 1e-3f) << "the underline overhangs by 4";

    ClickAt(link, info.Boxes[0].center());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(std::string("shop"), markup));
    // Five pixels left of the box is also beyond the underline's overhang of 4, so the point
    // touches nothing that belongs to the link.
    ClickAt(link, Vector2(info.Boxes[0].xMin() - 5.0f, info.Boxes[0].center().y));
    EXPECT_EQ(clicks.size(), 1u) << "outside the box";
}

TEST_F(HyperlinkTest, APointerClickOnTheLinkTextReachesItsListenersThroughTheEventSystem) {
    // The event system, its input module and the raycaster on the canvas are all needed for a
    // scripted click to reach the component, unlike with ClickAt.
    Ref<SceneObject> system = Make("EventSystem");
    system->AddComponent<EventSystems::EventSystem>();
    system->AddComponent<EventSystems::StandaloneInputModule>();
    canvas->gameObject()->AddComponent<UI::GraphicRaycaster>();
    KilnTests::ScriptedPointer pointer(frames);
    const std::string markup = "<a href=shop>here</a>";
    Ref<ProbeHyperlink> link = Link("Go " + markup);
    ASSERT_EQ(link->links().size(), 1u);
    // Copied rather than referenced, so the rect stays valid if a later frame rebuilds the list of
    // links.
    const Rect box = link->links()[0]->Boxes[0];
    auto screenOf = [&](Vector2 local) { return Vector2(link->transform()->TransformPoint(Vector3(local.x, local.y, 0))); };

    pointer.Click(screenOf(Vector2(box.xMin() - 15.0f, box.center().y)));
    EXPECT_TRUE(clicks.empty()) << "on the plain text before the link";
    pointer.Click(screenOf(box.center()));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(std::string("shop"), markup));
}

TEST_F(HyperlinkTest, AWrappedLinkHasTwoLineBoxesTwoUnderlinesAndOneEvent) {
    // Ten-pixel glyphs in a 100 wide box: "aaaa bbbb" fits, "cccc" wraps.
    Ref<ProbeHyperlink> link = Link("aaaa <a href=x>bbbb cccc</a>", {100, 100});
    ASSERT_EQ(link->links().size(), 1u);
    const auto& boxes = link->links()[0]->Boxes;
    ASSERT_EQ(boxes.size(), 2u);
    // The first line takes 9 characters, 90 of the 100 pixels; with the last word it would need
    // 140. Without the two spaces, the label's words are quads 4 to 7 and 8 to 11.
    ExpectRect(boxes[0], Oracle(link, "aaaa bbbb cccc", 4, 7));
    ExpectRect(boxes[1], Oracle(link, "aaaa bbbb cccc", 8, 11));
    EXPECT_EQ(Stream(link).size(), (12u + 2u) * 6u);
    ClickAt(link, boxes[1].center());
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(HyperlinkTest, OverlappingLinksAllRaiseInListOrder) {
    Ref<ProbeHyperlink> link = Link("<a href=one>here</a>");
    // Group 1 of a pattern becomes the target and the whole match becomes the text, so this one
    // yields "er" and "here". It matches inside the label of the first link, which gives both
    // links the same glyphs.
    link->linkRegexPattern.push_back(std::make_shared<Hyperlink::RegexPattern>("h(er)e"));
    // Adding to the pattern list does not rebuild anything by itself.
    link->SetVerticesDirty();
    frames.Step();
    ASSERT_EQ(link->links().size(), 2u);
    ClickAt(link, link->links()[1]->Boxes[0].center());
    ASSERT_EQ(clicks.size(), 2u);
    // The default pattern comes first in the list, so its link is raised first, even though the
    // click was aimed at the box of the second.
    EXPECT_EQ(clicks[0].first, "one");
    EXPECT_EQ(clicks[1], std::make_pair(std::string("er"), std::string("here")));
}

TEST_F(HyperlinkTest, WithAGlyphPerUnitTheMapIsTheIdentity) {
    // No markup, no spaces: one glyph per unit, and the bracket glyphs belong to the link.
    Ref<ProbeHyperlink> link = Link("ab[cd]");
    // Removes the default pattern, leaving the bracket pattern as the only one. Its target is the
    // inner "cd", while the box spans the whole match, quads 2 to 5.
    link->CleanLink();
    link->linkRegexPattern.push_back(std::make_shared<Hyperlink::RegexPattern>("\\[(\\w+)\\]"));
    link->SetVerticesDirty();
    frames.Step();
    ASSERT_EQ(link->links().size(), 1u);
    EXPECT_EQ(link->links()[0]->Link, "cd");
    ExpectRect(link->links()[0]->Boxes[0], Oracle(link, "ab[cd]", 2, 5));
}

TEST_F(HyperlinkTest, CleanLinkFindsNothingUntilPatternsComeBack) {
    Ref<ProbeHyperlink> link = Link("<a href=s>x</a>");
    link->CleanLink();
    // The links are gone at once, before any rebuild; the frame below then shows that a rebuild
    // without patterns does not bring them back.
    EXPECT_TRUE(link->links().empty());
    EXPECT_TRUE(link->linkRegexPattern.empty());
    link->SetVerticesDirty();
    frames.Step();
    EXPECT_TRUE(link->links().empty());
    link->linkRegexPattern.push_back(std::make_shared<Hyperlink::RegexPattern>(TextHyperlink::kDefaultPattern));
    link->SetVerticesDirty();
    frames.Step();
    EXPECT_EQ(link->links().size(), 1u);
}

TEST_F(HyperlinkTest, WideAndAstralCharactersBeforeALinkKeepItsBox) {
    // A CJK glyph, then an astral character (two units: a glyph and an empty quad).
    Ref<ProbeHyperlink> link = Link("\xE4\xB8\xAD\xF0\x9F\x98\x80<a href=t>ab</a>");
    ASSERT_EQ(link->links().size(), 1u);
    EXPECT_EQ(link->links()[0]->StartIndex, 3) << "UTF-16 units";
    // The quads are 0 for the first character, 1 and 2 for the pair, then 3 and 4 for the label.
    // The literal is split because "a" and "b" are hex digits and would otherwise extend the last
    // escape.
    ExpectRect(link->links()[0]->Boxes[0], Oracle(link, "\xE4\xB8\xAD\xF0\x9F\x98\x80" "ab", 3, 4));
}

TEST_F(HyperlinkTest, ALabelAcrossALineFeedIsALinkWithoutTarget) {
    const std::string markup = "<a href=t>a\nb</a>";
    Ref<ProbeHyperlink> link = Link(markup);
    ASSERT_EQ(link->links().size(), 1u);
    // A match whose target group yields nothing is still a link. Its click passes the whole markup
    // in place of the target, so both arguments are equal.
    EXPECT_FALSE(link->links()[0]->Link.has_value());
    ClickAt(link, link->links()[0]->Boxes[0].center());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(markup, markup)) << "both from the raw text";
}

TEST_F(HyperlinkTest, AnEmptyMatchIsSkippedWithOneWarningAndNothingLeaks) {
    Ref<ProbeHyperlink> link = Link("Go <a href=shop>here</a>");
    // The pool is shared by all links, so the count is compared with a baseline, taken after the
    // first rebuild has already filled it.
    const int pooled = TextHyperlink::UIVerticesPool().Count();
    // Matches the empty string wherever there is no z, so this text gives many empty matches. Two
    // rebuilds follow, to show that the warning is not repeated for each match or each frame.
    link->linkRegexPattern.push_back(std::make_shared<Hyperlink::RegexPattern>("z*"));
    link->SetVerticesDirty();
    frames.Step();
    link->SetVerticesDirty();
    frames.Step();
    EXPECT_EQ(link->links().size(), 1u) << "the real link still draws";
    EXPECT_EQ(TextHyperlink::UIVerticesPool().Count(), pooled);
    EXPECT_EQ(TextHyperlink::UIVerticesPool().UsedCount(), 0);
    EXPECT_FALSE(link->muted());
    EXPECT_EQ(logs.Count(LogType::Warning), 1);
    EXPECT_TRUE(logs.Contains("z*"));
}

TEST_F(HyperlinkTest, APatternThatDoesNotCompileIsLoggedOnceAndSkipped) {
    Ref<ProbeHyperlink> link = Link("Go <a href=shop>here</a>");
    link->linkRegexPattern.push_back(std::make_shared<Hyperlink::RegexPattern>("(unclosed"));
    // The second rebuild meets the same broken pattern again and must not log it a second time.
    for (int i = 0; i < 2; ++i) {
        link->SetVerticesDirty();
        frames.Step();
    }
    EXPECT_EQ(link->links().size(), 1u);
    EXPECT_EQ(logs.Count(LogType::Error), 1);
}

TEST_F(HyperlinkTest, AddLinkCalledDirectlyStillRaises) {
    Ref<ProbeHyperlink> link = Link("abc");
    auto event = std::make_shared<Hyperlink::ClickLinkEvent>();
    // The text has 3 characters, so the valid starts are 0 to 2. Start 1 with length 3 would end
    // at 4, past the text, and a length of 0 is refused as well.
    EXPECT_THROW(link->AddLink(0, 1, nullptr), System::ArgumentNullException);
    EXPECT_THROW(link->AddLink(-1, 1, event), System::ArgumentOutOfRangeException);
    EXPECT_THROW(link->AddLink(3, 1, event), System::ArgumentOutOfRangeException);
    EXPECT_THROW(link->AddLink(1, 0, event), System::ArgumentOutOfRangeException);
    EXPECT_THROW(link->AddLink(1, 3, event), System::ArgumentOutOfRangeException);
    // This overload takes the length from the label: "bc" gives 2, which ends exactly at the end
    // of the text. The single link afterwards shows that the refused calls added none.
    link->AddLink(1, std::string("t"), "bc", event);
    ASSERT_EQ(link->links().size(), 1u);
    EXPECT_EQ(link->links()[0]->Length, 2);
}

TEST(ObjectPoolTest, CountsWhatItMadeAndWarnsOfAReleaseOnTop) {
    int released = 0;
    Hyperlink::ObjectPool<std::vector<int>> pool({}, [&released](std::vector<int>& list) {
        list.clear();
        ++released;
    });
    // Two calls with nothing to reuse make two objects. Count covers both, whether lent out or
    // returned, so it stays at 2 after the release.
    auto a = pool.Get();
    auto b = pool.Get();
    a->push_back(1);
    pool.Release(a);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(pool.UnusedCount(), 1);
    EXPECT_EQ(pool.UsedCount(), 1);
    EXPECT_TRUE(a->empty());
    // There is no fixture here to collect the log, so the test captures it itself, just before the
    // release that has to warn.
    UITests::LogCapture logs;
    pool.Release(a);
    EXPECT_TRUE(logs.Contains("试图归还已经归还的对象。"));
    // The release callback runs for the repeated release too, warning or not.
    EXPECT_EQ(released, 2);
    EXPECT_TRUE(pool.Get() == a);
}

} // namespace
