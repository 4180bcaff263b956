/*
 * Builds convex shapes and answers contact, containment and sweep questions about them. A shape is
 * a core, either one point or a counterclockwise polygon with outward normals, widened by a
 * radius, so a circle is a point with a radius. Collide picks a round or a polygon test by the
 * size of the cores, and both give a normal from the first shape to the second. Cast reduces a
 * sweep to a ray against a single combined shape, then calls Collide at the place of impact to
 * find the hit point.
 */
#include "kiln/engine/physics2d/detail/Shape2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KilnEngine::detail {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Points closer than this are one point to the hull.
constexpr float kWeldDistanceSqr = 1e-12f;
// Keeps a nearly-parallel reference choice from flipping between steps.
constexpr float kReferenceBias = 0.0005f;

float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

// Where the point lies against the core polygon (or point) of a shape.
struct CoreQuery {
    bool inside = false;
    Vector2 closest;
    float distance = 0.0f; // 0 when inside
    int edge = 0;          // deepest edge when inside
    float edgeSeparation = 0.0f;
};

Vector2 ClosestOnSegment(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 e = b - a;
    const float lengthSqr = e.sqrMagnitude();
    if (lengthSqr <= 0.0f) return a;
    const float t = std::clamp(Vector2::Dot(p - a, e) / lengthSqr, 0.0f, 1.0f);
    return a + e * t;
}

// Compares the point with the core only; callers take the radius off themselves. Inside, the edge
// with the greatest separation is the nearest way out: in a unit square from (0,0), the point
// (0.9,0.5) has -0.1 at the right edge and its closest point is (1,0.5). Outside, all edges are
// tried, because the nearest feature may be a corner.
CoreQuery QueryCore(const Shape2D& s, const Vector2& p) {
    CoreQuery q;
    if (s.count == 1) {
        q.closest = s.vertices[0];
        q.distance = (p - q.closest).magnitude();
        return q;
    }
    float maxSeparation = -kInfinity;
    for (int i = 0; i < s.count; ++i) {
        const float separation = Vector2::Dot(s.normals[i], p - s.vertices[i]);
        if (separation > maxSeparation) {
            maxSeparation = separation;
            q.edge = i;
        }
    }
    if (maxSeparation <= 0.0f) {
        q.inside = true;
        q.edgeSeparation = maxSeparation;
        q.closest = p - s.normals[q.edge] * maxSeparation;
        return q;
    }
    float best = kInfinity;
    for (int i = 0; i < s.count; ++i) {
        const Vector2 c = ClosestOnSegment(p, s.vertices[i], s.vertices[(i + 1) % s.count]);
        const float d = (p - c).sqrMagnitude();
        if (d < best) {
            best = d;
            q.closest = c;
        }
    }
    q.distance = std::sqrt(best);
    return q;
}

// Circle `a` (one core point) against any shape `b`.
bool CollideRound(const Shape2D& a, const Shape2D& b, float maxSeparation, Manifold2D& out) {
    const Vector2 center = a.vertices[0];
    const CoreQuery q = QueryCore(b, center);
    Vector2 fromB; // unit, from b's surface towards a
    float separation;
    if (q.inside) {
        fromB = b.normals[q.edge];
        separation = q.edgeSeparation - a.radius - b.radius;
    } else {
        const Vector2 d = center - q.closest;
        // With the centre right on the core there is no direction to normalize. A polygon then
        // lends the normal of its edge, and two circles with one centre separate along y.
        fromB = q.distance > 1e-12f ? d / q.distance : (b.count >= 3 ? b.normals[q.edge] : Vector2(0.0f, 1.0f));
        separation = q.distance - a.radius - b.radius;
    }
    out.normal = -fromB;
    out.separation = separation;
    out.pointCount = 0;
    // Normal and separation are already filled in here, so a caller gets them even for a miss,
    // with no points.
    if (separation > maxSeparation) return false;
    const Vector2 onB = q.closest + fromB * b.radius;
    const Vector2 onA = center - fromB * a.radius;
    // Halfway between the two surfaces. Circles of radius 1 at (0,1.5) and (0,0) have a separation
    // of -0.5, and their surfaces at y 0.5 and y 1 give a point at y 0.75.
    out.points[0] = (onA + onB) * 0.5f;
    out.separations[0] = separation;
    out.pointCount = 1;
    return true;
}

