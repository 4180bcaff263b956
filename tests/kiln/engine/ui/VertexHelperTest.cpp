/*
 * Checks how the vertex helper stores UI vertices in separate streams and gives them back.
 * Optional streams stay empty while they would hold just default values, and are filled for the
 * earlier vertices once one value differs. The tests read vertices back, look at the streams
 * directly, fill a mesh, compare the bulk quad call with the one-quad call, and check who owns the
 * streams after a copy.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/render/Mesh.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace KilnTests {
namespace {

using namespace KilnEngine;
using UI::VertexHelper;

class VertexHelperTest : public EngineTest {};

// Leaves uv1 to uv3, the normal and the tangent at their defaults, so a test can move one of them
// off its default and see which stream gets filled.
UIVertex Vert(float x, float y) {
    UIVertex v;
    v.position = Vector3(x, y, 0.5f);
    v.color = Color32(10, 20, 30, 40);
    v.uv0 = Vector4(x / 10.0f, y / 10.0f, 0, 0);
    return v;
}

// Compares through the streams' own Same because == would not do: NaN never equals itself, and 0
// equals -0.
bool SameBits(const UIVertex& a, const UIVertex& b) {
    return UIMeshStreams::Same(a.position, b.position) && UIMeshStreams::Same(a.uv0, b.uv0) &&
           UIMeshStreams::Same(a.uv1, b.uv1) && UIMeshStreams::Same(a.uv2, b.uv2) &&
           UIMeshStreams::Same(a.uv3, b.uv3) && UIMeshStreams::Same(a.normal, b.normal) &&
           UIMeshStreams::Same(a.tangent, b.tangent) && a.color.r == b.color.r && a.color.a == b.color.a;
}

TEST_F(VertexHelperTest, StreamsNobodySetStayEmptyAndReadAsTheDefaults) {
    VertexHelper helper;
    helper.AddVert(Vector3(1, 2, 0), Color32(1, 2, 3, 4), Vector4(0.5f, 0.5f, 0, 0));
    helper.AddVert(Vert(3, 4));
    EXPECT_EQ(helper.currentVertCount(), 2);
    EXPECT_TRUE(helper.streams().uv1.empty());
    EXPECT_TRUE(helper.streams().normals.empty());
    EXPECT_TRUE(helper.streams().tangents.empty());
    UIVertex read;
    // The normal and tangent streams are empty here, so the values read for this vertex come from
    // the defaults.
    helper.PopulateUIVertex(read, 1);
    EXPECT_TRUE(SameBits(read, Vert(3, 4)));
    EXPECT_EQ(read.normal, Vector3(0, 0, -1));
    EXPECT_EQ(read.tangent, Vector4(1, 0, 0, -1));
}

TEST_F(VertexHelperTest, TheFirstValueOffTheDefaultFillsTheStreamBehindIt) {
    VertexHelper helper;
    helper.AddVert(Vert(0, 0));
    helper.AddVert(Vert(1, 0));
    // The third vertex is the first with a uv1, so entries 0 and 1 are filled in behind it and the
    // stream jumps from 0 to 3. The uv2 stream is judged on its own and stays empty.
    UIVertex marked = Vert(2, 0);
    marked.uv1 = Vector4(7, 8, 9, 10);
    helper.AddVert(marked);
    ASSERT_EQ(helper.streams().uv1.size(), 3u);
    EXPECT_EQ(helper.streams().uv1[0], Vector4());
    EXPECT_EQ(helper.streams().uv1[2], Vector4(7, 8, 9, 10));
    EXPECT_TRUE(helper.streams().uv2.empty());
    helper.AddVert(Vert(3, 0));
    EXPECT_EQ(helper.streams().uv1.size(), 4u) << "a filled stream keeps one entry per vertex";

    // SetUIVertex does the same; -0 is kept, not taken for the default 0.
    UIVertex negative = Vert(0, 0);
    negative.uv2 = Vector4(-0.0f, 0, 0, 0);
    helper.SetUIVertex(negative, 0);
    ASSERT_EQ(helper.streams().uv2.size(), 4u);
    // Checked by its sign bit, since -0 == 0 would also pass if the value had been lost.
    EXPECT_TRUE(std::signbit(helper.streams().uv2[0].x));

    // A mesh gets every stream whole.
    Mesh mesh;
    // The helper's uv3 and normal streams are still empty, yet the mesh receives four default
    // entries in both.
    helper.FillMesh(mesh);
    EXPECT_EQ(mesh.uv(3).size(), 4u);
    EXPECT_EQ(mesh.normals().size(), 4u);
    EXPECT_EQ(mesh.normals()[1], Vector3(0, 0, -1));
    EXPECT_EQ(mesh.uv(1)[2], Vector4(7, 8, 9, 10));
}

TEST_F(VertexHelperTest, AddQuadsMatchesAddUIVertexQuadOfTheScaledCorners) {
    std::vector<UIVertex> quads;
    for (int q = 0; q < 3; ++q)
        for (int corner = 0; corner < 4; ++corner) quads.push_back(Vert(static_cast<float>(q * 4 + corner), 1.5f));
    // Vertex 5 is in the second quad and vertex 9 in the third, so both streams start filling
    // partway through the bulk call and need entries for the vertices before them.
    quads[5].tangent = Vector4(0, 1, 0, 1);
    quads[9].uv3.w = std::numeric_limits<float>::quiet_NaN();
    quads.push_back(Vert(99, 99)); // a partial quad is dropped

    VertexHelper fast, slow;
    fast.AddVert(Vert(-1, -1)); // something before, so indices start past 0
    slow.AddVert(Vert(-1, -1));
    // The scale applies before the offset: (4, 1.5, 0.5) becomes (4 * 0.5 + 2, 1.5 * 0.5 + 3,
    // 0.25) = (4, 3.75, 0.25). The loop below does the same by hand, and z is scaled but not
    // moved.
    fast.AddQuads(quads, 0.5f, Vector2(2, 3));
    // The bound stops before the leftover 13th input vertex, matching the bulk call, which drops
    // it.
    for (size_t q = 0; q + 4 <= quads.size(); q += 4) {
        UIVertex corners[4];
        for (size_t k = 0; k < 4; ++k) {
            corners[k] = quads[q + k];
            corners[k].position = corners[k].position * 0.5f;
            corners[k].position.x += 2;
            corners[k].position.y += 3;
        }
        slow.AddUIVertexQuad(corners);
    }
    ASSERT_EQ(fast.currentVertCount(), slow.currentVertCount());
    // One vertex from before plus three whole quads of four.
    ASSERT_EQ(fast.currentVertCount(), 13);
    EXPECT_EQ(fast.streams().indices, slow.streams().indices);
    for (int i = 0; i < fast.currentVertCount(); ++i) {
        UIVertex a, b;
        fast.PopulateUIVertex(a, i);
        slow.PopulateUIVertex(b, i);
        EXPECT_TRUE(SameBits(a, b)) << "vertex " << i;
    }
    // One tangent off the default fills the stream for the 13 vertices, including the one added
    // before the quads.
    EXPECT_EQ(fast.streams().tangents.size(), 13u);
    EXPECT_TRUE(fast.streams().uv1.empty());
}

TEST_F(VertexHelperTest, AHelperOnOtherStreamsBuildsInThemAndCopiesOwnTheirs) {
    UIMeshStreams target;
    // Old content shows that building a helper on these streams clears them first.
    target.positions.push_back(Vector3(5, 5, 5));
    target.colors.push_back(Color32());
    target.uv0.push_back(Vector4());
    {
        VertexHelper helper(target);
        EXPECT_EQ(helper.currentVertCount(), 0) << "the target starts empty";
        helper.AddVert(Vert(1, 1));
        // The copy writes to streams of its own, so its second vertex reaches neither the helper
        // nor the target.
        VertexHelper copy = helper;
        copy.AddVert(Vert(2, 2));
        EXPECT_EQ(helper.currentVertCount(), 1);
        EXPECT_EQ(copy.currentVertCount(), 2);
    }
    // Read after the helper is gone: the vertex was built directly in the target and needs no call
    // to hand it over.
    ASSERT_EQ(target.positions.size(), 1u);
    EXPECT_EQ(target.positions[0], Vector3(1, 1, 0.5f));
}

} // namespace
} // namespace KilnTests
