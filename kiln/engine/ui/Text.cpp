/*
 * Turns a string and its font settings into label geometry and preferred sizes. A setter that
 * really changes its field drops the generated layout or dirties the graphic, and OnPopulateMesh
 * later lays the string out again and adds the quads. Drawing uses m_Generator and measuring uses
 * m_LayoutGenerator, so asking for a preferred size doesn't overwrite the vertices of the mesh.
 * The text is registered with FontUpdateTracker between OnEnable and OnDisable, because a rebuilt
 * atlas makes its generated uvs stale.
 */
#include "kiln/engine/ui/Text.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"
#include "kiln/engine/ui/text/FontUpdateTracker.h"

namespace KilnEngine::UI {

// The generators, the mute flag and the font tracking are not carried over: the copy lays itself
// out afresh and is tracked from its own OnEnable.
Text::Text(const Text& other)
    : MaskableGraphic(other),
      GraphicLayoutElement(other),
      m_Text(other.m_Text),
      m_Font(other.m_Font),
      m_FontSize(other.m_FontSize),
      m_FontStyle(other.m_FontStyle),
      m_Alignment(other.m_Alignment),
      m_AlignByGeometry(other.m_AlignByGeometry),
      m_LineSpacing(other.m_LineSpacing),
      m_SupportRichText(other.m_SupportRichText),
      m_BestFit(other.m_BestFit),
      m_MinSize(other.m_MinSize),
      m_MaxSize(other.m_MaxSize),
      m_HorizontalOverflow(other.m_HorizontalOverflow),
      m_VerticalOverflow(other.m_VerticalOverflow) {}

// The tracker was given a raw this, so the text has to leave it here even when OnDisable did not
// run.
Text::~Text() { FontUpdateTracker::UntrackText(this); }

// Layout is dirtied with the vertices because the string, the font size and the wrapping also
// decide the preferred sizes.
void Text::Changed() {
    m_Generator.Invalidate();
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::set_text(std::string value) {
    if (m_Text == value) return;
    m_Text = std::move(value);
    Changed();
}

void Text::set_font(const Ref<Font>& value) {
    if (m_Font.Handle() == value.Handle()) return;
    // Untracking comes before the assignment and tracking after it, so the tracker sees the old
    // font in the first call and the new one in the second. A disabled text is left untracked
    // until OnEnable.
    FontUpdateTracker::UntrackText(this);
    m_Font = value;
    if (isActiveAndEnabled()) FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

Ref<Font> Text::fontForRendering() const { return m_Font ? m_Font : Font::GetDefault(); }

// The clamp comes before the comparison in Change: 500 is stored as 300, and a following 400 also
// clamps to 300 and dirties nothing.
void Text::set_fontSize(int value) { Change(m_FontSize, Mathf::Clamp(value, MinFontSize, MaxFontSize)); }
void Text::set_fontStyle(FontStyle value) { Change(m_FontStyle, value); }
void Text::set_alignment(TextAnchor value) { Change(m_Alignment, value); }
void Text::set_alignByGeometry(bool value) { Change(m_AlignByGeometry, value); }
void Text::set_lineSpacing(float value) { Change(m_LineSpacing, value); }
void Text::set_supportRichText(bool value) { Change(m_SupportRichText, value); }
void Text::set_resizeTextForBestFit(bool value) { Change(m_BestFit, value); }
void Text::set_resizeTextMinSize(int value) { Change(m_MinSize, Mathf::Clamp(value, MinFontSize, MaxFontSize)); }
void Text::set_resizeTextMaxSize(int value) { Change(m_MaxSize, Mathf::Clamp(value, MinFontSize, MaxFontSize)); }
void Text::set_horizontalOverflow(HorizontalWrapMode value) { Change(m_HorizontalOverflow, value); }
void Text::set_verticalOverflow(VerticalWrapMode value) { Change(m_VerticalOverflow, value); }

float Text::pixelsPerUnit() const {
    const Canvas* nearest = RawCanvas();
    return nearest ? nearest->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
    TextGenerationSettings settings;
    settings.generationExtents = extents;
    settings.fontSize = m_FontSize;
    settings.resizeTextMinSize = m_MinSize;
    settings.resizeTextMaxSize = m_MaxSize;
    settings.textAnchor = m_Alignment;
    settings.alignByGeometry = m_AlignByGeometry;
    settings.scaleFactor = pixelsPerUnit();
    settings.color = color();
    settings.font = fontForRendering();
    const RectTransform* rect = RawRectTransform();
    settings.pivot = rect ? rect->pivot() : Vector2(0.5f, 0.5f);
    settings.richText = m_SupportRichText;
    settings.lineSpacing = m_LineSpacing;
    settings.fontStyle = m_FontStyle;
    settings.resizeTextForBestFit = m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = m_HorizontalOverflow;
    settings.verticalOverflow = m_VerticalOverflow;
    return settings;
}

Ref<Texture2D> Text::mainTexture() const {
    const Ref<Font> font = fontForRendering();
    // Graphic's texture is used only when there is no default font either.
    if (font) return font->atlas();
    return Graphic::mainTexture();
}

float Text::preferredWidth() const {
    // Zero extents keep the current rect out of the wanted width. The generator measures in
    // pixels, so at a scale factor of 2 a line of 300 comes out as 150 units.
    return m_LayoutGenerator.GetPreferredWidth(m_Text, GetGenerationSettings(Vector2::zero())) / pixelsPerUnit();
}

float Text::preferredHeight() const {
    // The current width is passed since wrapping decides the number of lines, so the result holds
    // only until the width changes; the height is left 0 as it is the unknown.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(GetPixelAdjustedRect().width, 0.0f));
    return m_LayoutGenerator.GetPreferredHeight(m_Text, settings) / pixelsPerUnit();
}

void Text::FontTextureChanged() {
    // The flag is set while this text populates its own mesh, when a notice would otherwise start
    // UpdateGeometry again from inside itself.
    if (IsDestroyed() || m_DisableFontTextureRebuiltCallback) return;
    // Done before the activity check, so a hidden text drops its old uvs too.
    m_Generator.Invalidate();
    if (!IsActive()) return;
    // Inside the canvas update the mesh is remade at once: the uvs changed now.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::UpdateGeometry() {
    if (fontForRendering()) Graphic::UpdateGeometry();
}

void Text::OnPopulateMesh(VertexHelper& vertices) {
    // Laying out can make the font rebuild its atlas, hence the mute; the destructor restores the
    // flag even if the generator throws.
    FontNoticeMute mute(*this);
    AddGeneratedQuads(vertices, m_Text);
}

bool Text::AddGeneratedQuads(VertexHelper& vertices, std::string_view value) {
    // Clearing ahead of the early returns means a false result leaves an empty mesh, not the
    // previous one.
    vertices.Clear();
    const RectTransform* rect = RawRectTransform();
    if (!rect) return false;
    const TextGenerationSettings settings = GetGenerationSettings(rect->rect().size());
    m_Generator.PopulateWithErrors(value, settings, name());
    const std::vector<UIVertex>& verts = m_Generator.verts();
    if (verts.empty()) return false;
    // At a scale factor of 2 positions are multiplied by 0.5. The offset is already in units and
    // is shared by the whole text, so glyph spacing is kept.
    vertices.AddQuads(verts, 1.0f / pixelsPerUnit(), GeneratedSnapOffset());
    return true;
}

Vector2 Text::GeneratedSnapOffset() const {
    const std::vector<UIVertex>& verts = m_Generator.verts();
    if (verts.empty()) return Vector2::zero();
    // The vertex is brought to units before snapping: x 21 at a scale factor of 2 is 10.5, and if
    // that snapped to 10.75 the whole text would move by 0.25.
    const Vector2 first = Vector2(verts[0].position.x, verts[0].position.y) * (1.0f / pixelsPerUnit());
    return PixelAdjustPoint(first) - first;
}

void Text::OnEnable() {
    MaskableGraphic::OnEnable();
    // The text was untracked while disabled and may have missed an atlas rebuild, so earlier uvs
    // can't be reused.
    m_Generator.Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable() {
    // Leaving the tracker first keeps font notices out while the base class shuts down.
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

} // namespace KilnEngine::UI
