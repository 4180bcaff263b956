/*
 * Turns parts of a text into coloured, underlined, clickable links. Each mesh build copies the
 * generated quads into a pooled vertex list, maps text units to glyphs, runs the patterns over the
 * text, then colours each link's glyphs and merges their rectangles into one box per line.
 * Underlines are drawn from those boxes and clicks are tested against them. Text positions are
 * UTF-16 units throughout, read from a cached conversion that set_text marks as out of date.
 */
#include "ui/hyperlink/TextHyperlink.h"

#include "ui/text/Utf16Text.h"
#include "ui/text/regex/Regex16.h"

#include "foundation/extensions/ComponentExtensions.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <algorithm>
#include <limits>

using namespace KilnEngine;
using UC::TextRegex::Regex16;

namespace Hyperlink {

namespace {

// The characters counted as having no quad when the generator leaves some out.
bool IsInvisible(char16_t c) {
    return c == TextHyperlink::Space || c == TextHyperlink::Tab || c == TextHyperlink::LineFeed;
}

// Writes into a string that is already there, so a recycled record can reuse its storage.
void AssignUtf8(std::optional<std::string>& out, std::u16string_view units) {
    if (!out) out.emplace();
    UC::TextUnits::ToUtf8(units, *out);
}

} // namespace

// Shared by all instances. Lists are emptied on release, which keeps their capacity for the next
// mesh build.
ObjectPool<TextHyperlink::VertexList>& TextHyperlink::UIVerticesPool() {
    static ObjectPool<VertexList> s_Pool({}, [](VertexList& list) { list.clear(); });
    return s_Pool;
}

TextHyperlink::TextHyperlink() : _onClickLink(std::make_shared<ClickLinkEvent>()) {
    linkRegexPattern.push_back(std::make_shared<RegexPattern>(kDefaultPattern));
}

// The copy gets its own event, so listeners of the original are not called by it, and its own
// pattern objects, so editing one text's patterns leaves the other's alone. Null patterns are
// dropped, and found links are left to the copy's own mesh build.
TextHyperlink::TextHyperlink(const TextHyperlink& other)
    : Text(other),
      IPointerClickHandler(other),
      underline(other.underline),
      underlineColor(other.underlineColor),
      hylinkColor(other.hylinkColor),
      _onClickLink(std::make_shared<ClickLinkEvent>()) {
    for (const std::shared_ptr<RegexPattern>& pattern : other.linkRegexPattern)
        if (pattern) linkRegexPattern.push_back(std::make_shared<RegexPattern>(*pattern));
}

void TextHyperlink::set_text(std::string value) {
    // Only marks the cache; the conversion waits for the next Units call, so several changes in a
    // row cost one.
    m_UnitsStale = true;
    Text::set_text(std::move(value));
}

// The reference points at the cache itself, whose content is replaced by the first call after a
// text change.
const std::u16string& TextHyperlink::Units() {
    if (m_UnitsStale) {
        UC::TextUnits::ToUtf16(text(), m_Units);
        m_UnitsStale = false;
    }
    return m_Units;
}

Ref<Canvas> TextHyperlink::RootCanvas() {
    if (!_root) _root = ComponentExtensions::GetComponentInParent<Canvas>(Ref<Component>(this), false);
    return _root;
}

// Accepts only a non-empty range inside the text. With 10 units, start 7 and length 3 pass because
// 7 + 3 = 10, while length 4 throws. An empty text refuses every start.
void TextHyperlink::CheckLinkException(int startIndex, int length, const std::shared_ptr<ClickLinkEvent>& onClick) {
    if (!onClick) throw System::ArgumentNullException("onClick");
    const int units = static_cast<int>(Units().size());
    if (startIndex < 0 || startIndex > units - 1) throw System::ArgumentOutOfRangeException("startIndex");
    if (length <= 0 || startIndex + length > units) throw System::ArgumentOutOfRangeException("length");
}

// A recycled record comes back with only its boxes emptied. The caller must set or reset every
// other field, or the values of an earlier link show through.
std::shared_ptr<LinkInfo> TextHyperlink::NextLinkRecord() {
    std::shared_ptr<LinkInfo> record;
    if (m_SpareLinks.empty()) {
        record = std::make_shared<LinkInfo>();
    } else {
        record = std::move(m_SpareLinks.back());
        m_SpareLinks.pop_back();
        record->Boxes.clear();
    }
    return record;
}

// The content supplies the length and the reported text; it is not compared with what stands at
// startIndex.
void TextHyperlink::AddLink(int startIndex, std::optional<std::string> link, const std::string& content,
                            std::shared_ptr<ClickLinkEvent> onClick) {
    const int length = static_cast<int>(System::Text::Utf16Length(content));
    CheckLinkException(startIndex, length, onClick);
    std::shared_ptr<LinkInfo> record = NextLinkRecord();
    record->StartIndex = startIndex;
    record->Length = length;
    record->Link = std::move(link);
    record->Text = content;
    record->Callback = std::move(onClick);
    _links.push_back(std::move(record));
}

void TextHyperlink::AddLink(int startIndex, int length, std::shared_ptr<ClickLinkEvent> onClick) {
    CheckLinkException(startIndex, length, onClick);
    std::shared_ptr<LinkInfo> record = NextLinkRecord();
    record->StartIndex = startIndex;
    record->Length = length;
    // Left null on purpose: a click then reports the raw text of the range for both values.
    record->Link.reset();
    record->Text.reset();
    record->Callback = std::move(onClick);
    _links.push_back(std::move(record));
}

// Drops the patterns as well as the links, so later scans find nothing until a pattern is added.
void TextHyperlink::CleanLink() {
    for (std::shared_ptr<LinkInfo>& link : _links) m_SpareLinks.push_back(std::move(link));
    _links.clear();
    linkRegexPattern.clear();
}

void TextHyperlink::OnPopulateMesh(UI::VertexHelper& vertices) {
    if (!font()) return;
    FontNoticeMute mute(*this);
    if (!AddGeneratedQuads(vertices, text())) return;
    std::shared_ptr<VertexList> stream = UIVerticesPool().Get();
    // Returns the list to the pool on every way out, including an exception from the scan.
    struct GiveBack {
        std::shared_ptr<VertexList>& list;
        ~GiveBack() { UIVerticesPool().Release(list); }
    } giveBack{stream};
    vertices.GetUIVertexStream(*stream);
    ScanLinks(*stream);
    // The scan recoloured the copied stream, not the helper, so the helper is emptied and refilled
    // from it. Underlines come last, which keeps their quads out of the glyph map.
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(*stream);
    AddUnderlines(vertices);
}

// The boxes need both earlier results: the unit-to-glyph map and the list of links.
void TextHyperlink::ScanLinks(VertexList& stream) {
    BuildCharIndexMap(stream.size());
    FindLinks();
    BuildBoxes(stream);
}

// Fills, for each text unit, the index of the glyph quad it belongs to. The map grows but does not
// shrink, so after a shorter text its tail may hold old entries.
void TextHyperlink::BuildCharIndexMap(size_t streamSize) {
    const std::u16string& units = Units();
    const size_t length = units.size();
    if (_charIndexMap.size() < length) _charIndexMap.resize(length);
    // Fewer than CharVertex vertices per unit means that some units got no quad. Otherwise every
    // unit has its own and the map is the identity.
    const bool verticesReduced = streamSize < length * CharVertex;
    if (!verticesReduced) {
        for (size_t i = 0; i < _charIndexMap.size(); ++i) _charIndexMap[i] = static_cast<int>(i);
        return;
    }
    const bool rich = supportRichText();
    int d = 0;
    int* map = _charIndexMap.data();
    size_t i = 0;
    // Runs rather than a state per unit: inside a tag every unit maps to
    // the same glyph, so only the runs between tags carry a count.
    while (i < length) {
        // Outside markup: each drawn unit is its glyph, each space one less.
        for (; i < length; ++i) {
            const char16_t c = units[i];
            if (rich && c == LesserThan) break;
            // The shift drops before the entry is written, so a space maps to the glyph before it:
            // "a b" gives 0, 0, 1.
            d -= static_cast<int>(IsInvisible(c));
            map[i] = std::max(0, static_cast<int>(i) + d);
        }
        if (i >= length) break;
        // A tag: its units up to '>' name the glyph after it, '>' the one before.
        const int next = static_cast<int>(i) + d;
        const size_t open = i;
        for (; i < length && (i == open || units[i] != GreaterThan); ++i) map[i] = std::max(0, next);
        if (i < length) {
            map[i] = std::max(0, next - 1);
            // Chosen so that the unit after '>' maps to next. In "a<b>c", next is 1 and '>' is at
            // 3, so d becomes -3 and c at 4 maps to glyph 1.
            d = next - 1 - static_cast<int>(i);
            ++i;
        }
    }
}

void TextHyperlink::FindLinks() {
    // The old records go to the spare list first, so the matches below can take them again.
    for (std::shared_ptr<LinkInfo>& link : _links) m_SpareLinks.push_back(std::move(link));
    _links.clear();
    const std::u16string& units = Units();
    for (const std::shared_ptr<RegexPattern>& entry : linkRegexPattern) {
        if (!entry) continue;
        const std::shared_ptr<Regex16> scan = Regex16::Get(entry->pattern, UC::TextRegex::DotAll);
        if (!scan) continue;
        // Matches are found with DotAll, then tested without it. One whose dots had to cross a
        // line break can fail that test and is kept as a link without target or text.
        const std::shared_ptr<Regex16> whole = Regex16::Get(entry->pattern, UC::TextRegex::None);
        scan->ForEach(units, [&](const Regex16::Match& match) {
            const std::u16string_view value = std::u16string_view(units).substr(match.start(), match.length());
            const bool withTarget = whole && whole->IsMatch(value);
            // The first capture group is the target. If the pattern has none, or it took no part
            // in the match, the target becomes an empty string at the match start.
            const Regex16::Group& target = match.groups[match.groupCount > 1 ? 1 : 0];
            try {
                // A pattern that can match nothing yields length 0, which the range check refuses
                // by throwing.
                AddFoundLink(static_cast<int>(match.start()), static_cast<int>(match.length()),
                             match.groupCount > 1 && target.matched ? target.start : match.start(),
                             match.groupCount > 1 && target.matched ? target.length : 0, withTarget);
            } catch (const System::ArgumentException& e) {
                // One warning per pattern: a chat full of such matches would flood the log.
                if (m_WarnedPatterns.insert(entry->pattern).second)
                    Debug::LogWarning(System::Format("TextHyperlink.OnPopulateMesh, pattern \"{0}\" gave a match that "
                                                     "is no link ({1}); such matches are skipped",
                                                     entry->pattern, std::string(e.what())));
            }
            return true;
        });
    }
}

// groupStart counts from the start of the whole text, not of the match.
void TextHyperlink::AddFoundLink(int startIndex, int length, size_t groupStart, size_t groupLength,
                                 bool withTarget) {
    CheckLinkException(startIndex, length, _onClickLink);
    std::shared_ptr<LinkInfo> record = NextLinkRecord();
    record->StartIndex = startIndex;
    record->Length = length;
    if (withTarget) {
        // Reading the cache directly is fine here because the check above has just refreshed it
        // through Units.
        const std::u16string_view units(m_Units);
        AssignUtf8(record->Link, units.substr(groupStart, groupLength));
        AssignUtf8(record->Text, units.substr(static_cast<size_t>(startIndex), static_cast<size_t>(length)));
    } else {
        record->Link.reset();
        record->Text.reset();
    }
    record->Callback = _onClickLink;
    _links.push_back(std::move(record));
}

// Colours the glyphs of each link in the stream and leaves one box per covered line in the link.
void TextHyperlink::BuildBoxes(VertexList& stream) {
    const Color32 linkColor = hylinkColor;
    const size_t size = stream.size();
    const int mapped = static_cast<int>(_charIndexMap.size());
    for (const std::shared_ptr<LinkInfo>& link : _links) {
        const int lastIndex = link->StartIndex + link->Length - 1;
        if (link->StartIndex < 0 || lastIndex >= mapped) continue;
        const int first = _charIndexMap[static_cast<size_t>(link->StartIndex)];
        const int last = _charIndexMap[static_cast<size_t>(lastIndex)];
        std::vector<Rect>& boxes = link->Boxes;
        boxes.clear();
        // Both ends are inclusive. The size test stops at the last complete quad, for texts with
        // fewer glyphs than the map names. A link over "<b>" alone in "a<b>c" runs from 1 to 0 and
        // gets no box.
        for (int g = first; g <= last && static_cast<size_t>(g) * CharVertex + CharVertex <= size; ++g) {
            float minX = std::numeric_limits<float>::max(), minY = minX;
            float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
            for (size_t v = static_cast<size_t>(g) * CharVertex; v < static_cast<size_t>(g) * CharVertex + CharVertex;
                 ++v) {
                UIVertex& vertex = stream[v];
                vertex.color = linkColor;
                minX = std::min(minX, vertex.position.x);
                minY = std::min(minY, vertex.position.y);
                maxX = std::max(maxX, vertex.position.x);
                maxY = std::max(maxY, vertex.position.y);
            }
            boxes.push_back(Rect::MinMaxRect(minX, minY, maxX, maxY));
        }
        // One box per line: a box further left than the one before starts a new line.
        size_t lines = 0;
        float previousLeft = 0.0f;
        // Merges in place: lines never exceeds i, so no box is overwritten before it is read. Left
        // edges 10, 20, 30, 5, 15 give two lines, because 5 is less than 30.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Rect box = boxes[i];
            // The first box must open a line whatever its position, since there is no earlier line
            // to widen.
            if (lines > 0 && box.xMin() >= previousLeft) {
                Rect& line = boxes[lines - 1];
                line = Rect::MinMaxRect(std::min(line.xMin(), box.xMin()), std::min(line.yMin(), box.yMin()),
                                        std::max(line.xMax(), box.xMax()), std::max(line.yMax(), box.yMax()));
            } else {
                boxes[lines++] = box;
            }
            previousLeft = box.xMin();
        }
        boxes.resize(lines);
    }
}

