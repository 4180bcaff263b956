#pragma once
// SkeletonDataAsset: a skeleton's data as the headless player needs it:
// its animations, each with a duration and timed events. Bones, slots and
// attachments are drawing matters and stay out.

#include "kiln/engine/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine::Skeletal {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct TimedEvent {
    float time = 0.0f;
    EventData data;
};

struct Animation {
    std::string name;
    float duration = 0.0f;
    std::vector<TimedEvent> events; // sorted by time
};

class SkeletonDataAsset : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.Skeletal.SkeletonDataAsset";

    explicit SkeletonDataAsset(std::string name = {}) { set_name(std::move(name)); }

    const std::vector<Animation>& animations() const noexcept { return m_Animations; }
    // Events are sorted; a negative or non-finite duration reads 0. A name
    // already there is replaced.
    void AddAnimation(Animation animation);
    // Null for an unknown name.
    const Animation* FindAnimation(std::string_view name) const;
    std::string GetTypeName() const override { return TypeName; }

private:
    std::vector<Animation> m_Animations;
};

} // namespace KilnEngine::Skeletal
