/*
 * Checks how component fields travel between live objects and prefab JSON through the
 * ComponentSerialization registry. SetUp registers ValueBag; a test then writes an object with
 * PrefabWriter, sometimes alters the document, and reads it back with Prefab::FromJson and
 * Instantiate. Plain fields of the wrong shape fail while the JSON is parsed, but a JsonField
 * setter works on the new component, so its refusal becomes a log entry at instantiation. The
 * later tests replace, remove and reset registry entries, and so rely on what was registered
 * before them.
 */
#include "PrefabTestSupport.h"

#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/RectTransform.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// One field of each plain value kind.
class ValueBag : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.ValueBag";
    bool flag = false;
    int64_t big = 0;
    uint8_t small = 0;
    double precise = 0.0;
    float single = 0.0f;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion rotation;
    Color32 shade;
    Rect area;
    std::string text;
    std::vector<int> numbers;
    // Takes the JsonField route, through the getter and setter given in SetUp, where the other
    // fields use a plain Field.
    SerializedJson extra;
};

// Stays unregistered: the attempts to register it in RegistrationRules are all meant to be
// refused, which lets that test check that Tests.Other is still unknown afterwards.
class Other : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.Other";
    int value = 0;
};

class ComponentSerializationTest : public PrefabTest {
protected:
    void SetUp() override {
        PrefabTest::SetUp();
        using S = ComponentSerialization;
        S::Register<ValueBag>(
            ValueBag::TypeName, S::Field("flag", &ValueBag::flag), S::Field("big", &ValueBag::big),
            S::Field("small", &ValueBag::small), S::Field("precise", &ValueBag::precise),
            S::Field("single", &ValueBag::single), S::Field("v2", &ValueBag::v2), S::Field("v3", &ValueBag::v3),
            S::Field("v4", &ValueBag::v4), S::Field("rotation", &ValueBag::rotation), S::Field("shade", &ValueBag::shade),
            S::Field("area", &ValueBag::area), S::Field("text", &ValueBag::text),
            S::Field("numbers", &ValueBag::numbers),
            S::JsonField<ValueBag>(
                "extra", [](const ValueBag& bag) { return bag.extra; },
                [](ValueBag& bag, const SerializedJson& json) {
                    // Null passes because it is the value of an extra that was left unset. An
                    // array such as [1, 2] is turned down before bag.extra is touched.
                    if (!json.is_object() && !json.is_null()) throw System::FormatException("extra must be an object");
                    bag.extra = json;
                }));
    }

    // The copy is built from the JSON text alone, so a value that matches afterwards has survived
    // both writing and parsing.
    Ref<ValueBag> RoundTrip(const Ref<SceneObject>& source) {
        Ref<Prefab> prefab = Prefab::FromJson(PrefabWriter().WriteText(source), "bag.prefab");
        return prefab->Instantiate()->GetComponent<ValueBag>();
    }
};

