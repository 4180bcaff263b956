/*
 * Draws the scene in software: it walks the hierarchy, gathers canvas batches and renderers, sorts
 * them and sends their triangles to Rasterizer. Collect must run before any drawing, since the
 * units a camera sorts point into the lists it fills. Render then draws the active cameras by
 * depth and the overlay canvases last, while RenderCamera draws a single camera. All of it shares
 * one ViewState, which holds the screen, stencils, scratch buffers and shader rules, so drawing is
 * neither reentrant nor fit for several threads.
 */
#include "kiln/engine/render/ScreenView.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/detail/SceneData.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Matrix4x4.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/LayerMask.h"
#include "kiln/engine/render/LineRenderer.h"
#include "kiln/engine/render/RenderTexture.h"
#include "kiln/engine/render/Shader.h"
#include "kiln/engine/render/SortingGroup.h"
#include "kiln/engine/render/SortingLayer.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/render/UIShaders.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace KilnEngine::Rendering {

namespace {

constexpr float kByte = 255.0f;

// One draw of a canvas element. With `pop` set it is the second draw of the same mesh, made with
// the pop material after the element's children.
struct DrawItem {
    CanvasRenderer* renderer;
    bool pop;
};

// One canvas batch: a root canvas or a nested one that sorts on its own.
struct Batch {
    Canvas* canvas = nullptr;
    // Decides the render mode, the camera and the space of the clip rects, also for a nested
    // canvas that sorts on its own.
    Canvas* root = nullptr;
    int layerValue = 0;
    int order = 0;
    // Position in the hierarchy walk; it settles the order between equal layers and orders.
    int index = 0;
    std::vector<DrawItem> items;
};

struct RendererItem {
    Renderer* renderer = nullptr;
    int layerValue = 0;
    int order = 0;
    int index = 0;
    // The sorting group the renderer sorts as, when under one.
    bool grouped = false;
    int groupLayer = 0;
    int groupOrder = 0;
    int groupIndex = 0;
};

struct Group {
    bool active = false;
    int layer = 0;
    int order = 0;
    int index = 0;
};

// Something a camera draws, in sorting order.
struct Unit {
    // The first three keys place the unit among everything the camera draws, the sub keys place it
    // inside its sorting group. For a grouped renderer the first three are the group's and the sub
    // keys its own; otherwise the sub keys are 0.
    int layerValue;
    int order;
    int index;
    int subLayer;
    int subOrder;
    int subIndex;
    // Exactly one of the two pointers is set. Both point into ViewState's lists, so a unit is good
    // only until the next Collect.
    const Batch* batch;
    const RendererItem* renderer;
};

struct Projector {
    bool overlay = true;
    Matrix4x4 viewProjection;
    Rect pixels;
    bool orthographic = true;

