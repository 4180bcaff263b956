#pragma once
// Shared set-up for the prefab tests: the asset fixture with the prefab
// decoder installed and the serialization registry reset, and test
// components with references of every kind.

#include "AssetTestSupport.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/PrefabWriter.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"

#include <string>
#include <vector>

namespace KilnTests {

using namespace KilnEngine;

class Knob : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.Knob";
    int turns = 0;
};

// A behaviour with a field of each kind; Awake records what it saw, so a
// test can tell whether fields were set before the instance woke.
class Door : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.Door";
    enum class Mode { Closed = 0, Open = 1, Locked = 2 };

    float speed = 1.0f;
    int count = 0;
    std::string label;
    Mode mode = Mode::Closed;
    Color tint = Color::white();
    Ref<SceneObject> handle;
    Ref<Knob> knob;
    Ref<Texture2D> texture;
    Ref<Sprite> icon;
    std::vector<Ref<SceneObject>> parts;

    bool sawHandleOnAwake = false;
    int awakeCount = 0;

    void Awake() override {
        ++awakeCount;
        sawHandleOnAwake = static_cast<bool>(handle);
    }

protected:
    void RemapReferences(const ObjectRemap& remap) override { ComponentSerialization::RemapReferences(*this, remap); }
};

inline void RegisterTestComponents() {
    using S = ComponentSerialization;
    S::Register<Knob>(Knob::TypeName, S::Field("turns", &Knob::turns));
    S::Register<Door>(Door::TypeName, S::Field("speed", &Door::speed), S::Field("count", &Door::count),
                      S::Field("label", &Door::label), S::Field("mode", &Door::mode), S::Field("tint", &Door::tint),
                      S::Field("handle", &Door::handle), S::Field("knob", &Door::knob),
                      S::Field("texture", &Door::texture), S::Field("icon", &Door::icon),
                      S::Field("parts", &Door::parts));
}

class PrefabTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        ComponentSerialization::ResetForTests();
        Prefab::RegisterAssetType();
        RegisterTestComponents();
    }
    void TearDown() override {
        AssetTest::TearDown();
        ComponentSerialization::ResetForTests();
    }

    Ref<SceneObject> Make(const std::string& name, const Ref<SceneObject>& parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name);
        if (parent) object->transform()->SetParent(parent->transform(), false);
        return object;
    }

    // "Door" with children "Handle" (a Knob) and "Panel" (inactive), the
    // door pointing at both and at a texture asset.
    Ref<SceneObject> MakeDoor(const Ref<Texture2D>& texture = nullptr) {
        Ref<SceneObject> root = Make("Door");
        Ref<SceneObject> handle = Make("Handle", root);
        Ref<SceneObject> panel = Make("Panel", root);
        panel->SetActive(false);
        panel->set_tag("Finish");
        panel->set_layer(5);
        root->transform()->set_localPosition({1, 2, 3});
        handle->transform()->set_localPosition({0.5f, 0, 0});
        handle->transform()->set_localScale({2, 2, 2});
        Ref<Knob> knob = handle->AddComponent<Knob>();
        knob->turns = 7;
        Ref<Door> door = root->AddComponent<Door>();
        door->speed = 2.5f;
        door->count = -4;
        door->label = "front";
        door->mode = Door::Mode::Locked;
        door->tint = Color(0.25f, 0.5f, 0.75f, 1.0f);
        door->handle = handle;
        door->knob = knob;
        door->texture = texture;
        door->parts = {handle, panel};
        return root;
    }
};

} // namespace KilnTests