TEST_F(ComponentSerializationTest, ValuesRoundTripExactly) {
    struct Case {
        const char* what;
        std::function<void(ValueBag&)> set;
    };
    // Several values are picked to expose lossy text. 0.1 + 0.2 is 0.30000000000000004 as a
    // double, so a writer keeping 15 digits would give back 0.3. NaN and infinity have no number
    // form in JSON and need some other spelling. The smallest float denormal is about 1.4e-45 and
    // must not collapse to zero.
    const Case cases[] = {
        {"bool", [](ValueBag& b) { b.flag = true; }},
        {"int64 extremes", [](ValueBag& b) { b.big = std::numeric_limits<int64_t>::min(); }},
        {"uint8", [](ValueBag& b) { b.small = 255; }},
        {"double", [](ValueBag& b) { b.precise = 0.1 + 0.2; }},
        {"float NaN", [](ValueBag& b) { b.single = std::numeric_limits<float>::quiet_NaN(); }},
        {"float -infinity", [](ValueBag& b) { b.single = -std::numeric_limits<float>::infinity(); }},
        {"float denormal", [](ValueBag& b) { b.single = std::numeric_limits<float>::denorm_min(); }},
        {"vectors", [](ValueBag& b) {
             b.v2 = {1.5f, -2};
             b.v3 = {0.1f, 0.2f, 0.3f};
             b.v4 = {1, 2, 3, 4};
         }},
        {"quaternion", [](ValueBag& b) { b.rotation = Quaternion::Euler(10, 20, 30); }},
        {"color32", [](ValueBag& b) { b.shade = Color32(1, 128, 255, 0); }},
        {"rect", [](ValueBag& b) { b.area = Rect(-1, 2, 30.5f, 4); }},
        {"unicode text", [](ValueBag& b) { b.text = "门 \"quoted\"\n😀"; }},
        {"list", [](ValueBag& b) { b.numbers = {3, -1, 4}; }},
        {"json", [](ValueBag& b) { b.extra = {{"k", {1, 2}}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<SceneObject> source = Make("Bag");
        Ref<ValueBag> original = source->AddComponent<ValueBag>();
        c.set(*original);
        Ref<ValueBag> copy = RoundTrip(source);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->flag, original->flag);
        EXPECT_EQ(copy->big, original->big);
        EXPECT_EQ(copy->small, original->small);
        EXPECT_EQ(copy->precise, original->precise);
        // NaN compares unequal to itself, so both sides must first agree on being NaN, and the
        // values are compared when they are not.
        EXPECT_EQ(std::isnan(copy->single), std::isnan(original->single));
        if (!std::isnan(original->single)) {
            EXPECT_EQ(copy->single, original->single);
        }
        EXPECT_TRUE(copy->v2.Equals(original->v2));
        EXPECT_TRUE(copy->v3.Equals(original->v3));
        EXPECT_TRUE(copy->v4.Equals(original->v4));
        EXPECT_TRUE(copy->rotation.Equals(original->rotation));
        EXPECT_EQ(copy->shade, original->shade);
        EXPECT_EQ(copy->area, original->area);
        EXPECT_EQ(copy->text, original->text);
        EXPECT_EQ(copy->numbers, original->numbers);
        EXPECT_EQ(copy->extra, original->extra);
    }
}

TEST_F(ComponentSerializationTest, ValuesOfTheWrongShapeAreRefusedWithTheirField) {
    Ref<SceneObject> source = Make("Bag");
    source->AddComponent<ValueBag>();
    const SerializedJson good = PrefabWriter().Write(source);
    struct Case {
        const char* field;
        SerializedJson value;
        const char* expected;
    };
    // Several values sit just past a limit: 18446744073709551615 is an integer but above the int64
    // maximum of 9223372036854775807, while 256 and -1 fall either side of a uint8. 1e300 is a
    // valid double beyond the float maximum of about 3.4e38. A vector is checked for its length
    // and for its elements, and a colour channel has the range of a uint8.
    const Case cases[] = {
        {"flag", 1, "expected true or false"},
        {"big", "7", "expected an integer"},
        {"big", 1.5, "expected an integer"},
        {"big", 18446744073709551615ull, "outside"},
        {"small", 256, "outside 0..255"},
        {"small", -1, "outside 0..255"},
        {"single", 1e300, "out of range for a float"},
        {"single", "Inf", "expected a number"},
        {"v3", {1, 2}, "array of 3 numbers"},
        {"v3", {1, 2, "x"}, "expected a number"},
        {"shade", {0, 0, 0, 256}, "outside 0..255"},
        {"text", 5, "expected a string"},
        {"numbers", {{"a", 1}}, "expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        SerializedJson document = good;
        // objects[0] is the root and components[1] its ValueBag, so one altered value is the sole
        // difference from what the writer produced.
        document["objects"][0]["components"][1]["fields"][c.field] = c.value;
        try {
            Prefab::FromJson(document.dump(), "bag.prefab");
            ADD_FAILURE() << "accepted";
        } catch (const System::FormatException& e) {
            EXPECT_NE(e.Message().find("field '" + std::string(c.field) + "'"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.expected), std::string::npos) << e.Message();
        }
    }
}

TEST_F(ComponentSerializationTest, AJsonFieldSetterRefusingItsValueIsLoggedAtInstantiation) {
    Ref<SceneObject> source = Make("Bag");
    source->AddComponent<ValueBag>();
    SerializedJson document = PrefabWriter().Write(source);
    // {1, 2} makes a JSON array, which the setter from SetUp refuses. The document still parses,
    // so the refusal has to be handled when the instance is made.
    document["objects"][0]["components"][1]["fields"]["extra"] = {1, 2};
    m_Log.Clear();
    Ref<SceneObject> copy = Prefab::FromJson(document.dump(), "bag.prefab")->Instantiate();
    EXPECT_EQ(m_Log.Count(LogType::Error, "field 'extra' of Tests.ValueBag on 'Bag' was not set"), 1u);
    // The setter throws before it assigns, so the field keeps its default, and the rest of the
    // object is still created.
    EXPECT_TRUE(copy->GetComponent<ValueBag>()->extra.is_null());
}

TEST_F(ComponentSerializationTest, RegistrationRules) {
    using S = ComponentSerialization;
    struct Case {
        const char* what;
        std::function<void()> attempt;
    };
    // Door is already registered under its own name when these run, which makes the second and
    // third attempts clash. FieldsOf<Other> fails because Other has no registration to take fields
    // from.
    const Case refused[] = {
        {"empty name", [] { S::Register<Other>(""); }},
        {"name of another type", [] { S::Register<Other>(Door::TypeName); }},
        {"second name for a type", [] { S::Register<Door>("Tests.Door2"); }},
        {"repeated field", [] { S::Register<Other>("Tests.Other", S::Field("v", &Other::value), S::Field("v", &Other::value)); }},
        {"unnamed field", [] { S::Register<Other>("Tests.Other", S::Field("", &Other::value)); }},
        {"inheriting unregistered fields", [] { S::Register<Other>("Tests.Other", S::FieldsOf<Other>()); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.attempt(), System::ArgumentException);
    }
    EXPECT_FALSE(S::Find("Tests.Other")) << "refused registrations change nothing";
    // Door keeps its ten fields although two of the refused calls involved its name or its type.
    EXPECT_EQ(S::Find(Door::TypeName)->fields().size(), 10u);

    // The same type and name again replaces the fields (later layers grow registrations).
    S::Register<Door>(Door::TypeName, S::Field("speed", &Door::speed));
    // One field remains where there were ten: the new list is not merged into the old one.
    EXPECT_EQ(S::Find(Door::TypeName)->fields().size(), 1u);
    EXPECT_TRUE(S::Find(TypeOf<Door>()) == S::Find(Door::TypeName));
    EXPECT_TRUE(S::Unregister(Door::TypeName));
    // Removing by name must clear the lookup by type as well.
    EXPECT_FALSE(S::Find(TypeOf<Door>()));
    EXPECT_FALSE(S::Unregister(Door::TypeName));
}

TEST_F(ComponentSerializationTest, EngineTypesAreRegisteredAndDerivedOnesInheritFields) {
    using S = ComponentSerialization;
    for (const char* name : {"KilnEngine.Transform", RectTransform::TypeName, "KilnEngine.Canvas",
                             "KilnEngine.CanvasGroup", "KilnEngine.UI.Text", "KilnEngine.UI.Image",
                             "KilnEngine.UI.RawImage", UI::Button::TypeName, "KilnEngine.UI.Slider"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(S::Find(name));
    }
    const auto rect = S::Find(RectTransform::TypeName);
    EXPECT_TRUE(rect->FindField("localScale")) << "Transform's fields come along";
    EXPECT_TRUE(rect->FindField("anchoredPosition"));
    EXPECT_EQ(rect->fields().back().name, "anchoredPosition") << "placed after the values it depends on";
    EXPECT_EQ(&S::FindAssetType("Sprite"), &AssetType::Of<Sprite>());
    // An unknown asset type name yields a descriptor that answers IsAny, not an error.
    EXPECT_TRUE(S::FindAssetType("NoSuchType").IsAny());

    // Transform is removed first so that finding it after the reset proves it was registered anew.
    S::Unregister("KilnEngine.Transform");
    S::ResetForTests();
    EXPECT_TRUE(S::Find("KilnEngine.Transform")) << "a reset brings the engine's types back";
    EXPECT_FALSE(S::Find(Door::TypeName));
}

TEST_F(ComponentSerializationTest, ObjectInstantiateRetargetsRegisteredReferences) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
    Ref<SceneObject> source = MakeDoor(texture);
    Ref<SceneObject> copy = Object::Instantiate(source);
    Ref<Door> door = copy->GetComponent<Door>();
    Ref<SceneObject> handle = copy->transform()->Find("Handle")->gameObject();
    // References that pointed into the source tree must now lead to the copy's own children,
    // whether they name an object, a component or a list element.
    EXPECT_TRUE(door->handle == handle);
    EXPECT_TRUE(door->knob == handle->GetComponent<Knob>());
    ASSERT_EQ(door->parts.size(), 2u);
    EXPECT_TRUE(door->parts[1] == copy->transform()->Find("Panel")->gameObject());
    EXPECT_TRUE(door->texture == texture) << "assets are shared, not copied";
}

} // namespace