    // Turns a world point into a raster vertex with position and w filled in; colour, uv and clip
    // position are left to the caller. In overlay mode world x and y already are pixels.
    RasterVertex At(const Vector3& world) const {
        RasterVertex v;
        if (overlay) {
            v.x = world.x;
            v.y = world.y;
            return v;
        }
        const Vector4 clip = viewProjection * Vector4(world.x, world.y, world.z, 1.0f);
        // Written as a negated test so that a NaN w is caught too, before the divisions below.
        if (!(clip.w > 0.0f)) {
            v.w = -1.0f; // behind the camera: the triangle is dropped
            return v;
        }
        // Maps -1..1 to the viewport. With clip.x = 1, clip.w = 2 and a viewport 800 wide from 0,
        // this is (0.5 * 0.5 + 0.5) * 800 = 600.
        v.x = pixels.x + (clip.x / clip.w * 0.5f + 0.5f) * pixels.width;
        v.y = pixels.y + (clip.y / clip.w * 0.5f + 0.5f) * pixels.height;
        // A w of 1 on all corners makes the rasterizer interpolate affinely, which is exact
        // without perspective.
        v.w = orthographic ? 1.0f : clip.w;
        return v;
    }
};

struct ViewState {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> screen;
    std::vector<uint8_t> screenStencil;
    // Scratch stencil for cameras that draw into a RenderTexture, which has none of its own.
    std::vector<uint8_t> textureStencil;
    std::vector<Batch> batches;
    // Batches in use this frame. Entries past it are leftovers kept for the capacity of their item
    // lists, so loops must stop here and not at batches.size().
    size_t batchCount = 0;
    std::vector<RendererItem> renderers;
    std::vector<Unit> units;
    // From here to indices: scratch for the mesh being drawn, overwritten by the next one and kept
    // between draws to avoid allocating.
    std::vector<RasterVertex> verts;
    std::vector<Vector3> points;
    std::vector<int32_t> indices;
    int counter = 0;
    // std::less<> lets RuleFor search with a string_view without building a string.
    std::map<std::string, ShaderRule, std::less<>> rules;
    std::set<std::string, std::less<>> warned;
};

// Drops all rules, registered ones included, and puts the built-in set back. The order of a rule's
// keywords matters: StateFor turns position k into bit k of the variant that the fragment function
// receives.
void BuiltInRules(std::map<std::string, ShaderRule, std::less<>>& rules) {
    rules.clear();
    for (const char* name : {Shader::UIDefault, Shader::UIDefaultFont, Shader::SpritesDefault})
        rules.emplace(name, ShaderRule{});
    rules.emplace("UI/ImageGrayable", ShaderRule{BlendMode::Alpha, true, nullptr, {}, {}});
    rules.emplace(UIShaders::OutlineName,
                  ShaderRule{BlendMode::Alpha, false, &UIShaders::Outline, {},
                             {UIShaders::OutlineKeywords[0], UIShaders::OutlineKeywords[1]}});
    rules.emplace(UIShaders::EmojiName,
                  ShaderRule{BlendMode::Alpha, false, &UIShaders::Emoji, UIShaders::EmojiTextureProperty, {}});
}

ViewState& State() {
    // Built on first use with the rules already in place, so RegisterShader can be called before
    // any frame, and never deleted.
    static auto* s_State = [] {
        auto* state = new ViewState();
        BuiltInRules(state->rules);
        return state;
    }();
    return *s_State;
}

void EnsureScreen(ViewState& state) {
    const int w = Screen::width(), h = Screen::height();
    // With an unchanged size the old picture stays, which lets a camera that doesn't clear draw
    // over it. A new size zeroes both buffers and may move them, so pointers taken earlier no
    // longer hold. At 800x600 that is 1,920,000 colour bytes and 480,000 stencil bytes.
    if (w == state.width && h == state.height && !state.screen.empty()) return;
    state.width = w;
    state.height = h;
    state.screen.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    state.screenStencil.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
}

// ---- collecting what to draw ----

Batch& NewBatch(ViewState& state, Canvas* canvas, Canvas* root, int index) {
    // Growing the vector moves the batches, which is why Walk passes a batch on as an index and
    // not as a reference.
    if (state.batchCount == state.batches.size()) state.batches.emplace_back();
    Batch& batch = state.batches[state.batchCount++];
    batch.canvas = canvas;
    batch.root = root;
    batch.layerValue = SortingLayer::GetLayerValueFromID(canvas->sortingLayerID());
    batch.order = canvas->sortingOrder();
    batch.index = index;
    // clear keeps the capacity, so a steady scene stops allocating here after the first frames.
    batch.items.clear();
    return batch;
}

// Visits a node and its children depth first, parents before children. `batch` is the index of the
// batch the node draws into, -1 outside any canvas. `group` is passed by value, so a group found
// here holds for this subtree and not for siblings.
void Walk(ViewState& state, SceneObject* node, int batch, Group group) {
    // An inactive node ends the walk of its whole subtree and takes no index.
    if (!node->activeInHierarchy()) return;
    const int index = state.counter++;
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = nullptr;
    for (size_t i = 0; i < node->GetComponentCount(); ++i) {
        Component* component = node->RawComponent(i);
        if (!canvas)
            if (auto* c = ComponentCast<Canvas>(component); c && c->enabled()) canvas = c;
        if (!renderer) renderer = ComponentCast<CanvasRenderer>(component);
        // An enabled group replaces the one inherited from above, so a renderer sorts with its
        // nearest group and nested groups don't add up.
        if (auto* g = ComponentCast<SortingGroup>(component); g && g->enabled())
            group = Group{true, SortingLayer::GetLayerValueFromID(g->sortingLayerID()), g->sortingOrder(), index};
    }
    // A nested canvas without overrideSorting opens no batch: its elements join the enclosing one
    // in hierarchy order. One that overrides gets its own batch but keeps the outer root.
    if (canvas && (batch < 0 || canvas->overrideSorting())) {
        Canvas* root = batch < 0 ? canvas : state.batches[static_cast<size_t>(batch)].root;
        NewBatch(state, canvas, root, index);
        batch = static_cast<int>(state.batchCount - 1);
    }
    bool drew = false;
    if (renderer && batch >= 0) {
        // Resets the depth for elements that won't draw; Collect numbers the others once the walk
        // is done.
        renderer->SetDepth(-1);
        if (renderer->hasMesh() && !renderer->cull()) {
            state.batches[static_cast<size_t>(batch)].items.push_back(DrawItem{renderer, false});
            drew = true;
        }
    }
    // A second pass, because a SortingGroup may stand after the renderer in the component list and
    // `group` is final only now.
    for (size_t i = 0; i < node->GetComponentCount(); ++i) {
        auto* drawn = ComponentCast<Renderer>(node->RawComponent(i));
        if (!drawn || !drawn->enabled()) continue;
        // DrawRenderer has geometry for these two kinds only.
        if (!ComponentCast<SpriteRenderer>(drawn) && !ComponentCast<LineRenderer>(drawn)) continue;
        state.renderers.push_back(RendererItem{drawn, SortingLayer::GetLayerValueFromID(drawn->sortingLayerID()),
                                               drawn->sortingOrder(), index, group.active, group.layer, group.order,
                                               group.index});
    }
    // Children come after the node's own item and so draw over it.
    for (size_t i = 0; i < node->RawChildCount(); ++i) Walk(state, node->RawChild(i), batch, group);
    // The pop draw closes the subtree. A mask with one child gives mask, child, mask again with
    // its pop material, so what follows no longer meets the mask's stencil. `drew` keeps the pair
    // together: no pop without a first draw.
    if (drew && renderer->popMaterialCount() > 0)
        state.batches[static_cast<size_t>(batch)].items.push_back(DrawItem{renderer, true});
}

void Collect(ViewState& state) {
    // Only the count goes back to 0; the batches stay for reuse.
    state.batchCount = 0;
    state.renderers.clear();
    state.counter = 0;
    for (const auto& scene : detail::Scenes::All())
        for (const auto& root : scene->roots) Walk(state, root.get(), -1, Group{});
    // Depths count from 0 in each batch. Pop items are passed over, as their renderer already has
    // its number from the first draw.
    for (size_t b = 0; b < state.batchCount; ++b) {
        int depth = 0;
        for (const DrawItem& item : state.batches[b].items)
            if (!item.pop) item.renderer->SetDepth(depth++);
    }
}

// ---- drawing ----

RasterState StateFor(ViewState& view, const Material* material, const Texture2D* texture) {
    // Starts from the defaults and overrides only what the texture and material supply. The result
    // holds bare pointers to texels, so both callers keep the textures referenced until their
    // triangles are drawn.
    RasterState raster;
    if (texture) {
        const auto pixels = texture->pixelData();
        raster.texels = pixels.data();
        // A small all-white texture (the default one) samples as no texture.
        constexpr size_t kSmall = 64 * 4;
        // White texels leave the vertex colour unchanged, so sampling them would be wasted work.
        // The limit is 256 bytes: 8x8 pixels still qualify, 8x9 don't. A texture without pixels
        // passes as well, since all_of is true for an empty range.
        if (pixels.size() <= kSmall && std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 255; }))
            raster.texels = nullptr;
        raster.textureWidth = texture->width();
        raster.textureHeight = texture->height();
        raster.bilinear = texture->filterMode() != FilterMode::Point;
        raster.repeatU = raster.repeatV = texture->wrapMode() == TextureWrapMode::Repeat;
    }
    if (!material) return raster;
    const std::string& shader = material->shaderName();
    auto rule = view.rules.find(shader);
    if (rule == view.rules.end()) {
        // insert reports true only for a new name, so each unknown shader warns once and not every
        // frame. The state keeps its defaults.
        if (view.warned.insert(shader).second)
            Debug::LogWarning("ScreenView> shader '" + shader + "' has no drawing rule here; it draws as " +
                              std::string(Shader::UIDefault));
    } else {
        const ShaderRule& found = rule->second;
        raster.blend = found.blend;
        raster.grayscale = found.grayscale;
        if (found.fragment) {
            raster.fragment = found.fragment;
            raster.varyingCount = UIVaryingCount;
            // The variant has 32 bits, and a shift by 32 or more would be undefined. With only the
            // second of two keywords enabled the variant is 2, with both it is 3.
            for (size_t k = 0; k < found.keywords.size() && k < 32; ++k)
                if (material->IsKeywordEnabled(found.keywords[k])) raster.variant |= 1u << k;
            if (!found.extraTexture.empty()) {
                // The material holds the texture for the draw.
                if (const Texture2D* extra = material->GetTexture(found.extraTexture).TryGet()) {
                    raster.extraTexture.texels = extra->pixelData().data();
                    raster.extraTexture.width = extra->width();
                    raster.extraTexture.height = extra->height();
                    raster.extraTexture.bilinear = extra->filterMode() != FilterMode::Point;
                    raster.extraTexture.repeatU = raster.extraTexture.repeatV =
                        extra->wrapMode() == TextureWrapMode::Repeat;
                }
            }
        }
    }
    // This property alone switches the stencil on; without it the other stencil properties are
    // ignored. A missing read or write mask counts as 255, all bits.
    if (material->HasProperty("_StencilComp")) {
        raster.stencil = true;
        raster.stencilCompare = static_cast<CompareFunction>(material->GetInt("_StencilComp"));
        raster.stencilPass = static_cast<StencilOp>(material->GetInt("_StencilOp"));
        raster.stencilRef = static_cast<uint8_t>(material->GetInt("_Stencil"));
        raster.stencilReadMask =
            static_cast<uint8_t>(material->HasProperty("_StencilReadMask") ? material->GetInt("_StencilReadMask") : 255);
        raster.stencilWriteMask =
            static_cast<uint8_t>(material->HasProperty("_StencilWriteMask") ? material->GetInt("_StencilWriteMask") : 255);
    }
    // Masked to the four channel bits, so 31 becomes 15.
    if (material->HasProperty("_ColorMask")) raster.colorMask = static_cast<uint8_t>(material->GetInt("_ColorMask") & 15);
    return raster;
}