// Deepest separation of b's vertices over a's edges (the SAT axis of a).
float MaxSeparation(const Shape2D& a, const Shape2D& b, int& edgeOut) {
    // For each edge the vertex of b lying deepest behind it counts, and the edge with the largest
    // such value wins. A positive result means that edge separates the cores. Only a's edges are
    // tried, so the caller must ask both ways round.
    float best = -kInfinity;
    edgeOut = 0;
    for (int i = 0; i < a.count; ++i) {
        float minDot = kInfinity;
        for (int j = 0; j < b.count; ++j)
            minDot = std::min(minDot, Vector2::Dot(a.normals[i], b.vertices[j] - a.vertices[i]));
        if (minDot > best) {
            best = minDot;
            edgeOut = i;
        }
    }
    return best;
}

// Keeps the part of segment `in` with dot(normal, p) <= offset.
int ClipSegment(const Vector2 in[2], Vector2 out[2], const Vector2& normal, float offset) {
    int n = 0;
    const float d0 = Vector2::Dot(normal, in[0]) - offset;
    const float d1 = Vector2::Dot(normal, in[1]) - offset;
    if (d0 <= 0.0f) out[n++] = in[0];
    if (d1 <= 0.0f) out[n++] = in[1];
    // Runs only when the ends lie on opposite sides. Distances -1 and 3 put the cut a quarter of
    // the way along.
    if (d0 * d1 < 0.0f) out[n++] = in[0] + (in[1] - in[0]) * (d0 / (d0 - d1));
    return n;
}

bool CollidePolygons(const Shape2D& a, const Shape2D& b, float maxSeparation, Manifold2D& out) {
    int edgeA = 0, edgeB = 0;
    const float sepA = MaxSeparation(a, b, edgeA);
    const float sepB = MaxSeparation(b, a, edgeB);
    // The edge of a is kept unless b's is better by more than the bias: with -0.1 for a and
    // -0.0998 for b, a stays the reference.
    const bool flip = sepB > sepA + kReferenceBias;
    const Shape2D& ref = flip ? b : a;
    const Shape2D& inc = flip ? a : b;
    const int refEdge = flip ? edgeB : edgeA;
    const float radii = a.radius + b.radius;
    const Vector2 refNormal = ref.normals[refEdge];
    out.normal = flip ? -refNormal : refNormal;
    out.separation = std::max(sepA, sepB) - radii;
    out.pointCount = 0;
    if (out.separation > maxSeparation) return false;

    // The incident edge is the one facing the reference edge most directly, so its normal has the
    // smallest dot product.
    int incEdge = 0;
    float minDot = kInfinity;
    for (int i = 0; i < inc.count; ++i) {
        const float d = Vector2::Dot(refNormal, inc.normals[i]);
        if (d < minDot) {
            minDot = d;
            incEdge = i;
        }
    }
    const Vector2 incident[2] = {inc.vertices[incEdge], inc.vertices[(incEdge + 1) % inc.count]};
    const Vector2 v1 = ref.vertices[refEdge];
    const Vector2 v2 = ref.vertices[(refEdge + 1) % ref.count];
    const Vector2 tangent = (v2 - v1).normalized();
    Vector2 clip1[3], clip2[3];
    // Cuts the incident edge to the stretch between the ends of the reference edge. Negating both
    // tangent and offset turns the "at most" test into "at least" for the v1 end.
    if (ClipSegment(incident, clip1, -tangent, -Vector2::Dot(tangent, v1)) < 2) return false;
    if (ClipSegment(clip1, clip2, tangent, Vector2::Dot(tangent, v2)) < 2) return false;

    float smallest = kInfinity;
    for (int i = 0; i < 2; ++i) {
        const float separation = Vector2::Dot(refNormal, clip2[i] - v1) - radii;
        // Each end is judged alone, so a tilted polygon may keep just one point.
        if (separation > maxSeparation) continue;
        out.points[out.pointCount] = clip2[i] - refNormal * (separation * 0.5f);
        out.separations[out.pointCount] = separation;
        ++out.pointCount;
        smallest = std::min(smallest, separation);
    }
    if (out.pointCount == 0) return false;
    out.separation = smallest;
    return true;
}