// Lays out the underline string once and stretches its quad under every box. A string that does
// not yield exactly one quad draws no underlines.
void TextHyperlink::AddUnderlines(UI::VertexHelper& vertices) {
    const RectTransform* rect = RectTransform::RawOf(Owner());
    if (!rect || _links.empty()) return;
    m_UnderlineGenerator.Populate(underline, GetGenerationSettings(rect->rect().size()));
    const std::vector<UIVertex>& glyph = m_UnderlineGenerator.verts();
    if (glyph.size() != 4) return;
    const Color32 lineColor = underlineColor;
    for (const std::shared_ptr<LinkInfo>& link : _links) {
        for (const Rect& box : link->Boxes) {
            const Vector2 start(box.xMin(), box.yMin()), end(box.xMax(), box.yMin());
            for (size_t i = 0; i < 4; ++i) {
                _tempVerts[i] = glyph[i];
                _tempVerts[i].color = lineColor;
            }
            // Corners run top left, top right, bottom right, bottom left. The line hangs below the
            // box's lower edge, is kUnderlineOverhang thick and sticks out by the same amount on
            // both sides; the other vertex data stays the glyph's.
            _tempVerts[0].position = Vector3(start.x - kUnderlineOverhang, start.y, 0);
            _tempVerts[1].position = Vector3(end.x + kUnderlineOverhang, end.y, 0);
            _tempVerts[2].position = Vector3(end.x + kUnderlineOverhang, end.y - kUnderlineOverhang, 0);
            _tempVerts[3].position = Vector3(start.x - kUnderlineOverhang, start.y - kUnderlineOverhang, 0);
            vertices.AddUIVertexQuad(_tempVerts);
        }
    }
}

