/*
 * Empties the mesh on each request, so the graphic draws nothing.
 */
#include "ui/clickable/EmptyRaycast.h"

#include "kiln/engine/ui/VertexHelper.h"

namespace UC::Clickable {

void EmptyRaycast::OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) { vertices.Clear(); }

} // namespace UC::Clickable
