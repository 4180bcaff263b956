/*
 * Takes the mesh the base image built and shifts its vertex 0 by m_slope; a mesh without vertices
 * is left alone.
 */
#include "ui/image/ImageSlope.h"

#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

namespace UC::Image_ {

void ImageSlope::OnPopulateMesh(UI::VertexHelper& vertices) {
    Image::OnPopulateMesh(vertices);
    if (vertices.currentVertCount() < 1) return;
    UIVertex first;
    vertices.PopulateUIVertex(first, 0);
    first.position.x += m_slope;
    vertices.SetUIVertex(first, 0);
}

} // namespace UC::Image_