// The ray o + d t (t >= 0) into the circle; false when it misses.
bool RayCircle(const Vector2& o, const Vector2& d, const Vector2& c, float r, float& t) {
    // Solves the quadratic for a unit d; with another length t would be wrong. From the origin
    // along x to a circle of radius 1 at (5,0), b is -5 and disc is 1, so t is 4. A start inside
    // the circle gives a negative entry and counts as a miss.
    const Vector2 f = o - c;
    const float b = Vector2::Dot(f, d);
    const float cc = f.sqrMagnitude() - r * r;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

} // namespace

Shape2D Shape2D::Circle(const Vector2& center, float radius) {
    Shape2D s;
    s.count = 1;
    s.vertices[0] = center;
    s.radius = radius;
    s.centroid = center;
    s.boundsMin = center - Vector2(radius, radius);
    s.boundsMax = center + Vector2(radius, radius);
    return s;
}

// Makes the convex hull of the points, so their order does not matter and inner ones vanish. Count
// is cleared first and set last: after a failure it is 0, though other fields may have changed.
// The radius becomes 0 and the bounds cover the bare vertices.
bool Shape2D::SetPolygon(const Vector2* points, int pointCount) {
    count = 0;
    radius = 0.0f;
    if (pointCount < 3 || pointCount > kMaxVertices * 4) return false;
    Vector2 scratch[kMaxVertices * 4];
    Vector2 hull[kMaxVertices * 4 + 1];
    // ConvexHull sorts and overwrites its input, so it works on a copy.
    std::copy(points, points + pointCount, scratch);
    const int n = Geometry2D::ConvexHull(scratch, pointCount, hull);
    if (n < 3 || n > kMaxVertices) return false;
    float area = 0.0f;
    Vector2 weighted;
    boundsMin = boundsMax = hull[0];
    for (int i = 0; i < n; ++i) {
        vertices[i] = hull[i];
        const Vector2 a = hull[i], b = hull[(i + 1) % n];
        const Vector2 e = b - a;
        normals[i] = Vector2(e.y, -e.x).normalized();
        const float cross = Cross(a, b);
        area += cross;
        weighted += (a + b) * cross;
        boundsMin = Vector2::Min(boundsMin, a);
        boundsMax = Vector2::Max(boundsMax, a);
    }
    // Written as a negated test so that NaN is refused too.
    if (!(std::fabs(area) > 1e-12f)) return false;
    // The sum is twice the area, hence 3 and not 6. The triangle (0,0), (1,0), (0,1) has a sum of
    // 1 and a weighted (1,1), giving a third on each axis.
    centroid = weighted / (3.0f * area);
    count = n;
    return true;
}

void Shape2D::Translate(const Vector2& delta) {
    for (int i = 0; i < count; ++i) vertices[i] += delta;
    centroid += delta;
    boundsMin += delta;
    boundsMax += delta;
}