Color MaterialTint(const Material* material) {
    return material && material->HasProperty("_Color") ? material->GetColor("_Color") : Color::white();
}

void DrawTriangles(const RasterTarget& target, const RasterState& raster, const std::vector<RasterVertex>& verts,
                   const std::vector<int32_t>& indices) {
    // One or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = static_cast<size_t>(indices[i]), b = static_cast<size_t>(indices[i + 1]),
                   c = static_cast<size_t>(indices[i + 2]);
        // Skips only the triangle with the bad index. A negative index turns into a huge size_t in
        // the cast, so this check covers it too.
        if (a >= verts.size() || b >= verts.size() || c >= verts.size()) continue;
        Rasterizer::DrawTriangle(target, raster, verts[a], verts[b], verts[c]);
    }
}

// uv1-uv3, tangent and normal of vertex i as varyings; the directions in
// the root canvas's space.
void ExtraChannels(const CanvasRenderer::DrawMesh& mesh, size_t i, const Matrix4x4& toCanvas, RasterVertex& v) {
    using Streams = UIMeshStreams;
    const Vector4& uv1 = Streams::At(mesh.uv1, i, Streams::kDefaultUV);
    const Vector4& uv2 = Streams::At(mesh.uv2, i, Streams::kDefaultUV);
    const Vector4& uv3 = Streams::At(mesh.uv3, i, Streams::kDefaultUV);
    const Vector4& tangent = Streams::At(mesh.tangents, i, Streams::kDefaultTangent);
    // Only x, y and z go through the matrix; w is copied unchanged below.
    const Vector3 turned = toCanvas.MultiplyVector(Vector3(tangent.x, tangent.y, tangent.z));
    const Vector3 normal = toCanvas.MultiplyVector(Streams::At(mesh.normals, i, Streams::kDefaultNormal));
    float* out = v.varyings;
    out[Uv1X] = uv1.x;
    out[Uv1Y] = uv1.y;
    out[Uv2X] = uv2.x;
    out[Uv2Y] = uv2.y;
    out[Uv3X] = uv3.x;
    out[Uv3Y] = uv3.y;
    out[TangentX] = turned.x;
    out[TangentY] = turned.y;
    out[TangentZ] = turned.z;
    out[TangentW] = tangent.w;
    out[NormalX] = normal.x;
    out[NormalY] = normal.y;
    out[NormalZ] = normal.z;
}

