/*
 * Checks the type records that TypeOf returns for component classes: their names, lookup by name,
 * factories, instance tests and frame hook masks. TypeOf and ComponentType::Find lead to the same
 * record, so several checks compare addresses rather than contents. Names registered or changed by
 * one test remain for the tests after it. A test that needs "UC.Named" to be taken therefore calls
 * TypeOf<Named>() itself instead of relying on test order.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"

using namespace KilnTests;

namespace ComponentTypeTests {

class Named : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Named";
};

class Unnamed : public MonoBehaviour {};

// Inherits Named's TypeName without declaring its own.
class InheritsName : public Named {};

class Renamed : public MonoBehaviour {};

// The pure virtual Must makes this class impossible to construct, so its record has no factory to
// offer.
class Abstract : public MonoBehaviour {
public:
    virtual void Must() = 0;
};

struct UpdatesOnly : MonoBehaviour {
    void Update() override {}
};
struct LateAndFixed : MonoBehaviour {
    void LateUpdate() override {}
    void FixedUpdate() override {}
};
// Declares nothing itself; the inherited Update override has to count as its own in the hook mask.
struct InheritsUpdate : UpdatesOnly {};

class ComponentTypeTest : public EngineTest {};

TEST_F(ComponentTypeTest, NamesComeFromTypeNameOrTheCppName) {
    EXPECT_EQ(TypeOf<Named>().name(), "UC.Named");
    EXPECT_EQ(TypeOf<Unnamed>().name(), "ComponentTypeTests.Unnamed");
    EXPECT_EQ(TypeOf<Transform>().name(), "KilnEngine.Transform");
    EXPECT_EQ(&TypeOf<Named>(), ComponentType::Find("UC.Named"));
    EXPECT_EQ(ComponentType::Find("UC.Missing"), nullptr);
}

TEST_F(ComponentTypeTest, AnInheritedTypeNameClashIsResolvedWithAWarning) {
    (void)TypeOf<Named>();
    // Named already holds "UC.Named" here. The derived class sees the same constant through
    // inheritance, finds the name taken and falls back to its C++ name.
    const ComponentType& derived = TypeOf<InheritsName>();
    EXPECT_EQ(derived.name(), "ComponentTypeTests.InheritsName");
    EXPECT_EQ(ComponentType::Find("UC.Named"), &TypeOf<Named>());
}

TEST_F(ComponentTypeTest, RenameMovesTheLookupName) {
    const ComponentType& type = TypeOf<Renamed>();
    ComponentType::Rename(type, "UC.RenamedForLua");
    EXPECT_EQ(type.name(), "UC.RenamedForLua");
    EXPECT_EQ(ComponentType::Find("UC.RenamedForLua"), &type);
    // The old name must stop resolving after a rename, or two names would lead to one record.
    EXPECT_EQ(ComponentType::Find("ComponentTypeTests.Renamed"), nullptr);
    (void)TypeOf<Named>();
    EXPECT_THROW(ComponentType::Rename(type, "UC.Named"), System::ArgumentException);
}

TEST_F(ComponentTypeTest, FactoriesAndInstanceChecks) {
    EXPECT_TRUE(TypeOf<Unnamed>().CanCreate());
    EXPECT_TRUE(TypeOf<Unnamed>().CanClone());
    EXPECT_FALSE(TypeOf<Abstract>().CanCreate());
    EXPECT_THROW(TypeOf<Abstract>().Create(), System::NotSupportedException);
    Ref<Named> named = Make("o")->AddComponent<Named>();
    EXPECT_TRUE(TypeOf<Named>().isInstance(named.Get()));
    EXPECT_TRUE(TypeOf<MonoBehaviour>().isInstance(named.Get()));
    EXPECT_FALSE(TypeOf<Unnamed>().isInstance(named.Get()));
    // A null pointer is an ordinary "no" here, not an error.
    EXPECT_FALSE(TypeOf<Named>().isInstance(nullptr));
}

TEST_F(ComponentTypeTest, FrameHooksFollowTheOverrides) {
    struct Case {
        const ComponentType& type;
        uint8_t hooks;
    };
    const Case cases[] = {
        {TypeOf<Unnamed>(), FrameHookNone},
        {TypeOf<UpdatesOnly>(), FrameHookUpdate},
        {TypeOf<LateAndFixed>(), FrameHookLateUpdate | FrameHookFixedUpdate},
        {TypeOf<InheritsUpdate>(), FrameHookUpdate},
        {TypeOf<Transform>(), FrameHookNone},
    };
    for (const auto& c : cases) EXPECT_EQ(c.type.frameHooks(), c.hooks) << c.type.name();
}

TEST_F(ComponentTypeTest, RuntimeTypesRegisterOnceByName) {
    // The registry lives for the process, so a repeated run needs a fresh name.
    static int s_Run = 0;
    const std::string name = "Lua.Spinner" + std::to_string(s_Run++);
    ComponentType::Description description;
    description.name = name;
    // dynamic_cast yields null for a null pointer as well as for another class, so the predicate
    // needs no null check of its own.
    description.isInstance = [](const Component* c) { return dynamic_cast<const Unnamed*>(c) != nullptr; };
    description.create = []() -> std::unique_ptr<Component> { return std::make_unique<Unnamed>(); };
    const ComponentType& type = ComponentType::Register(description);
    EXPECT_EQ(ComponentType::Find(name), &type);
    EXPECT_THROW(ComponentType::Register(description), System::ArgumentException);
    Ref<Component> added = Make("o")->AddComponent(type);
    EXPECT_TRUE(added.Cast<Unnamed>());
    // In C++ the object is a plain Unnamed, yet it reports the runtime name: the type it was added
    // with decides, not its C++ class.
    EXPECT_EQ(added->GetTypeName(), name);
}

} // namespace ComponentTypeTests
