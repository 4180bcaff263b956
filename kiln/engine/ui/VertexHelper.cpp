/*
 * Builds a UI mesh as parallel vertex streams plus a triangle list, either in streams the helper
 * owns or straight in a caller's; m_Out points at whichever is in use. Vertices go in first, then
 * triangles naming them by index, and FillMesh or GetUIVertexStream turns the result into a Mesh
 * or a flat vertex list. Positions, colours and uv0 grow with each vertex. The five optional
 * streams stay empty until some vertex differs from the default, and are then back-filled so that
 * they again hold one entry per vertex. Every method that adds vertices has to keep that rule.
 */
#include "kiln/engine/ui/VertexHelper.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/render/Mesh.h"

#include <string>

namespace KilnEngine::UI {

namespace {

using S = UIMeshStreams;

// The optional streams with their defaults, for code that treats them alike.
template <class Visit>
void ForOptional(UIMeshStreams& s, Visit visit) {
    // The visitor gets the stream, its default and the matching UIVertex member, so one generic
    // lambda can serve both the Vector3 and the Vector4 streams.
    visit(s.uv1, S::kDefaultUV, &UIVertex::uv1);
    visit(s.uv2, S::kDefaultUV, &UIVertex::uv2);
    visit(s.uv3, S::kDefaultUV, &UIVertex::uv3);
    visit(s.normals, S::kDefaultNormal, &UIVertex::normal);
    visit(s.tangents, S::kDefaultTangent, &UIVertex::tangent);
}

// Sets vertex `index` of an optional stream of `count` vertices, filling the
// stream with defaults first when it held none and the value differs.
template <class T>
void Put(std::vector<T>& stream, size_t count, size_t index, const T& value, const T& fallback) {
    // With 4 vertices and an empty stream, a non-default value for index 2 first makes 4 defaults
    // and then overwrites the third; a default value leaves the stream empty.
    if (stream.empty()) {
        if (S::Same(value, fallback)) return;
        stream.assign(count, fallback);
    }
    // Once the stream exists, defaults are written too, or the vertex would keep its earlier
    // value.
    stream[index] = value;
}

// Appends vertex `count` (the new last one) to an optional stream.
template <class T>
void Append(std::vector<T>& stream, size_t count, const T& value, const T& fallback) {
    // `count` is the number of vertices before the new one. If vertex 5 is the first with its own
    // normal, 5 defaults are filled in and the push makes the sixth entry.
    if (stream.empty()) {
        if (S::Same(value, fallback)) return;
        stream.assign(count, fallback);
    }
    stream.push_back(value);
}

// Takes over a mesh stream only when it has one entry per vertex. A missing stream, or one of
// another length, becomes empty and so reads as defaults.
template <class T>
void CopyOptional(std::vector<T>& out, const std::vector<T>& source, size_t count) {
    if (source.size() == count)
        out.assign(source.begin(), source.end());
    else
        out.clear();
}

// Expands an empty optional stream to `count` defaults for the mesh; a filled one is returned as a
// copy.
template <class T>
std::vector<T> Filled(const std::vector<T>& stream, size_t count, const T& fallback) {
    return stream.empty() ? std::vector<T>(count, fallback) : stream;
}

} // namespace

// m_Own is declared before m_Out, so it is already built when its pointer is taken here.
VertexHelper::VertexHelper() : m_Own(std::make_unique<UIMeshStreams>()), m_Out(m_Own.get()) {}

VertexHelper::~VertexHelper() = default;

// Delegates to the default constructor, so the helper owns its streams and later edits don't reach
// the mesh.
VertexHelper::VertexHelper(const Mesh& mesh) : VertexHelper() {
    const size_t count = mesh.vertices().size();
    m_Out->positions.assign(mesh.vertices().begin(), mesh.vertices().end());
    // Colours and uv0 must hold an entry per vertex, so where the mesh has no stream of matching
    // length they are filled with white and zero instead of being left empty.
    if (mesh.colors32().size() == count)
        m_Out->colors.assign(mesh.colors32().begin(), mesh.colors32().end());
    else
        m_Out->colors.assign(count, UIVertex().color);
    if (mesh.uv(0).size() == count)
        m_Out->uv0.assign(mesh.uv(0).begin(), mesh.uv(0).end());
    else
        m_Out->uv0.assign(count, S::kDefaultUV);
    CopyOptional(m_Out->uv1, mesh.uv(1), count);
    CopyOptional(m_Out->uv2, mesh.uv(2), count);
    CopyOptional(m_Out->uv3, mesh.uv(3), count);
    CopyOptional(m_Out->normals, mesh.normals(), count);
    CopyOptional(m_Out->tangents, mesh.tangents(), count);
    m_Out->indices.assign(mesh.triangles().begin(), mesh.triangles().end());
}

// m_Own stays null: the caller keeps ownership of the streams, and the helper's destruction leaves
// the built mesh in them.
VertexHelper::VertexHelper(UIMeshStreams& target) : m_Out(&target) { target.Clear(); }

// Copies what m_Out points at, not m_Own, which is null when the other helper builds into a
// caller's streams.
VertexHelper::VertexHelper(const VertexHelper& other)
    : m_Own(std::make_unique<UIMeshStreams>(*other.m_Out)), m_Out(m_Own.get()) {}

// Replaces the contents of the streams this helper already builds into; m_Out isn't redirected, so
// a helper bound to a caller's streams stays bound to them.
VertexHelper& VertexHelper::operator=(const VertexHelper& other) {
    if (this != &other) *m_Out = *other.m_Out;
    return *this;
}

void VertexHelper::Clear() { m_Out->Clear(); }

// Gathers one vertex from the streams, reading the default where an optional stream is empty.
// Every field of `vertex` is overwritten, so the caller may reuse one.
void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
    if (index < 0 || index >= currentVertCount())
        throw System::ArgumentOutOfRangeException("VertexHelper: vertex " + std::to_string(index) + " of " +
                                                  std::to_string(currentVertCount()));
    const auto i = static_cast<size_t>(index);
    vertex.position = m_Out->positions[i];
    vertex.color = m_Out->colors[i];
    vertex.uv0 = m_Out->uv0[i];
    vertex.uv1 = S::At(m_Out->uv1, i, S::kDefaultUV);
    vertex.uv2 = S::At(m_Out->uv2, i, S::kDefaultUV);
    vertex.uv3 = S::At(m_Out->uv3, i, S::kDefaultUV);
    vertex.normal = S::At(m_Out->normals, i, S::kDefaultNormal);
    vertex.tangent = S::At(m_Out->tangents, i, S::kDefaultTangent);
}