void DrawBatch(ViewState& view, const RasterTarget& target, const Projector& projector, const Batch& batch) {
    const Transform* rootSpace = batch.root->Owner() ? batch.root->Owner()->RawTransform() : nullptr;
    // Clip rects and the extra directions are in the root canvas's space, also when the batch
    // belongs to a nested canvas.
    const Matrix4x4 toRoot = rootSpace ? rootSpace->worldToLocalMatrix() : Matrix4x4::identity();
    for (const DrawItem& item : batch.items) {
        CanvasRenderer& renderer = *item.renderer;
        const CanvasRenderer::DrawMesh& mesh = renderer.mesh();
        Ref<Material> material = item.pop ? renderer.GetPopMaterial(0) : renderer.GetMaterial(0);
        // A material is needed from here on, because the texture fallback reads it without a
        // check.
        if (!material) material = Canvas::GetDefaultCanvasMaterial();
        Ref<Texture2D> texture = renderer.texture();
        // The renderer's own texture wins; the material's is used when it has none.
        if (!texture) texture = material->mainTexture();
        RasterState raster = StateFor(view, material.TryGet(), texture.TryGet());
        if (renderer.hasRectClipping()) {
            const Rect clip = renderer.clipRect();
            raster.clip = true;
            raster.clipMinX = clip.xMin();
            raster.clipMinY = clip.yMin();
            raster.clipMaxX = clip.xMax();
            raster.clipMaxY = clip.yMax();
            raster.softnessX = renderer.clippingSoftness().x;
            raster.softnessY = renderer.clippingSoftness().y;
        }
        const Color tint = renderer.GetColor() * MaterialTint(material.TryGet());
        // The combined group alpha fades only the alpha channel; with straight alpha blending the
        // colours must stay as they are.
        const float alpha = tint.a * CanvasGroup::CombinedAlpha(renderer.Owner());
        const Matrix4x4 toWorld = renderer.Owner()->RawTransform()->localToWorldMatrix();
        const Matrix4x4 toCanvas = toRoot * toWorld;
        view.verts.resize(mesh.positions.size());
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            // The vertex goes to world space once, and both the screen position and the clip
            // position are derived from that point.
            const Vector3 world = toWorld.MultiplyPoint3x4(mesh.positions[i]);
            RasterVertex v = projector.At(world);
            // Meshes may have fewer colours or uvs than positions: missing colours are white,
            // missing uvs stay 0.
            const Color32 c = i < mesh.colors.size() ? mesh.colors[i] : Color32(255, 255, 255, 255);
            // Bytes become 0..1 before tinting: 128 with a tint of 0.5 gives about 0.251.
            v.r = c.r / kByte * tint.r;
            v.g = c.g / kByte * tint.g;
            v.b = c.b / kByte * tint.b;
            v.a = c.a / kByte * alpha;
            if (i < mesh.uv0.size()) {
                v.u = mesh.uv0[i].x;
                v.v = mesh.uv0[i].y;
            }
            const Vector3 local = toRoot.MultiplyPoint3x4(world);
            v.cx = local.x;
            v.cy = local.y;
            // Only fragment functions read varyings, so plain draws skip this work.
            if (raster.fragment) ExtraChannels(mesh, i, toCanvas, v);
            view.verts[i] = v;
        }
        DrawTriangles(target, raster, view.verts, mesh.indices);
    }
}

