#pragma once
// UC.Collisionable.LayerTriggerable.CastInfo: what a cast of the trigger
// relay hit: centroid, normal, point, the cast direction reflected on the
// normal, and the hit relay (or nothing). Scripts make and fill them too.

#include "kiln/engine/Ref.h"

namespace UC::Collisionable {

class LayerTriggerable;

struct CastInfo {
    static constexpr const char* TypeName = "UC.Collisionable.LayerTriggerable.CastInfo";

    float CentroidX = 0.0f;
    float CentroidY = 0.0f;
    float NormalX = 0.0f;
    float NormalY = 0.0f;
    float ReflectX = 0.0f;
    float ReflectY = 0.0f;
    float PointX = 0.0f;
    float PointY = 0.0f;
    KilnEngine::Ref<LayerTriggerable> Target;
};

} // namespace UC::Collisionable
