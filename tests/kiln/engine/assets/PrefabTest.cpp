/*
 * Takes small object trees through the whole prefab trip: PrefabWriter turns live objects into
 * JSON, Prefab::FromJson parses the text, and Instantiate builds new objects whose fields and
 * references are checked. Several tests edit the JSON between writing and loading, which is how
 * unknown types, refused values and broken structure get in. Two kinds of failure are kept apart:
 * a document that breaks the format throws a FormatException at load, while an unusable component
 * or field is logged and the rest is still made. Tests that count messages after an edit clear
 * m_Log first, so the counts cover only the load and the instances.
 */
#include "PrefabTestSupport.h"

#include "kiln/engine/assets/PrefabFormat.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Slider.h"

#include <functional>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// Returns a reference into the document, so a caller's assignment edits the JSON in place; both
// loops iterate by reference for the same reason. The first match in document order wins, which is
// enough for types that occur once, such as Knob and Door in the MakeDoor tree.
SerializedJson& ComponentOfType(SerializedJson& document, const std::string& type) {
    for (SerializedJson& object : document["objects"])
        for (SerializedJson& component : object["components"])
            if (component["type"] == type) return component;
    throw std::runtime_error("no component " + type);
}

// Looks the id up by name so that tests don't depend on how the writer numbers objects. With
// repeated names the first object is taken.
int64_t IdOfObject(const SerializedJson& document, const std::string& name) {
    for (const SerializedJson& object : document["objects"])
        if (object["name"] == name) return object["id"].get<int64_t>();
    throw std::runtime_error("no object " + name);
}

// Only a FormatException counts as a refusal; an exception of another type passes through and
// fails the calling test.
std::string FormatErrorOf(const std::string& text) {
    try {
        Prefab::FromJson(text, "door.prefab");
    } catch (const System::FormatException& e) {
        return e.Message();
    }
    // This text holds neither the file name nor an expected fragment, so input that was wrongly
    // accepted fails the caller's checks and shows up in their output.
    return "<accepted>";
}

class PrefabInstantiateTest : public PrefabTest {
protected:
    // The source tree is destroyed once its text is written and before the text is parsed.
    // References in an instance can then only come from the prefab's own data, not from source
    // objects that happen to be alive.
    Ref<Prefab> DoorPrefab() {
        Ref<SceneObject> source = MakeDoor();
        const std::string text = PrefabWriter().WriteText(source);
        Object::DestroyImmediate(source);
        return Prefab::FromJson(text, "door.prefab");
    }
};