// Writes a vertex back in place without changing the vertex count. Put creates an optional stream
// only if the new value needs it.
void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
    if (index < 0 || index >= currentVertCount())
        throw System::ArgumentOutOfRangeException("VertexHelper: vertex " + std::to_string(index) + " of " +
                                                  std::to_string(currentVertCount()));
    const auto i = static_cast<size_t>(index);
    const size_t count = m_Out->positions.size();
    m_Out->positions[i] = vertex.position;
    m_Out->colors[i] = vertex.color;
    m_Out->uv0[i] = vertex.uv0;
    ForOptional(*m_Out, [&](auto& stream, const auto& fallback, auto field) {
        Put(stream, count, i, vertex.*field, fallback);
    });
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                           const Vector4& uv2, const Vector4& uv3, const Vector3& normal, const Vector4& tangent) {
    // Taken before the pushes below, because Append needs the number of earlier vertices; reading
    // it afterwards would back-fill one entry too many.
    const size_t count = m_Out->positions.size();
    m_Out->positions.push_back(position);
    m_Out->colors.push_back(color);
    m_Out->uv0.push_back(uv0);
    Append(m_Out->uv1, count, uv1, S::kDefaultUV);
    Append(m_Out->uv2, count, uv2, S::kDefaultUV);
    Append(m_Out->uv3, count, uv3, S::kDefaultUV);
    Append(m_Out->normals, count, normal, S::kDefaultNormal);
    Append(m_Out->tangents, count, tangent, S::kDefaultTangent);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                           const Vector3& normal, const Vector4& tangent) {
    AddVert(position, color, uv0, uv1, S::kDefaultUV, S::kDefaultUV, normal, tangent);
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0) {
    UIMeshStreams& out = *m_Out;
    // The optional streams keep their defaults: nothing to store while empty.
    if (!out.uv1.empty() || !out.uv2.empty() || !out.uv3.empty() || !out.normals.empty() || !out.tangents.empty()) {
        // As soon as one optional stream is in use it needs an entry for this vertex too, so the
        // full overload takes over; it leaves the empty ones empty.
        AddVert(position, color, uv0, S::kDefaultUV, S::kDefaultUV, S::kDefaultUV, S::kDefaultNormal,
                S::kDefaultTangent);
        return;
    }
    out.positions.push_back(position);
    out.colors.push_back(color);
    out.uv0.push_back(uv0);
}