// A sprite's triangles in its local space (units around the pivot).
void SpriteGeometry(const SpriteRenderer& renderer, const Sprite& sprite, std::vector<Vector3>& points,
                    std::vector<Vector4>& uvs, std::vector<int32_t>& indices) {
    points.clear();
    uvs.clear();
    indices.clear();
    // Points are relative to the pivot, so a factor of -1 mirrors the sprite around it.
    const float fx = renderer.flipX() ? -1.0f : 1.0f, fy = renderer.flipY() ? -1.0f : 1.0f;
    if (renderer.drawMode() == SpriteDrawMode::Simple || sprite.border().sqrMagnitude() == 0.0f) {
        // A borderless sprite in another mode is stretched whole. A rect 200 wide at 100 pixels
        // per unit is 2 units, so a size of 3 scales x by 1.5.
        const Vector3 scale = renderer.drawMode() == SpriteDrawMode::Simple
                                  ? Vector3(1.0f, 1.0f, 1.0f)
                                  : Vector3(renderer.size().x / (sprite.rect().width / sprite.pixelsPerUnit()),
                                            renderer.size().y / (sprite.rect().height / sprite.pixelsPerUnit()), 1.0f);
        for (size_t i = 0; i < sprite.vertices().size(); ++i) {
            points.emplace_back(sprite.vertices()[i].x * scale.x * fx, sprite.vertices()[i].y * scale.y * fy, 0.0f);
            // Read with the vertex index, so the sprite needs at least as many uvs as vertices.
            uvs.emplace_back(sprite.uv()[i].x, sprite.uv()[i].y, 0.0f, 0.0f);
        }
        for (uint16_t t : sprite.triangles()) indices.push_back(t);
        return;
    }
    // Nine parts: borders at their size, the middle stretched.
    const float ppu = sprite.pixelsPerUnit();
    const Vector4 border = sprite.border() * (1.0f / ppu);
    const Vector2 size = renderer.size();
    // The lower left corner seen from the pivot: with pivot (0.5, 0.5) and size (4, 2) it is (-2,
    // -1).
    const Vector2 origin = Vector2::Scale(-sprite.normalizedPivot(), size);
    // Each border is limited to half the size, so opposite ones can't cross. Size 4 with borders
    // of 0.5 gives 0, 0.5, 3.5, 4; size 1 with borders of 0.8 gives 0, 0.5, 0.5, 1, where the
    // middle part has no width.
    const float xs[4] = {0.0f, std::min(border.x, size.x * 0.5f), std::max(size.x - border.z, size.x * 0.5f), size.x};
    const float ys[4] = {0.0f, std::min(border.y, size.y * 0.5f), std::max(size.y - border.w, size.y * 0.5f), size.y};
    const Vector4 outer = sprite.outerUV(), inner = sprite.innerUV();
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            points.emplace_back((origin.x + xs[x]) * fx, (origin.y + ys[y]) * fy, 0.0f);
            uvs.emplace_back(us[x], vs[y], 0.0f, 0.0f);
        }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Lower left corner of the part in the 4x4 grid, stored row by row: x = 1, y = 2 is 9,
            // and its triangles are 9, 13, 14 and 14, 10, 9.
            const int i = y * 4 + x;
            for (int k : {i, i + 4, i + 5, i + 5, i + 1, i}) indices.push_back(k);
        }
}