// Brings the click into the text's local space, where the boxes are, then raises the event of
// every link hit, not just the first.
void TextHyperlink::OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) {
    const Ref<Canvas> canvas = RootCanvas();
    Vector3 local;
    if (!canvas) {
        local = Vector3();
    } else if (canvas->renderMode() == RenderMode::ScreenSpaceOverlay) {
        // On an overlay canvas screen pixels serve as world coordinates, so no camera is involved.
        local = transform()->InverseTransformPoint(Vector3(eventData.position.x, eventData.position.y, 0));
    } else {
        Vector2 point;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), eventData.position,
                                                                 eventData.pressEventCamera(), point);
        local = Vector3(point.x, point.y, 0);
    }
    // Listeners may rebuild this text: walk a copy.
    const std::vector<std::shared_ptr<LinkInfo>> hits = _links;
    for (const std::shared_ptr<LinkInfo>& link : hits) {
        // Left and lower edges count as inside, right and upper ones do not, so a click on an edge
        // shared by two boxes hits one. A box from 10 with width 20 takes 10 but not 30.
        const bool hit = std::any_of(link->Boxes.begin(), link->Boxes.end(), [&](const Rect& box) {
            return box.xMin() <= local.x && local.x < box.xMin() + box.width && box.yMin() <= local.y &&
                   local.y < box.yMin() + box.height;
        });
        if (!hit || !link->Callback) continue;
        std::string raw;
        // Asked for again on each hit, since a listener called before may have changed the text.
        const std::u16string& units = Units();
        if (!link->Link || !link->Text) {
            // The text may be shorter by now than when the link was found, and substr throws on a
            // start past the end. Start 8 in a text of 5 units becomes 5 and gives an empty
            // string.
            const size_t start = std::min(units.size(), static_cast<size_t>(std::max(0, link->StartIndex)));
            UC::TextUnits::ToUtf8(
                std::u16string_view(units).substr(start, static_cast<size_t>(std::max(0, link->Length))), raw);
        }
        link->Callback->Invoke(link->Link ? *link->Link : raw, link->Text ? *link->Text : raw);
    }
}

} // namespace Hyperlink
