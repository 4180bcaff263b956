#pragma once
// World-space geometry of the 2D colliders: every shape is a convex core
// (one point for a circle, a counter-clockwise polygon otherwise) grown by a
// radius. Contacts, overlaps and sweeps all work on that one form, so a
// circle against a box and a box against a polygon share the code.
//
// Sweeps use the Minkowski difference: moving shape A along d hits B where
// the ray from the origin along d enters B ⊖ A, which is again a rounded
// convex polygon (the hull of the vertex differences, radius rA + rB). That
// makes every cast exact for the shape swept.

#include "kiln/engine/math/Vector2.h"

#include <cstdint>

namespace KilnEngine::detail {

struct Shape2D {
    static constexpr int kMaxVertices = 8;

    Vector2 vertices[kMaxVertices];
    Vector2 normals[kMaxVertices]; // outward normal of edge i -> i+1
    int count = 0;                 // 0: no shape; 1: circle
    float radius = 0.0f;
    Vector2 centroid;
    Vector2 boundsMin, boundsMax;

    static Shape2D Circle(const Vector2& center, float radius);
    // Builds the convex hull of the points (any order); false when they span
    // no area or the hull has more than kMaxVertices corners.
    bool SetPolygon(const Vector2* points, int pointCount);
    bool valid() const noexcept { return count > 0; }
    void Translate(const Vector2& delta);
};

struct Manifold2D {
    Vector2 normal;        // from shape A towards shape B
    Vector2 points[2];     // midway between the two surfaces
    float separations[2] = {0.0f, 0.0f};
    int pointCount = 0;
    float separation = 0.0f; // smallest of the points' (negative: overlap)
};

namespace Geometry2D {

bool Contains(const Shape2D& shape, const Vector2& point);
// Always fills the manifold's normal and separation (positive when apart);
// points are written only when the separation is at most `maxSeparation`.
bool Collide(const Shape2D& a, const Shape2D& b, float maxSeparation, Manifold2D& out);

struct CastResult {
    float distance = 0.0f;
    Vector2 normal; // of B's surface, facing the moving shape
    Vector2 point;  // on the touching surfaces
    Vector2 centroid; // of the moving shape where it stops
    bool startedInside = false;
};
// Moves `moving` along the unit direction `direction` up to `maxDistance`.
// A start overlap reports distance 0 with the normal against the direction.
bool Cast(const Shape2D& moving, const Vector2& direction, float maxDistance, const Shape2D& target, CastResult& out);

// Convex hull (monotone chain) into `hull`, counter-clockwise; returns the
// count. `points` is reordered; `hull` needs room for pointCount + 1.
int ConvexHull(Vector2* points, int pointCount, Vector2* hull);

} // namespace Geometry2D
} // namespace KilnEngine::detail