// Builds world-space points for a sprite or line, then projects and draws them with one state.
// Points, uvs and colours must grow in step, because the last loop reads all three with the same
// index.
void DrawRenderer(ViewState& view, const RasterTarget& target, const Projector& projector, const RendererItem& item) {
    Renderer& renderer = *item.renderer;
    const Transform* transform = renderer.Owner()->RawTransform();
    const Ref<Material> material = renderer.sharedMaterial();
    const MaterialPropertyBlock& block = renderer.propertyBlock();
    Color tint = MaterialTint(material.TryGet());
    // The block's colour multiplies the material's, so white in the block changes nothing.
    if (block.HasProperty("_Color")) tint = tint * block.GetColor("_Color");
    std::vector<Vector4> uvs;
    view.points.clear();
    view.indices.clear();
    std::vector<Color> colors;
    Ref<Texture2D> texture;
    if (auto* sprite = ComponentCast<SpriteRenderer>(&renderer)) {
        const Sprite* shown = sprite->sprite().TryGet();
        if (!shown) return;
        // A texture in the property block takes the place of the sprite's own.
        texture = block.GetTexture("_MainTex") ? block.GetTexture("_MainTex") : shown->texture();
        SpriteGeometry(*sprite, *shown, view.points, uvs, view.indices);
        const Matrix4x4 toWorld = transform->localToWorldMatrix();
        for (Vector3& p : view.points) p = toWorld.MultiplyPoint3x4(p);
        colors.assign(view.points.size(), sprite->color() * tint);
    } else if (auto* line = ComponentCast<LineRenderer>(&renderer)) {
        const auto& positions = line->positions();
        const size_t count = positions.size();
        if (count < 2) return;
        // A loop has one more segment, from the last point back to the first: 4 points give 4
        // segments, against 3 when open.
        const size_t segments = line->loop() ? count : count - 1;
        for (size_t s = 0; s < segments; ++s) {
            const size_t i0 = s, i1 = (s + 1) % count;
            const Vector3 a = line->useWorldSpace() ? positions[i0] : transform->TransformPoint(positions[i0]);
            const Vector3 b = line->useWorldSpace() ? positions[i1] : transform->TransformPoint(positions[i1]);
            // Width and colour run along the point index, not the distance: of 5 points the third
            // is at 0.5 wherever it lies. At least two points are certain here, so the divisor
            // isn't 0.
            const float t0 = static_cast<float>(i0) / static_cast<float>(count - 1);
            // The closing segment ends at point 0, whose own value would be 0. Using 1 keeps that
            // segment at the end width and colour instead of fading back to the start.
            const float t1 = line->loop() && i1 == 0 ? 1.0f : static_cast<float>(i1) / static_cast<float>(count - 1);
            const float w0 = Mathf::Lerp(line->startWidth(), line->endWidth(), t0) * line->widthMultiplier() * 0.5f;
            const float w1 = Mathf::Lerp(line->startWidth(), line->endWidth(), t1) * line->widthMultiplier() * 0.5f;
            // The segment's direction turned a quarter in the XY plane, z ignored. A direction of
            // (3, 4) gives (-4, 3), length 5, and so (-0.8, 0.6).
            Vector3 side(-(b.y - a.y), b.x - a.x, 0.0f);
            const float length = side.magnitude();
            // Points that coincide in x and y have no side direction, and the division below would
            // be by 0.
            if (length <= 0.0f) continue;
            side = side * (1.0f / length);
            // Every segment has its own four points, so its indices 0 to 3 are shifted by the
            // points already there.
            const int32_t start = static_cast<int32_t>(view.points.size());
            view.points.push_back(a + side * w0);
            view.points.push_back(a - side * w0);
            view.points.push_back(b - side * w1);
            view.points.push_back(b + side * w1);
            const Color c0 = Color::Lerp(line->startColor(), line->endColor(), t0) * tint;
            const Color c1 = Color::Lerp(line->startColor(), line->endColor(), t1) * tint;
            colors.insert(colors.end(), {c0, c0, c1, c1});
            uvs.insert(uvs.end(), 4, Vector4());
            for (int k : {0, 1, 2, 2, 3, 0}) view.indices.push_back(start + k);
        }
    } else {
        return;
    }
    const RasterState raster = StateFor(view, material.TryGet(), texture.TryGet());
    view.verts.resize(view.points.size());
    for (size_t i = 0; i < view.points.size(); ++i) {
        RasterVertex v = projector.At(view.points[i]);
        v.r = colors[i].r;
        v.g = colors[i].g;
        v.b = colors[i].b;
        v.a = colors[i].a;
        v.u = uvs[i].x;
        v.v = uvs[i].y;
        view.verts[i] = v;
    }
    DrawTriangles(target, raster, view.verts, view.indices);
}

