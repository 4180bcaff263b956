#pragma once
// Post-processing volumes: a Volume component applies the overrides of its
// profile (bloom among them) to the cameras it covers. Headless: overrides
// keep their settings and active flags; nothing is drawn.

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KilnEngine::Rendering {

// One override of a profile; inactive ones take no effect.
class VolumeComponent {
public:
    virtual ~VolumeComponent() = default;
    bool active = true;
};

class Bloom : public VolumeComponent {
public:
    float intensity = 0.0f;
    float threshold = 0.9f;
};

class VolumeProfile : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.Rendering.VolumeProfile";
    explicit VolumeProfile(std::string name = {}) { set_name(std::move(name)); }
    std::string GetTypeName() const override { return TypeName; }

    std::vector<std::shared_ptr<VolumeComponent>>& components() noexcept { return m_Components; }
    template <class T>
    std::shared_ptr<T> Add() {
        auto component = std::make_shared<T>();
        m_Components.push_back(component);
        return component;
    }
    // The first override of that kind, or null.
    template <class T>
    std::shared_ptr<T> TryGet() const {
        for (const auto& component : m_Components) {
            if (auto typed = std::dynamic_pointer_cast<T>(component)) return typed;
        }
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<VolumeComponent>> m_Components;
};

class Volume : public Behaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.Rendering.Volume";
    Volume() = default;
    Volume(const Volume& other) = default;

    Ref<VolumeProfile> profile;
    bool isGlobal = true;
};

} // namespace KilnEngine::Rendering