void VertexHelper::AddVert(const UIVertex& v) {
    AddVert(v.position, v.color, v.uv0, v.uv1, v.uv2, v.uv3, v.normal, v.tangent);
}

void VertexHelper::AddTriangle(int index0, int index1, int index2) {
    const int count = currentVertCount();
    // All three indices are checked before the first is stored, so a throw leaves the triangle
    // list unchanged.
    for (int index : {index0, index1, index2})
        if (index < 0 || index >= count)
            throw System::ArgumentOutOfRangeException("VertexHelper.AddTriangle: vertex " + std::to_string(index) +
                                                      " of " + std::to_string(count));
    m_Out->indices.push_back(index0);
    m_Out->indices.push_back(index1);
    m_Out->indices.push_back(index2);
}

void VertexHelper::AddUIVertexQuad(std::span<const UIVertex> quad) {
    if (quad.size() != 4)
        throw System::ArgumentException("VertexHelper.AddUIVertexQuad: a quad has 4 vertices, not " +
                                        std::to_string(quad.size()));
    // Corners are numbered from the current end: with 4 vertices present, the quad adds triangles
    // (4, 5, 6) and (6, 7, 4).
    const int start = currentVertCount();
    for (const UIVertex& v : quad) AddVert(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

// Bulk path for many quads: the required streams and the index list are resized once and written
// through pointers, without a call and range check per vertex.
void VertexHelper::AddQuads(std::span<const UIVertex> quads, float scale, const Vector2& offset) {
    UIMeshStreams& out = *m_Out;
    // Rounds down to whole quads: 10 vertices give 8.
    const size_t count = quads.size() / 4 * 4;
    const size_t start = out.positions.size();
    out.positions.resize(start + count);
    out.colors.resize(start + count);
    out.uv0.resize(start + count);
    Vector3* positions = out.positions.data() + start;
    Color32* colors = out.colors.data() + start;
    Vector4* uv0 = out.uv0.data() + start;
    // An optional stream is written only once some vertex leaves its default
    // (checked in the same pass: each vertex is read once).
    uint32_t uv1 = 0, uv2 = 0, uv3 = 0, normals = 0, tangents = 0;
    for (size_t i = 0; i < count; ++i) {
        const UIVertex& v = quads[i];
        positions[i] = Vector3(v.position.x * scale + offset.x, v.position.y * scale + offset.y, v.position.z * scale);
        colors[i] = v.color;
        uv0[i] = v.uv0;
        // The differences are OR-ed together, so each accumulator ends at zero only if every
        // vertex added here has the exact default.
        uv1 |= S::Diff(v.uv1, S::kDefaultUV);
        uv2 |= S::Diff(v.uv2, S::kDefaultUV);
        uv3 |= S::Diff(v.uv3, S::kDefaultUV);
        normals |= S::Diff(v.normal, S::kDefaultNormal);
        tangents |= S::Diff(v.tangent, S::kDefaultTangent);
    }
    // Extends one optional stream after the scan. A stream already in use gets entries even when
    // all the new values are defaults, to keep its length equal to the vertex count.
    const auto fill = [&](uint32_t differs, auto& stream, const auto& fallback, auto field) {
        if (!differs && stream.empty()) return;
        // Back-fills `start` entries, the vertices from before this call; positions has already
        // been resized, so its size would be too large here.
        if (stream.empty()) stream.assign(start, fallback);
        for (size_t i = 0; i < count; ++i) stream.push_back(quads[i].*field);
    };
    fill(uv1, out.uv1, S::kDefaultUV, &UIVertex::uv1);
    fill(uv2, out.uv2, S::kDefaultUV, &UIVertex::uv2);
    fill(uv3, out.uv3, S::kDefaultUV, &UIVertex::uv3);
    fill(normals, out.normals, S::kDefaultNormal, &UIVertex::normal);
    fill(tangents, out.tangents, S::kDefaultTangent, &UIVertex::tangent);
    const size_t firstIndex = out.indices.size();
    // Six indices per four vertices: 8 vertices add 12.
    out.indices.resize(firstIndex + count / 4 * 6);
    int32_t* index = out.indices.data() + firstIndex;
    for (size_t q = 0; q < count; q += 4, index += 6) {
        // With start 4, the second quad (q = 4) has corner 8 and gives 8, 9, 10 and 10, 11, 8.
        const auto corner = static_cast<int32_t>(start + q);
        index[0] = corner, index[1] = corner + 1, index[2] = corner + 2;
        index[3] = corner + 2, index[4] = corner + 3, index[5] = corner;
    }
}

void VertexHelper::AddUIVertexStream(std::span<const UIVertex> vertices, std::span<const int32_t> indices) {
    const int start = currentVertCount();
    for (const UIVertex& v : vertices) AddVert(v);
    if (indices.size() % 3 != 0)
        throw System::ArgumentException("VertexHelper.AddUIVertexStream: " + std::to_string(indices.size()) +
                                        " indices are not whole triangles");
    // The given indices count from the first of `vertices`, so `start` is added: index 0 means
    // vertex 8 when 8 were there before.
    for (size_t i = 0; i < indices.size(); i += 3)
        AddTriangle(start + indices[i], start + indices[i + 1], start + indices[i + 2]);
}

void VertexHelper::AddUIVertexTriangleStream(std::span<const UIVertex> stream) {
    // Checked before anything is appended, so a stream of the wrong length leaves the helper as it
    // was.
    if (stream.size() % 3 != 0)
        throw System::ArgumentException("VertexHelper.AddUIVertexTriangleStream: " + std::to_string(stream.size()) +
                                        " vertices are not whole triangles");
    const int start = currentVertCount();
    for (const UIVertex& v : stream) AddVert(v);
    // Each vertex is used once, in order, so the indices simply run on from `start` and need no
    // range check.
    for (int i = 0; i < static_cast<int>(stream.size()); ++i) m_Out->indices.push_back(start + i);
}

// Expands shared vertices: a quad's 4 vertices and 6 indices become 6 entries. To rewrite a mesh
// this way, Clear the helper before passing the stream back, or the triangles are added a second
// time.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.resize(m_Out->indices.size());
    for (size_t i = 0; i < m_Out->indices.size(); ++i) PopulateUIVertex(stream[i], m_Out->indices[i]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
    const size_t count = m_Out->positions.size();
    // Empties the mesh first, so nothing from its earlier contents mixes with the new streams.
    mesh.Clear();
    mesh.SetVertices(m_Out->positions);
    mesh.SetColors(m_Out->colors);
    mesh.SetUVs(0, m_Out->uv0);
    // The mesh gets full-length streams here even where the helper kept none, so a plain mesh
    // costs temporary vectors of defaults.
    mesh.SetUVs(1, Filled(m_Out->uv1, count, S::kDefaultUV));
    mesh.SetUVs(2, Filled(m_Out->uv2, count, S::kDefaultUV));
    mesh.SetUVs(3, Filled(m_Out->uv3, count, S::kDefaultUV));
    mesh.SetNormals(Filled(m_Out->normals, count, S::kDefaultNormal));
    mesh.SetTangents(Filled(m_Out->tangents, count, S::kDefaultTangent));
    // Set last, when the vertices that the indices name are in place.
    mesh.SetTriangles(m_Out->indices);
}

} // namespace KilnEngine::UI
