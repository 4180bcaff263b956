// The renderers' and cameras' serialized component types.

#include "kiln/engine/assets/BuiltinSerializations.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/LineRenderer.h"
#include "kiln/engine/render/MeshRenderer.h"
#include "kiln/engine/render/SortingGroup.h"
#include "kiln/engine/render/SpriteRenderer.h"

namespace KilnEngine::detail {

namespace {

using S = ComponentSerialization;

// Builds the field list that the renderer types in this file have in common. The accessors belong
// to Renderer, but every field is declared with the concrete type R as its owner, so the result
// can stand beside R's own fields in a single Register call. R therefore has to be a type those
// Renderer accessors can be called on.
template <class R>
SerializedFields<R> RendererFields() {
    // Starts empty and grows part by part, so the list keeps the order written below: enabled,
    // sortingLayerName, sortingOrder, material. The field called material goes through the
    // sharedMaterial pair, so the key and the accessor names differ on purpose of the list, not by
    // type.
    SerializedFields<R> fields;
    // The braced list only compiles if its elements share one type, so the result of Field must
    // not depend on whether the property is a flag, a string, a number or a material.
    for (auto part : {S::Field<R>("enabled", &Renderer::enabled, &Renderer::set_enabled),
                      S::Field<R>("sortingLayerName", &Renderer::sortingLayerName, &Renderer::set_sortingLayerName),
                      S::Field<R>("sortingOrder", &Renderer::sortingOrder, &Renderer::set_sortingOrder),
                      S::Field<R>("material", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)})
        fields.fields.insert(fields.fields.end(), part.fields.begin(), part.fields.end());
    return fields;
}

} // namespace

void RegisterRenderComponentSerialization() {
    // Camera spells out its whole list and does not go through RendererFields, so a field added to
    // that helper does not reach it.
    S::Register<Camera>(Camera::TypeName, S::Field<Camera>("orthographic", &Camera::orthographic, &Camera::set_orthographic),
                        S::Field<Camera>("orthographicSize", &Camera::orthographicSize, &Camera::set_orthographicSize),
                        S::Field<Camera>("fieldOfView", &Camera::fieldOfView, &Camera::set_fieldOfView),
                        S::Field<Camera>("nearClipPlane", &Camera::nearClipPlane, &Camera::set_nearClipPlane),
                        S::Field<Camera>("farClipPlane", &Camera::farClipPlane, &Camera::set_farClipPlane),
                        S::Field<Camera>("depth", &Camera::depth, &Camera::set_depth),
                        S::Field<Camera>("cullingMask", &Camera::cullingMask, &Camera::set_cullingMask),
                        S::Field<Camera>("eventMask", &Camera::eventMask, &Camera::set_eventMask),
                        S::Field<Camera>("clearFlags", &Camera::clearFlags, &Camera::set_clearFlags),
                        S::Field<Camera>("backgroundColor", &Camera::backgroundColor, &Camera::set_backgroundColor),
                        S::Field<Camera>("rect", &Camera::rect, &Camera::set_rect));
    // The shared renderer fields come first, then the sprite's own.
    S::Register<SpriteRenderer>(SpriteRenderer::TypeName, RendererFields<SpriteRenderer>(),
                                S::Field<SpriteRenderer>("sprite", &SpriteRenderer::sprite, &SpriteRenderer::set_sprite),
                                S::Field<SpriteRenderer>("color", &SpriteRenderer::color, &SpriteRenderer::set_color),
                                S::Field<SpriteRenderer>("flipX", &SpriteRenderer::flipX, &SpriteRenderer::set_flipX),
                                S::Field<SpriteRenderer>("flipY", &SpriteRenderer::flipY, &SpriteRenderer::set_flipY),
                                S::Field<SpriteRenderer>("drawMode", &SpriteRenderer::drawMode, &SpriteRenderer::set_drawMode),
                                S::Field<SpriteRenderer>("size", &SpriteRenderer::size, &SpriteRenderer::set_size));
    // Registered by type name alone: no property of a MeshFilter is listed.
    S::Register<MeshFilter>(MeshFilter::TypeName);
    // Everything listed for a MeshRenderer comes from RendererFields, so an edit to that helper
    // changes this type's whole list.
    S::Register<MeshRenderer>(MeshRenderer::TypeName, RendererFields<MeshRenderer>());
    using LR = LineRenderer;
    // The points form one field, written back as a whole through SetPositions.
    S::Register<LR>(LR::TypeName, RendererFields<LR>(), S::Field<LR>("positions", &LR::positions, &LR::SetPositions),
                    S::Field<LR>("startWidth", &LR::startWidth, &LR::set_startWidth),
                    S::Field<LR>("endWidth", &LR::endWidth, &LR::set_endWidth),
                    S::Field<LR>("widthMultiplier", &LR::widthMultiplier, &LR::set_widthMultiplier),
                    S::Field<LR>("startColor", &LR::startColor, &LR::set_startColor),
                    S::Field<LR>("endColor", &LR::endColor, &LR::set_endColor),
                    S::Field<LR>("useWorldSpace", &LR::useWorldSpace, &LR::set_useWorldSpace),
                    S::Field<LR>("loop", &LR::loop, &LR::set_loop));
    using SG = Rendering::SortingGroup;
    // The two sorting fields share their names with those in RendererFields but use SortingGroup's
    // own accessors, so a change to one place does not carry over to the other.
    S::Register<SG>(SG::TypeName, S::Field<SG>("sortingLayerName", &SG::sortingLayerName, &SG::set_sortingLayerName),
                    S::Field<SG>("sortingOrder", &SG::sortingOrder, &SG::set_sortingOrder));
}

} // namespace KilnEngine::detail