// The values MakeDoor sets differ from Door's defaults (speed 2.5 against 1, count -4 against 0,
// Locked against Closed), so a field that was lost on the way shows up as its default.
TEST_F(PrefabInstantiateTest, TwoInstancesAreTheSameTreeWithIndependentObjects) {
    Ref<Prefab> prefab = DoorPrefab();
    Ref<SceneObject> a = prefab->Instantiate();
    Ref<SceneObject> b = prefab->Instantiate();
    ASSERT_TRUE(a && b);

    for (const Ref<SceneObject>& copy : {a, b}) {
        SCOPED_TRACE(copy->name());
        EXPECT_EQ(copy->name(), "Door(Clone)");
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));
        ASSERT_EQ(copy->transform()->childCount(), 2);
        // Children are fetched by index, so this also checks that sibling order survives: Handle
        // was parented first and Panel second.
        Ref<SceneObject> handle = copy->transform()->GetChild(0)->gameObject();
        Ref<SceneObject> panel = copy->transform()->GetChild(1)->gameObject();
        EXPECT_EQ(handle->name(), "Handle");
        EXPECT_EQ(handle->transform()->localScale(), Vector3(2, 2, 2));
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(panel->tag(), "Finish");
        EXPECT_EQ(panel->layer(), 5);

        // The references are compared with objects found through this copy's own hierarchy. A
        // reference that led to the other instance would have equal field values but fail these
        // identity checks.
        Ref<Door> door = copy->GetComponent<Door>();
        ASSERT_TRUE(door);
        EXPECT_EQ(door->speed, 2.5f);
        EXPECT_EQ(door->count, -4);
        EXPECT_EQ(door->label, "front");
        EXPECT_EQ(door->mode, Door::Mode::Locked);
        EXPECT_TRUE(door->tint.Equals(Color(0.25f, 0.5f, 0.75f, 1.0f)));
        EXPECT_TRUE(door->handle == handle) << "object reference resolves inside its own instance";
        EXPECT_TRUE(door->knob == handle->GetComponent<Knob>()) << "component reference too";
        EXPECT_EQ(door->knob->turns, 7);
        ASSERT_EQ(door->parts.size(), 2u);
        EXPECT_TRUE(door->parts[0] == handle);
        EXPECT_TRUE(door->parts[1] == panel);
        EXPECT_TRUE(door->sawHandleOnAwake) << "fields are set before the instance wakes";
        EXPECT_EQ(door->awakeCount, 1);
    }

    Ref<Door> doorA = a->GetComponent<Door>();
    Ref<Door> doorB = b->GetComponent<Door>();
    EXPECT_FALSE(doorA->knob == doorB->knob);
    // Writing through one instance and reading through the other shows that the knobs are separate
    // objects and not merely separate references.
    doorA->knob->turns = 99;
    EXPECT_EQ(doorB->knob->turns, 7);
    Object::DestroyImmediate(a);
    // A Ref tests false once its object is destroyed, even though the variable was never reset.
    // Destroying the first root must take its Door along and leave the second tree whole.
    EXPECT_FALSE(doorA);
    ASSERT_TRUE(doorB);
    EXPECT_TRUE(doorB->handle) << "the other instance doesn't share objects";
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

