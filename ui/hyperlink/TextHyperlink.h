#pragma once
// Hyperlink.TextHyperlink: a text whose link markup (found by the patterns
// of linkRegexPattern, "<a href=target>label</a>" by default) is painted in
// hylinkColor with an underline under each line of the link, and whose
// clicks on a link raise onClickLink with (target, raw markup). Indices are
// UTF-16 units of the raw text. Links and their boxes are rebuilt with the
// mesh; clicks use the boxes of the last rebuild and raise every link hit,
// in list order.
//
// A rebuild maps each raw unit to its glyph in the mesh (markup, spaces,
// tabs and line feeds draw none), colours the link glyphs and joins their
// boxes per line. A match that can't be a link (an empty one) is skipped
// with one warning naming its pattern; a pattern that does not compile is
// skipped. The rebuild allocates nothing once warm: the vertex list comes
// from a shared pool, link records and their boxes are reused, and the
// underline glyph's layout is kept.

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "ui/hyperlink/ClickLinkEvent.h"
#include "ui/hyperlink/LinkInfo.h"
#include "ui/hyperlink/ObjectPool.h"

#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/UIVertex.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace KilnEngine {
class Canvas;
}

namespace Hyperlink {

class TextHyperlink : public KilnEngine::UI::Text, public KilnEngine::EventSystems::IPointerClickHandler {
public:
    static constexpr const char* TypeName = "Hyperlink.TextHyperlink";
    static constexpr int CharVertex = 6;
    static constexpr char16_t Tab = 9;
    static constexpr char16_t LineFeed = 10;
    static constexpr char16_t Space = 32;
    static constexpr char16_t LesserThan = 60;
    static constexpr char16_t GreaterThan = 62;
    static constexpr const char* kDefaultPattern = "<a href=([^>\\n\\s]+)>(.*?)(</a>)";
    // How far an underline reaches past its line's glyphs, and its thickness.
    static constexpr float kUnderlineOverhang = 4.0f;

    using VertexList = std::vector<KilnEngine::UIVertex>;

    TextHyperlink();
    TextHyperlink(const TextHyperlink& other);

    void set_text(std::string value) override;

    KilnEngine::Ref<KilnEngine::Canvas> RootCanvas();
    void AddLink(int startIndex, std::optional<std::string> link, const std::string& content,
                 std::shared_ptr<ClickLinkEvent> onClick);
    void AddLink(int startIndex, int length, std::shared_ptr<ClickLinkEvent> onClick);
    // System::ArgumentNullException ("onClick"), ArgumentOutOfRangeException
    // ("startIndex", "length") for a link that doesn't fit the text.
    void CheckLinkException(int startIndex, int length, const std::shared_ptr<ClickLinkEvent>& onClick);
    // Forgets the links and the patterns: none is found until scripts set some.
    void CleanLink();

    const std::vector<std::shared_ptr<LinkInfo>>& links() const noexcept { return _links; }
    std::shared_ptr<ClickLinkEvent> onClickLink() const { return _onClickLink; }
    void set_onClickLink(std::shared_ptr<ClickLinkEvent> value) { _onClickLink = std::move(value); }

    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;

    static ObjectPool<VertexList>& UIVerticesPool();
    // Engine internals: the link work of a rebuild over its triangle stream
    // (the index map, the links, their boxes and colours).
    void ScanLinks(VertexList& stream);

    std::vector<std::shared_ptr<RegexPattern>> linkRegexPattern;
    std::string underline = "_";
    KilnEngine::Color underlineColor{0.0f, 0.0f, 1.0f, 1.0f};
    KilnEngine::Color hylinkColor{0.0f, 0.0f, 1.0f, 1.0f};

protected:
    void OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) override;

private:
    const std::u16string& Units();
    void BuildCharIndexMap(size_t streamSize);
    void FindLinks();
    void AddFoundLink(int startIndex, int length, size_t groupStart, size_t groupLength, bool withTarget);
    void BuildBoxes(VertexList& stream);
    void AddUnderlines(KilnEngine::UI::VertexHelper& vertices);
    std::shared_ptr<LinkInfo> NextLinkRecord();

    std::vector<std::shared_ptr<LinkInfo>> _links;
    std::vector<std::shared_ptr<LinkInfo>> m_SpareLinks;
    std::vector<int> _charIndexMap;
    KilnEngine::Ref<KilnEngine::Canvas> _root;
    std::shared_ptr<ClickLinkEvent> _onClickLink;
    KilnEngine::UIVertex _tempVerts[4];
    std::u16string m_Units;
    bool m_UnitsStale = true;
    KilnEngine::TextGenerator m_UnderlineGenerator;
    std::vector<KilnEngine::Rect> m_GlyphBoxes;
    // Patterns already warned about for an empty match.
    std::set<std::string> m_WarnedPatterns;
};

} // namespace Hyperlink