namespace Geometry2D {

// Builds the lower chain from left to right, then the upper one back. Points on a straight edge
// are dropped, so input on one line ends with fewer than 3 points. The hull array needs room for
// one more than the points, as the first is written again at the end.
int ConvexHull(Vector2* points, int pointCount, Vector2* hull) {
    std::sort(points, points + pointCount,
              [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int unique = 0;
    for (int i = 0; i < pointCount; ++i)
        if (unique == 0 || (points[i] - points[unique - 1]).sqrMagnitude() > kWeldDistanceSqr)
            points[unique++] = points[i];
    if (unique < 3) {
        std::copy(points, points + unique, hull);
        return unique;
    }
    int k = 0;
    for (int i = 0; i < unique; ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    for (int i = unique - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    return k - 1; // the last point repeats the first
}

bool Contains(const Shape2D& shape, const Vector2& point) {
    if (!shape.valid()) return false;
    const CoreQuery q = QueryCore(shape, point);
    // The edge itself counts as inside.
    return q.inside || q.distance <= shape.radius;
}

bool Collide(const Shape2D& a, const Shape2D& b, float maxSeparation, Manifold2D& out) {
    out = Manifold2D{};
    if (!a.valid() || !b.valid()) {
        out.separation = kInfinity;
        return false;
    }
    if (a.count == 1) return CollideRound(a, b, maxSeparation, out);
    if (b.count == 1) {
        const bool hit = CollideRound(b, a, maxSeparation, out);
        // The round test ran with the shapes swapped, so its normal must be turned to point from a
        // to b again.
        out.normal = -out.normal;
        return hit;
    }
    return CollidePolygons(a, b, maxSeparation, out);
}

// The moving shape meets the target after t exactly when direction times t lies in the combined
// shape, so a ray from the origin replaces the sweep. The direction must be a unit vector for t to
// be a distance.
bool Cast(const Shape2D& moving, const Vector2& direction, float maxDistance, const Shape2D& target, CastResult& out) {
    if (!moving.valid() || !target.valid()) return false;
    // The Minkowski difference target ⊖ moving, as a rounded polygon.
    Vector2 differences[Shape2D::kMaxVertices * Shape2D::kMaxVertices];
    Vector2 hull[Shape2D::kMaxVertices * Shape2D::kMaxVertices + 1];
    int n = 0;
    for (int i = 0; i < moving.count; ++i)
        for (int j = 0; j < target.count; ++j) differences[n++] = target.vertices[j] - moving.vertices[i];
    Shape2D m;
    m.radius = moving.radius + target.radius;
    const int hullCount = ConvexHull(differences, n, hull);
    if (hullCount >= 3) {
        for (int i = 0; i < hullCount; ++i) {
            m.vertices[i] = hull[i];
            const Vector2 e = hull[(i + 1) % hullCount] - hull[i];
            m.normals[i] = Vector2(e.y, -e.x).normalized();
        }
        m.count = hullCount;
    } else {
        m.vertices[0] = hull[0];
        m.count = 1;
    }

    const Vector2 origin;
    const CoreQuery start = QueryCore(m, origin);
    // Touching at the start counts as inside. There is no entry surface then, so the normal is set
    // against the motion and the point to the moving centroid.
    if (start.inside || start.distance <= m.radius) {
        out.distance = 0.0f;
        out.normal = -direction;
        out.centroid = moving.centroid;
        out.point = moving.centroid;
        out.startedInside = true;
        return true;
    }
    out.startedInside = false;
    float best = kInfinity;
    Vector2 normal;
    if (m.count == 1) {
        float t;
        if (RayCircle(origin, direction, m.vertices[0], m.radius, t)) {
            best = t;
            normal = (direction * t - m.vertices[0]).normalized();
        }
    } else {
        for (int i = 0; i < m.count; ++i) {
            const Vector2 edgeNormal = m.normals[i];
            const float approach = Vector2::Dot(edgeNormal, direction);
            // Only edges facing the ray can be entered. They are moved out by the radius first: an
            // edge at x 5 with radius 1 is met at 4 when moving along x.
            if (approach < 0.0f) {
                const Vector2 p1 = m.vertices[i] + edgeNormal * m.radius;
                const Vector2 p2 = m.vertices[(i + 1) % m.count] + edgeNormal * m.radius;
                const float t = Vector2::Dot(edgeNormal, p1 - origin) / approach;
                if (t >= 0.0f && t < best) {
                    const Vector2 e = p2 - p1;
                    const float s = Vector2::Dot(direction * t - p1, e) / e.sqrMagnitude();
                    // Beyond the ends of the edge the ray may still meet a rounded corner, which
                    // the circle test below covers. With radius 0 there is none to test.
                    if (s >= 0.0f && s <= 1.0f) {
                        best = t;
                        normal = edgeNormal;
                    }
                }
            }
            float t;
            if (m.radius > 0.0f && RayCircle(origin, direction, m.vertices[i], m.radius, t) && t < best) {
                best = t;
                normal = (direction * t - m.vertices[i]) / m.radius;
            }
        }
    }
    // Infinity must be tested by itself, as a miss would pass an unlimited maxDistance.
    if (best == kInfinity || !(best <= maxDistance)) return false;
    out.distance = best;
    out.normal = normal;
    Shape2D moved = moving;
    moved.Translate(direction * best);
    out.centroid = moved.centroid;
    Manifold2D touching;
    // The limit is infinite because rounding can leave a small gap at the place of impact. A face
    // contact gives two points, and their mean is reported: (0,0) and (1,0) give (0.5,0).
    if (Collide(moved, target, kInfinity, touching) && touching.pointCount > 0) {
        Vector2 sum;
        for (int i = 0; i < touching.pointCount; ++i) sum += touching.points[i];
        out.point = sum / static_cast<float>(touching.pointCount);
    } else {
        out.point = moved.centroid;
    }
    return true;
}

} // namespace Geometry2D
} // namespace KilnEngine::detail