// Covers three placements: under a parent keeping local values, under a parent keeping world
// values, and without a parent at a given pose. The parent is both moved and scaled, so local and
// world results can't agree by accident.
TEST_F(PrefabInstantiateTest, PlacementUnderAParentOrInTheWorld) {
    Ref<Prefab> prefab = DoorPrefab();
    Ref<SceneObject> parent = Make("Parent");
    parent->transform()->set_localPosition({10, 0, 0});
    parent->transform()->set_localScale({2, 2, 2});

    // The prefab's own position (1, 2, 3) is kept as the local one. In the world it is scaled by 2
    // and moved by 10 along x: 10 + 2*1 = 12, 2*2 = 4, 2*3 = 6.
    Ref<SceneObject> local = prefab->Instantiate(parent->transform());
    EXPECT_TRUE(local->transform()->parent() == parent->transform());
    EXPECT_EQ(local->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(local->transform()->position(), Vector3(12, 4, 6));

    // With true, the prefab's position is meant in world space, so the local values have to cancel
    // the parent: x becomes (1 - 10) / 2 = -4.5 and the local scale 0.5, which gives a world scale
    // of 1 again.
    Ref<SceneObject> world = prefab->Instantiate(parent->transform(), true);
    EXPECT_EQ(world->transform()->GetSiblingIndex(), 1) << "appended as the last child";
    EXPECT_EQ(world->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(world->transform()->lossyScale(), Vector3(1, 1, 1));

    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    // The given pose replaces the root's stored position (1, 2, 3) instead of being added to it.
    Ref<SceneObject> placed = prefab->Instantiate(Vector3(5, 5, 5), turn);
    EXPECT_FALSE(placed->transform()->parent());
    EXPECT_EQ(placed->transform()->position(), Vector3(5, 5, 5));
    EXPECT_EQ(placed->transform()->rotation(), turn);
}

TEST_F(PrefabInstantiateTest, ObjectInstantiateOfAPrefabMakesItsTree) {
    Ref<Prefab> prefab = DoorPrefab();
    Ref<SceneObject> parent = Make("Parent");
    // The prefab is passed as a plain Ref<Object>, so the call has to find out at run time that it
    // holds a Prefab. The result is the root of a new tree, not a second Prefab, which the cast
    // below confirms.
    Ref<Object> made = Object::Instantiate(Ref<Object>(prefab), parent->transform());
    Ref<SceneObject> door = made.Cast<SceneObject>();
    ASSERT_TRUE(door);
    EXPECT_EQ(door->name(), "Door(Clone)");
    EXPECT_TRUE(door->transform()->parent() == parent->transform());
    EXPECT_EQ(door->transform()->childCount(), 2);
}

// Instantiating without a parent is valid, so a destroyed parent must not be taken for none: that
// would put the tree at the top level of the scene unnoticed.
TEST_F(PrefabInstantiateTest, ADestroyedParentIsRefused) {
    Ref<Prefab> prefab = DoorPrefab();
    Ref<SceneObject> parent = Make("Parent");
    Ref<Transform> parentTransform = parent->transform();
    Object::DestroyImmediate(parent);
    // Counted after the parent is gone, so the later comparison sees only what the refused call
    // might have created.
    const size_t before = Object::FindObjectsOfType<SceneObject>(true).size();

    EXPECT_FALSE(prefab->Instantiate(parentTransform));
    EXPECT_EQ(m_Log.Count(LogType::Error, "door.prefab"), 1u);
    EXPECT_EQ(Object::FindObjectsOfType<SceneObject>(true).size(), before) << "nothing half-made is left";
}

// Waking depends on the object being active, not on the behaviour being enabled. Activating the
// copy therefore runs Awake once, while the disabled Door still isn't active and enabled.
TEST_F(PrefabInstantiateTest, AnInactiveRootOrDisabledBehaviourStaysThatWayAndAsleep) {
    Ref<SceneObject> source = MakeDoor();
    source->GetComponent<Door>()->set_enabled(false);
    source->SetActive(false);
    Ref<Prefab> prefab = Prefab::FromJson(PrefabWriter().WriteText(source), "door.prefab");

    Ref<SceneObject> copy = prefab->Instantiate();
    EXPECT_FALSE(copy->activeSelf());
    Ref<Door> door = copy->GetComponent<Door>();
    EXPECT_FALSE(door->enabled());
    // awakeCount isn't a registered field, so the source's own count isn't written to the prefab
    // and the copy starts from 0.
    EXPECT_EQ(door->awakeCount, 0);
    copy->SetActive(true);
    EXPECT_EQ(door->awakeCount, 1);
    EXPECT_FALSE(door->isActiveAndEnabled());
}

TEST_F(PrefabInstantiateTest, AnUnknownComponentTypeIsLeftOutAndTheRestIsMade) {
    SerializedJson document = PrefabWriter().Write(MakeDoor());
    // Only the type name changes; the component keeps its id. The door's knob reference still
    // names an id listed in the document, so it loads and reads null, whereas a reference to an id
    // that isn't listed is refused as damage.
    ComponentOfType(document, Knob::TypeName)["type"] = "Tests.Missing";
    m_Log.Clear();

    Ref<Prefab> prefab = Prefab::FromJson(document.dump(), "door.prefab");
    EXPECT_EQ(m_Log.Count(LogType::Error, "'Tests.Missing' is not registered"), 1u);
    EXPECT_EQ(m_Log.Count(LogType::Error, "door.prefab"), 1u);
    EXPECT_EQ(prefab->content().skippedComponentCount(), 1u);

    // Cleared between load and instantiation, so the zero count at the end proves that making an
    // instance doesn't repeat the load error.
    m_Log.Clear();
    Ref<SceneObject> copy = prefab->Instantiate();
    Ref<SceneObject> handle = copy->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(handle->GetComponent<Knob>());
    Ref<Door> door = copy->GetComponent<Door>();
    ASSERT_TRUE(door);
    EXPECT_FALSE(door->knob) << "a reference to the left-out component reads null";
    EXPECT_TRUE(door->handle == handle);
    EXPECT_EQ(door->speed, 2.5f);
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u) << "logged once, at load";
}

TEST_F(PrefabInstantiateTest, AnUnknownFieldIsIgnoredWithAWarning) {
    SerializedJson document = PrefabWriter().Write(MakeDoor());
    ComponentOfType(document, Door::TypeName)["fields"]["colour"] = "red";
    m_Log.Clear();
    Ref<Prefab> prefab = Prefab::FromJson(document.dump(), "door.prefab");
    // Checked before an instance is made, so the warning must come from loading.
    EXPECT_EQ(m_Log.Count(LogType::Warning, "Tests.Door.colour"), 1u);
    EXPECT_EQ(prefab->Instantiate()->GetComponent<Door>()->speed, 2.5f);
}

TEST_F(PrefabInstantiateTest, ARefusedValueIsLoggedAndTheOtherFieldsAreSet) {
    SerializedJson document = PrefabWriter().Write(MakeDoor());
    // The knob field pointing at the handle's Transform: well-formed, wrong type.
    const int64_t handleId = IdOfObject(document, "Handle");
    int64_t handleTransformId = 0;
    // The first component can be taken as the Transform because the format refuses a document
    // where it stands elsewhere. Objects and components are both referred to by id, so this id is
    // a valid target that just isn't a Knob.
    for (const SerializedJson& object : document["objects"])
        if (object["id"] == handleId) handleTransformId = object["components"][0]["id"].get<int64_t>();
    ComponentOfType(document, Door::TypeName)["fields"]["knob"] = {{"ref", handleTransformId}};
    m_Log.Clear();

    Ref<SceneObject> copy = Prefab::FromJson(document.dump(), "door.prefab")->Instantiate();
    // The message names the field, the type and the object, which is what someone needs to find
    // the bad value in a large prefab.
    EXPECT_EQ(m_Log.Count(LogType::Error, "field 'knob' of Tests.Door on 'Door' was not set"), 1u);
    Ref<Door> door = copy->GetComponent<Door>();
    EXPECT_FALSE(door->knob);
    EXPECT_EQ(door->label, "front");
    EXPECT_TRUE(door->handle);
}

// A slider moves its fill by writing the fill's anchors, so restoring one widget can disturb
// another. The test checks that the references, the slider's value and the fill's own layout all
// hold together after loading.
TEST_F(PrefabInstantiateTest, UiValuesAndReferencesBetweenWidgetsSurvive) {
    Ref<SceneObject> root = Make("Bar");
    Ref<RectTransform> rootRect = root->AddComponent<RectTransform>();
    rootRect->set_sizeDelta({300, 40});
    Ref<UI::Slider> slider = root->AddComponent<UI::Slider>();
    Ref<SceneObject> fill = Make("Fill", root);
    Ref<RectTransform> fillRect = fill->AddComponent<RectTransform>();
    Ref<UI::Image> fillImage = fill->AddComponent<UI::Image>();
    fillImage->set_color(Color::green());
    slider->set_fillRect(fillRect);
    slider->set_targetGraphic(fillImage);
    slider->set_maxValue(10);
    slider->set_value(4);
    // Pivot, size and position are given values of their own after the slider has placed the fill,
    // so the copy shows whether they were restored or overwritten.
    fillRect->set_pivot({0, 0.5f});
    fillRect->set_sizeDelta({-8, -4});
    fillRect->set_anchoredPosition({4, 0});
    Ref<Prefab> prefab = Prefab::FromJson(PrefabWriter().WriteText(root), "bar.prefab");

    // The holder's size differs from the bar's. The bar has to keep its own 300 by 40, and the
    // fill is measured against the bar, not the holder.
    Ref<SceneObject> holder = Make("Holder");
    holder->AddComponent<RectTransform>()->set_sizeDelta({1000, 500});
    Ref<SceneObject> copy = prefab->Instantiate(holder->transform());
    Ref<RectTransform> copyRect = copy->GetComponent<RectTransform>();
    ASSERT_TRUE(copyRect);
    EXPECT_EQ(copyRect->sizeDelta(), Vector2(300, 40));
    Ref<UI::Slider> copySlider = copy->GetComponent<UI::Slider>();
    EXPECT_EQ(copySlider->maxValue(), 10.0f);
    EXPECT_EQ(copySlider->value(), 4.0f);
    Ref<SceneObject> copyFill = copy->transform()->GetChild(0)->gameObject();
    Ref<RectTransform> copyFillRect = copyFill->GetComponent<RectTransform>();
    EXPECT_TRUE(copySlider->fillRect() == copyFillRect);
    EXPECT_TRUE(copySlider->targetGraphic() == copyFill->GetComponent<UI::Image>());
    // The slider is at 4 of 10, so the fill's right anchor sits at 4 / 10 = 0.4 of the bar's
    // width.
    EXPECT_EQ(copyFillRect->anchorMax(), Vector2(0.4f, 1.0f));
    EXPECT_EQ(copyFillRect->pivot(), Vector2(0, 0.5f));
    EXPECT_EQ(copyFillRect->sizeDelta(), Vector2(-8, -4));
    EXPECT_EQ(copyFillRect->anchoredPosition(), Vector2(4, 0));
    // The anchors span 0.4 * 300 = 120 by 40, and the size delta (-8, -4) takes that down to 112
    // by 36.
    EXPECT_EQ(copyFillRect->rect().size(), Vector2(112, 36));
    EXPECT_TRUE(copyFill->GetComponent<UI::Image>()->color().Equals(Color::green()));
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

TEST_F(PrefabInstantiateTest, ASetterThatThrowsIsLoggedWithItsPlace) {
    Ref<SceneObject> root = Make("Screen");
    Ref<Canvas> canvas = root->AddComponent<Canvas>();
    canvas->set_sortingOrder(12);
    SerializedJson document = PrefabWriter().Write(root);
    // A number is the right shape for this field, so the document loads; it is the setter that
    // rejects -1. The canvas keeps its scale of 1 and still gets its sorting order.
    ComponentOfType(document, Canvas::TypeName)["fields"]["scaleFactor"] = -1;
    m_Log.Clear();

    Ref<SceneObject> copy = Prefab::FromJson(document.dump(), "screen.prefab")->Instantiate();
    EXPECT_EQ(m_Log.Count(LogType::Error, "field 'scaleFactor' of KilnEngine.Canvas on 'Screen' was not set"), 1u);
    EXPECT_EQ(copy->GetComponent<Canvas>()->sortingOrder(), 12);
    EXPECT_EQ(copy->GetComponent<Canvas>()->scaleFactor(), 1.0f);
}

// These documents must fail in FromJson, before an object is made. Each message has to name the
// file and carry a fragment that tells this kind of damage from the others.
TEST_F(PrefabTest, DamagedPrefabJsonIsAClearError) {
    const std::string good = PrefabWriter().Write(MakeDoor()).dump();
    struct Case {
        const char* what;
        // The text is built when the loop calls this, inside the case's trace, so a failure while
        // editing is reported under the right case.
        std::function<std::string()> text;
        const char* expected;
    };
    // Wraps an edit into a text producer. The good document is parsed afresh on each call, so one
    // case's damage can't leak into the next. The edit is captured by value because the parameter
    // is gone when the producer runs, while the good text lives as long as the test.
    auto edited = [&](std::function<void(SerializedJson&)> edit) {
        return [&good, edit] {
            SerializedJson document = SerializedJson::parse(good);
            edit(document);
            return document.dump();
        };
    };
    auto door = [](SerializedJson& document) -> SerializedJson& { return ComponentOfType(document, Door::TypeName); };
    // The writer lists the root first, so objects[0] is Door and objects[1] a child of it. An
    // edited row changes one aspect of a valid document, so the expected fragment can only come
    // from the check under test.
    const Case cases[] = {
        {"truncated", [&] { return good.substr(0, good.size() / 2); }, "not valid JSON"},
        {"empty", [] { return std::string(); }, "not valid JSON"},
        {"not an object", [] { return std::string("[1, 2]"); }, "not a JSON object"},
        {"no format member", [] { return std::string(R"({"objects": []})"); }, "not a prefab"},
        {"newer format", edited([](SerializedJson& d) { d["kilnPrefab"] = 2; }), "newer"},
        {"no objects", edited([](SerializedJson& d) { d["objects"] = SerializedJson::array(); }), "non-empty array"},
        {"root with a parent", edited([](SerializedJson& d) { d["objects"][0]["parent"] = 2; }), "has no parent"},
        {"child without parent", edited([](SerializedJson& d) { d["objects"][1].erase("parent"); }),
         "only the first object"},
        {"parent not listed before", edited([](SerializedJson& d) { d["objects"][1]["parent"] = 999; }),
         "not an object listed before it"},
        {"repeated id",
         edited([](SerializedJson& d) { d["objects"][1]["id"] = d["objects"][0]["id"]; }), "used twice"},
        {"id not a number", edited([](SerializedJson& d) { d["objects"][0]["id"] = "one"; }), "expected an integer"},
        {"layer out of range", edited([](SerializedJson& d) { d["objects"][0]["layer"] = 40; }), "layer"},
        {"transform not first",
         edited([](SerializedJson& d) {
             // Door's object holds its Transform and then the Door component; swapping them keeps
             // both valid and breaks nothing but the order.
             auto& components = d["objects"][0]["components"];
             std::swap(components[0], components[1]);
         }),
         "must be the object's first component"},
        {"value of the wrong shape", edited([&](SerializedJson& d) { door(d)["fields"]["speed"] = "fast"; }),
         "field 'speed': bad value: expected a number"},
        {"vector of the wrong size",
         edited([](SerializedJson& d) { d["objects"][0]["components"][0]["fields"]["localPosition"] = {1, 2}; }),
         "field 'localPosition'"},
        {"reference to an unknown id", edited([&](SerializedJson& d) { door(d)["fields"]["handle"] = {{"ref", 999}}; }),
         "names nothing in this prefab"},
        {"asset index outside the table",
         edited([&](SerializedJson& d) { door(d)["fields"]["texture"] = {{"asset", 3}}; }), "outside the asset table"},
        {"reference of another shape", edited([&](SerializedJson& d) { door(d)["fields"]["handle"] = "Handle"; }),
         "a reference is null"},
        {"deeply nested value",
         edited([&](SerializedJson& d) {
             SerializedJson deep = 1;
             // Each turn wraps the value in one more array, which takes it 5 levels past the limit
             // even before counting the levels around the field.
             for (size_t i = 0; i < PrefabFormat::MaxJsonNesting + 5; ++i) deep = SerializedJson::array({deep});
             door(d)["fields"]["label"] = deep;
         }),
         "nested deeper than"},
        {"hierarchy too deep",
         edited([](SerializedJson& d) {
             SerializedJson objects = SerializedJson::array();
             // Builds a single chain in which object i is the child of i - 1. Its MaxDepth + 1
             // objects make it one level too deep, while each parent is still listed before its
             // child.
             for (size_t i = 1; i <= PrefabFormat::MaxDepth + 1; ++i) {
                 SerializedJson object = {{"id", i}, {"name", "n"}};
                 if (i > 1) object["parent"] = i - 1;
                 objects.push_back(object);
             }
             d["objects"] = objects;
         }),
         "levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = FormatErrorOf(c.text());
        EXPECT_NE(message.find("door.prefab"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

} // namespace