// Painter's order: there is no depth buffer, so later units cover earlier ones. Layer comes before
// order, so layer 0 with order 5 draws before layer 1 with order 0. Members of a group share the
// first three keys and therefore stay together.
void DrawUnits(ViewState& view, const RasterTarget& target, const Projector& projector) {
    std::sort(view.units.begin(), view.units.end(), [](const Unit& a, const Unit& b) {
        return std::tie(a.layerValue, a.order, a.index, a.subLayer, a.subOrder, a.subIndex) <
               std::tie(b.layerValue, b.order, b.index, b.subLayer, b.subOrder, b.subIndex);
    });
    for (const Unit& unit : view.units) {
        if (unit.batch)
            DrawBatch(view, target, projector, *unit.batch);
        else
            DrawRenderer(view, target, projector, *unit.renderer);
    }
}

Unit BatchUnit(const Batch& batch) { return Unit{batch.layerValue, batch.order, batch.index, 0, 0, 0, &batch, nullptr}; }

// A camera canvas without a camera counts as overlay. DrawCamera matches none of its cameras to
// it, so the canvas is drawn once, at the end of Render.
bool OverlayBatch(const Batch& batch) {
    const RenderMode mode = batch.root->renderMode();
    return mode == RenderMode::ScreenSpaceOverlay || (mode == RenderMode::ScreenSpaceCamera && !batch.root->worldCamera());
}

void DrawCamera(ViewState& view, Camera& camera) {
    RasterTarget target;
    RenderTexture* texture = camera.targetTexture().TryGet();
    if (texture) {
        target.width = texture->width();
        target.height = texture->height();
        // The writable pixels() creates the storage if it isn't there yet.
        target.rgba = texture->pixels().data();
        // Zeroed for each camera, so one that doesn't clear still starts with an empty stencil
        // here. On the screen the previous camera's stencil would remain.
        view.textureStencil.assign(static_cast<size_t>(target.width) * static_cast<size_t>(target.height), 0);
        target.stencil = view.textureStencil.data();
    } else {
        // RenderCamera can be called before the first Render, when there is no screen buffer yet.
        EnsureScreen(view);
        target.width = view.width;
        target.height = view.height;
        target.rgba = view.screen.data();
        target.stencil = view.screenStencil.data();
    }
    const Rect pixels = camera.pixelRect();
    // Edges are rounded, not sizes, so two viewports that meet at 400.5 both use 401 and neither
    // overlap nor leave a gap.
    target.x0 = static_cast<int>(std::lround(pixels.xMin()));
    target.y0 = static_cast<int>(std::lround(pixels.yMin()));
    target.x1 = static_cast<int>(std::lround(pixels.xMax()));
    target.y1 = static_cast<int>(std::lround(pixels.yMax()));
    const CameraClearFlags flags = camera.clearFlags();
    // Skybox is cleared like a solid colour. Flags outside this branch and the next clear nothing,
    // so the camera draws over what is there. The clear stays within the viewport set above.
    if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor) {
        const Color32 bg = camera.backgroundColor();
        const uint8_t rgba[4] = {bg.r, bg.g, bg.b, bg.a};
        Rasterizer::Clear(target, rgba, true, true);
    } else if (flags == CameraClearFlags::Depth) {
        const uint8_t none[4] = {0, 0, 0, 0};
        Rasterizer::Clear(target, none, false, true);
    }
    Projector projector;
    projector.overlay = false;
    projector.orthographic = camera.orthographic();
    // View first, then projection, since points are multiplied from the right.
    projector.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    projector.pixels = pixels;
    view.units.clear();
    for (size_t b = 0; b < view.batchCount; ++b) {
        const Batch& batch = view.batches[b];
        const RenderMode mode = batch.root->renderMode();
        // A camera canvas needs this very camera and ignores the culling mask. A world canvas
        // shows in each camera whose mask has the layer of the root's object, also when the batch
        // is a nested canvas.
        const bool mine = (mode == RenderMode::ScreenSpaceCamera && batch.root->worldCamera().TryGet() == &camera) ||
                          (mode == RenderMode::WorldSpace && batch.root->Owner() &&
                           LayerMask(camera.cullingMask()).Contains(batch.root->Owner()->layer()));
        if (mine) view.units.push_back(BatchUnit(batch));
    }
    for (const RendererItem& item : view.renderers) {
        if (!LayerMask(camera.cullingMask()).Contains(item.renderer->Owner()->layer())) continue;
        // A grouped renderer takes its place by the group's keys and carries its own as sub keys.
        // In a group of order 2, members of orders -3 and 7 both sort as 2 among the rest, and -3
        // draws before 7 within the group.
        Unit unit = item.grouped ? Unit{item.groupLayer, item.groupOrder, item.groupIndex, item.layerValue, item.order,
                                        item.index, nullptr, &item}
                                 : Unit{item.layerValue, item.order, item.index, 0, 0, 0, nullptr, &item};
        view.units.push_back(unit);
    }
    // Set only while the units draw and put back to null afterwards, not to an earlier value.
    Camera::SetCurrent(&camera);
    DrawUnits(view, target, projector);
    Camera::SetCurrent(nullptr);
}

} // namespace

