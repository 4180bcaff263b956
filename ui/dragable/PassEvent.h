#pragma once
// Passing a pointer event on to the nearest object behind the one that got
// it: everything under the pointer is raycast (one new hit list per pass),
// the object that received the event is skipped, and of the others the one
// whose world z is strictly greater than the receiver's by the smallest
// difference below 999 wins (the first of equal ones, in raycast order).
// That object gets the same kind of handler with the same record; the
// record's own targets are left as they were. No event system, no receiver
// or nothing under the pointer passes nothing.

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/ExecuteEvents.h"
#include "kiln/engine/eventsystems/PointerEventData.h"

namespace UC::Dragable {

class PassEvent {
public:
    static constexpr float kMaxDepthDifference = 999.0f;

    // The object the event would be passed to (null when none).
    static KilnEngine::Ref<KilnEngine::SceneObject> FindTarget(KilnEngine::EventSystems::PointerEventData& data);

    template <class T>
    static void Pass(KilnEngine::EventSystems::PointerEventData& data,
                     KilnEngine::EventSystems::EventFunction<T> functor) {
        const KilnEngine::Ref<KilnEngine::SceneObject> target = FindTarget(data);
        if (target) KilnEngine::EventSystems::ExecuteEvents::Execute<T>(target, data, functor);
    }
};

} // namespace UC::Dragable