void ScreenView::Render() {
    ViewState& view = State();
    EnsureScreen(view);
    const uint8_t black[4] = {0, 0, 0, 255};
    RasterTarget screen{view.width, view.height, view.screen.data(), view.screenStencil.data(), 0, 0, view.width, view.height};
    // Opaque black over the whole screen, so areas that no viewport covers don't show the previous
    // frame.
    Rasterizer::Clear(screen, black, true, true);
    // Once per frame: the cameras and the overlay pass below all draw from the same lists.
    Collect(view);
    std::vector<Ref<Camera>> cameras = Camera::allCameras();
    // Lower depth draws first and ends up underneath. The stable sort keeps cameras of equal depth
    // in the order allCameras gave, so they don't swap between frames.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth() < b->depth(); });
    for (const Ref<Camera>& camera : cameras)
        if (Camera* live = camera.TryGet(); live && live->isActiveAndEnabled()) DrawCamera(view, *live);
    view.units.clear();
    for (size_t b = 0; b < view.batchCount; ++b)
        if (OverlayBatch(view.batches[b])) view.units.push_back(BatchUnit(view.batches[b]));
    // Clears the stencil but not the colour: overlay masks must not meet values the cameras left,
    // and the cameras' picture has to stay.
    Rasterizer::Clear(screen, black, false, true);
    DrawUnits(view, screen, Projector{});
}

// Collects anew, as the scene may have changed since the last frame. Nothing is cleared beyond
// what the camera's flags ask for, and overlay canvases are not drawn.
void ScreenView::RenderCamera(Camera& camera) {
    ViewState& view = State();
    Collect(view);
    DrawCamera(view, camera);
}

int ScreenView::width() noexcept { return State().width; }
int ScreenView::height() noexcept { return State().height; }
// A view of the live buffer, empty before the first render. Later draws change what it shows, and
// a change of screen size can leave it dangling.
std::span<const uint8_t> ScreenView::pixels() noexcept { return State().screen; }

// Replaces an existing rule of that name, built-in ones included.
void ScreenView::RegisterShader(std::string name, ShaderRule rule) { State().rules.insert_or_assign(std::move(name), rule); }

ShaderRule ScreenView::RuleFor(std::string_view shaderName) {
    const auto& rules = State().rules;
    auto it = rules.find(shaderName);
    // An unknown name gives the default rule, the same one the default UI shader is registered
    // with. The result is a copy, so changing it leaves the registered rule alone.
    return it == rules.end() ? ShaderRule{} : it->second;
}

void ScreenView::ResetForTests() {
    ViewState& view = State();
    // The zero size and empty buffer make the next EnsureScreen allocate again.
    view.width = view.height = 0;
    view.screen.clear();
    view.screenStencil.clear();
    // Drops the collected items, whose pointers would outlive the test's scene objects.
    view.batchCount = 0;
    view.renderers.clear();
    view.warned.clear();
    BuiltInRules(view.rules);
}

} // namespace KilnEngine::Rendering

namespace KilnEngine {

// Works on an inactive or disabled camera too, since only ScreenView::Render checks for that.
void Camera::Render() { Rendering::ScreenView::RenderCamera(*this); }

} // namespace KilnEngine
