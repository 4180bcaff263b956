/*
 * Covers how C++ classes, static libraries, enums, constants and events are registered, and how
 * Lua code then reaches them. The fixture registers everything under the module Tests with nested
 * Begin and End calls, where each Reg call adds to whatever is open at that point. Tests then push
 * objects as globals and run Lua chunks, whose error text comes back from Run as a string, empty
 * on success. Member lookup climbs from an object's class to its bases, and the native functions
 * check their arguments by type. Cat is deliberately left with only a preload entry, so its class
 * is registered when the first Cat is pushed.
 */
#include "LuaTestSupport.h"

#include "luart/LuaTrampoline.h"

#include "kiln/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace LuaTests;
using namespace LuaInterface;
using ::testing::HasSubstr;

namespace {

struct Animal {
    virtual ~Animal() = default;
    std::string name = "animal";
    int legs = 4;
    // Filled by AddOnCall and emptied by RemoveOnCall. The tests inspect this list and do not call
    // the functions in it.
    std::vector<std::shared_ptr<LuaFunction>> listeners;
};
struct Dog : Animal {
    int fetched = 0;
};
struct Cat : Animal {};
// The values have a gap, so using a member's position in place of its value would give 1 for Angry
// and fail the tests.
enum class Mood { Calm = 0, Angry = 2 };

int Speak(lua_State* L) {
    // Argument 1 is the object that dog:Speak() passes. Asking for an Animal must also accept a
    // Dog or a Cat.
    LuaPush(L, LuaCheck<std::shared_ptr<Animal>>(L, 1)->name);
    return 1;
}
int GetLegs(lua_State* L) {
    LuaPush(L, LuaCheck<std::shared_ptr<Animal>>(L, 1)->legs);
    return 1;
}
int SetLegs(lua_State* L) {
    // A property setter receives the object as argument 1 and the new value as argument 2, and
    // returns no results to Lua.
    LuaCheck<std::shared_ptr<Animal>>(L, 1)->legs = LuaCheck<int>(L, 2);
    return 0;
}
int Fetch(lua_State* L) {
    auto dog = LuaCheck<std::shared_ptr<Dog>>(L, 1);
    // Increments before pushing, so the first call on a new Dog returns 1.
    LuaPush(L, ++dog->fetched);
    return 1;
}
int NewDog(lua_State* L) {
    LuaPush(L, std::make_shared<Dog>());
    return 1;
}
int AddOnCall(lua_State* L) {
    auto animal = LuaCheck<std::shared_ptr<Animal>>(L, 1);
    // The stored handle keeps the function referenced for as long as the listener stays in the
    // list.
    animal->listeners.push_back(LuaState::Get(L)->ToLuaFunction(2));
    return 0;
}
int RemoveOnCall(lua_State* L) {
    auto animal = LuaCheck<std::shared_ptr<Animal>>(L, 1);
    auto function = LuaState::Get(L)->ToLuaFunction(2);
    auto& list = animal->listeners;
    // Matching works because converting the same Lua function again gives an equal handle. Only
    // the first match is erased, and a function that was not added leaves the list unchanged.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& f) { return RefEquals(f.get(), function.get()); });
    if (it != list.end()) list.erase(it);
    return 0;
}
int Twice(lua_State* L) {
    // Argument 1 is the number itself, not an object, which is why the tests call this with a dot
    // instead of a colon.
    LuaPush(L, LuaCheck<double>(L, 1) * 2);
    return 1;
}
int PushMood(lua_State* L) {
    // Goes through the C++ enum type so that LuaPush yields the boxed enum value and not a plain
    // number.
    LuaPush(L, static_cast<Mood>(LuaCheck<int>(L, 1)));
    return 1;
}
int MoodValue(lua_State* L) {
    LuaPush(L, static_cast<int>(LuaCheck<Mood>(L, 1)));
    return 1;
}
int ObjectName(lua_State* L) {
    auto object = LuaCheck<KilnEngine::Ref<KilnEngine::SceneObject>>(L, 1);
    // A Ref to a destroyed engine object tests false even though Lua still holds its userdata, so
    // that case must be handled before name() is called.
    LuaPush(L, object ? object->name() : std::string("<dead>"));
    return 1;
}

int s_CatOpens = 0;
// Runs in the middle of pushing a Cat. It reopens Tests, which already exists, and names Animal as
// the base, which the fixture has registered by then. Every Begin needs its End before control
// returns to the push.
int OpenCat(lua_State* L) {
    ++s_CatOpens;
    LuaState* state = LuaState::Get(L);
    state->BeginModule("Tests");
    state->BeginClass<Cat, Animal>("Cat");
    state->EndClass();
    state->EndModule();
    return 0;
}

class LuaRegistration : public LuaTest {
protected:
    LuaRegistration() {
        // The counter is a global and the fixture is built anew for each test, so an earlier
        // test's count must be cleared.
        s_CatOpens = 0;
        state->BeginModule("Tests");
        state->BeginClass<Animal>("Animal");
        state->RegFunction("Speak", LuaGuard<Speak>);
        // With both a getter and a setter, Lua can read and assign Legs. A constant such as MaxAge
        // can be read, but assigning it raises an error.
        state->RegVar("Legs", LuaGuard<GetLegs>, LuaGuard<SetLegs>);
        state->RegConstant("MaxAge", 20);
        state->RegEvent("OnCall", LuaGuard<AddOnCall>, LuaGuard<RemoveOnCall>);
        state->EndClass();
        // Animal has to be registered before a class that names it as its base.
        state->BeginClass<Dog, Animal>("Dog");
        state->RegFunction("New", LuaGuard<NewDog>);
        state->RegFunction("Fetch", LuaGuard<Fetch>);
        state->EndClass();
        state->BeginStaticLibs("Util");
        state->RegFunction("Twice", LuaGuard<Twice>);
        state->RegFunction("PushMood", LuaGuard<PushMood>);
        state->RegFunction("MoodValue", LuaGuard<MoodValue>);
        state->RegFunction("ObjectName", LuaGuard<ObjectName>);
        state->RegConstant("Limit", 5);
        state->EndStaticLibs();
        state->BeginEnum<Mood>("Mood");
        state->RegEnumValue("Calm", 0);
        state->RegEnumValue("Angry", 2);
        state->EndEnum();
        state->EndModule();
        // Only records the opener. OpenCat does not run until a Cat is pushed, so FindClass finds
        // no class for it before that.
        state->AddPreLoad<Cat>("Tests.Cat", LuaGuard<OpenCat>);
    }
};

TEST_F(LuaRegistration, ClassesFindMembersThroughTheirBaseChain) {
    auto dog = std::make_shared<Dog>();
    // Lua shares ownership of this object with the test, so changes made in the chunk can be read
    // back through dog afterwards.
    LuaPush(L, dog);
    lua_setglobal(L, "dog");
    EXPECT_EQ(Run("assert(dog:Speak() == 'animal')\n"
                  "assert(dog.Legs == 4); dog.Legs = 3\n"
                  "assert(dog:Fetch() == 1 and dog:Fetch() == 2)\n"
                  "assert(dog.MaxAge == 20 and Tests.Animal.MaxAge == 20)\n"
                  "assert(dog.NoSuchField == nil)\n"
                  "assert(tostring(dog) == 'Tests.Dog')\n"
                  "local made = Tests.Dog.New(); assert(made:Fetch() == 1)"),
              "");
    EXPECT_EQ(dog->legs, 3);
    EXPECT_EQ(dog->fetched, 2);
    // MaxAge is found two levels away, in Animal, so the write reports a read-only member. The
    // unknown name on the next line gets a different message.
    EXPECT_THAT(Run("dog.MaxAge = 1"), HasSubstr("field or property MaxAge is read-only"));
    EXPECT_THAT(Run("dog.Nope = 1"), HasSubstr("field or property Nope does not exist"));
    // Called with a dot and a table as its object, so the type check on argument 1 fails and names
    // the registered class it wanted.
    EXPECT_THAT(Run("Tests.Animal.Speak({})"), HasSubstr("Tests.Animal expected, got table"));
    EXPECT_EQ(lua_gettop(L), 0);
}

// A base method found once is kept in the instance's own class, so later
// calls take the one rawget the JIT can follow instead of the base walk.
TEST_F(LuaRegistration, ABaseMethodFoundOnceIsKeptInTheInstancesClass) {
    auto dog = std::make_shared<Dog>();
    LuaPush(L, dog);
    lua_setglobal(L, "dog");
    // rawget bypasses the base lookup and shows what Dog's own table holds: nothing at first, and
    // Speak after one call through an instance.
    EXPECT_EQ(Run("assert(rawget(debug.getmetatable(dog), 'Speak') == nil)\n"
                  "assert(dog:Speak() == 'animal')\n"
                  "assert(rawget(debug.getmetatable(dog), 'Speak') ~= nil, 'not kept in Dog')\n"
                  "assert(dog:Speak() == 'animal')"),
              "");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRegistration, StaticLibrariesAndModules) {
    EXPECT_EQ(Run("assert(Tests.Util.Twice(4) == 8 and Tests.Util.Limit == 5)"), "");
    EXPECT_THAT(Run("Tests.Util.Twice('x')"), HasSubstr("number expected, got string"));
    // Reopening a module keeps what it holds.
    state->BeginModule("Tests");
    state->BeginStaticLibs("More");
    state->EndStaticLibs();
    state->EndModule();
    EXPECT_EQ(Run("assert(Tests.Util and Tests.More and Tests.Dog)"), "");
    // Every Begin has been closed by now, so one more End has nothing to close.
    EXPECT_THROW(state->EndModule(), System::InvalidOperationException);
}

TEST_F(LuaRegistration, ALaterModuleAddsFunctionsToARegisteredClass) {
    auto dog = std::make_shared<Dog>();
    LuaPush(L, dog);
    lua_setglobal(L, "dog");
    // Reopens the existing class table by its C++ type, without opening its module. The dog was
    // pushed before this and must still see the new function.
    state->ExtendClass<Animal>();
    state->RegFunction("Twice", LuaGuard<Twice>);
    // An extension takes functions, while adding a property is refused. The refusal leaves the
    // class open, so EndExtendClass is still needed.
    EXPECT_THROW(state->RegVar("Tail", LuaGuard<GetLegs>, nullptr), System::InvalidOperationException);
    state->EndExtendClass();
    EXPECT_EQ(Run("assert(Tests.Animal.Twice(3) == 6)\n"
                  "assert(dog.Twice(2) == 4, 'reached from a derived instance')\n"
                  "assert(dog:Speak() == 'animal' and dog.Legs == 4, 'the class keeps what it had')"),
              "");
    // Mood is registered as an enum and not as a class. The stack check below also shows that the
    // refused call left nothing behind.
    EXPECT_THROW(state->ExtendClass<Mood>(), System::InvalidOperationException);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRegistration, EnumValuesAreBoxedOncePerValue) {
    // rawequal ignores any __eq, so it proves that one box is shared by all routes to a value. The
    // value 7 has no registered name, yet it is boxed once as well and prints as its digits.
    EXPECT_EQ(Run("local M = Tests.Mood\n"
                  "assert(rawequal(M.IntToEnum(2), M.Angry))\n"
                  "assert(rawequal(Tests.Util.PushMood(2), M.Angry))\n"
                  "assert(M.Angry:ToInt() == 2 and M.Angry.value == 2)\n"
                  "assert(tostring(M.Calm) == 'Calm' and tostring(M.IntToEnum(7)) == '7')\n"
                  "assert(rawequal(M.IntToEnum(7), M.IntToEnum(7)))\n"
                  "assert(Tests.Util.MoodValue(M.Angry) == 2)"),
              "");
    EXPECT_THAT(Run("Tests.Util.MoodValue({})"), HasSubstr("Tests.Mood expected, got table"));
    // A number is not the enumeration's value object.
    EXPECT_THAT(Run("Tests.Util.MoodValue(2)"), HasSubstr("Tests.Mood expected, got number"));
    // The fraction is cut off, so 2.9 becomes 2 and gives the box of Angry.
    EXPECT_EQ(Run("assert(rawequal(Tests.Mood.IntToEnum(2.9), Tests.Mood.Angry))"), "");
}

TEST_F(LuaRegistration, EnumMembersAreReadOnly) {
    EXPECT_THAT(Run("Tests.Mood.Angry = 1"), HasSubstr("field or property Angry is read-only"));
    EXPECT_THAT(Run("Tests.Mood.Sleepy = 1"), HasSubstr("field or property Sleepy does not exist"));
    // The refused assignments must not have replaced the boxed value.
    EXPECT_EQ(Run("assert(Tests.Mood.Angry:ToInt() == 2)"), "");
}

TEST_F(LuaRegistration, KindsOfTablesCarryOnlyTheirOperators) {
    state->BeginModule("Tests");
    state->BeginStaticLibs("Flags");
    state->RegConstant("Enabled", true);
    // 0.5 is exact in both float and double, so the equality test in Lua holds. A value such as
    // 0.1f would differ after widening.
    state->RegConstant("Ratio", 0.5f);
    state->EndStaticLibs();
    state->EndModule();
    state->BeginModule("KilnEngine");
    // Registered by name alone, with no C++ type given.
    state->BeginClass("Object");
    state->EndClass();
    state->EndModule();
    // The operators are read with rawget because a normal lookup could find one inherited from a
    // base and hide that a table lacks its own.
    EXPECT_EQ(Run("assert(Tests.Flags.Enabled == true and Tests.Flags.Ratio == 0.5)\n"
                  // A static library has no instances: no __eq, no __tostring.
                  "assert(rawget(Tests.Util, '__tostring') == nil and rawget(Tests.Util, '__eq') == nil)\n"
                  // __eq only where objects are the engine's.
                  "assert(rawget(Tests.Animal, '__eq') == nil and rawget(Tests.Animal, '__tostring') ~= nil)\n"
                  "assert(rawget(KilnEngine.Object, '__eq') ~= nil)\n"
                  // No object: __tostring gives nil.
                  "assert(rawget(Tests.Animal, '__tostring')(nil) == nil)\n"
                  // The root class the state registers itself.
                  "assert(rawget(System.Object, '.name') == 'System.Object')"),
              "");
    EXPECT_THAT(Run("Tests.Flags.Enabled = false"), HasSubstr("field or property Enabled is read-only"));
}

struct Plant {
    std::string kind = "fern";
};

TEST_F(LuaRegistration, AClassMayNameTheRootClassAsItsBase) {
    state->BeginModule("Tests");
    // The base is given by its registered name here, not as a C++ type.
    state->BeginClass<Plant>("Plant", LuaState::kRootClassName);
    state->EndClass();
    state->EndModule();
    LuaPush(L, std::make_shared<Plant>());
    lua_setglobal(L, "plant");
    // rawset puts Describe straight into the root table, past the check that rejects writes to
    // unknown fields. The plant then finds it by climbing from Plant to its base.
    EXPECT_EQ(Run("assert(rawget(getmetatable(plant), '.base') == System.Object)\n"
                  "rawset(System.Object, 'Describe', function(self) return 'an object' end)\n"
                  "assert(plant:Describe() == 'an object')"),
              "");
    // An unknown base name makes BeginClass throw, so no EndClass follows.
    EXPECT_THROW(state->BeginClass<Plant>("Orphan", "Tests.NoSuchBase"), System::InvalidOperationException);
}

TEST_F(LuaRegistration, EventsTakeOnlyPlusAndMinusEdits) {
    auto dog = std::make_shared<Dog>();
    LuaPush(L, dog);
    lua_setglobal(L, "dog");
    // Reading dog.OnCall gives a placeholder, and adding f to it gives an edit. Assigning that
    // edit passes f to AddOnCall, so the two statements leave f and g in the list.
    EXPECT_EQ(Run("f = function() end; g = function() end\n"
                  "dog.OnCall = dog.OnCall + f; dog.OnCall = dog.OnCall + g"),
              "");
    EXPECT_EQ(dog->listeners.size(), 2u);
    EXPECT_EQ(Run("dog.OnCall = dog.OnCall - f"), "");
    ASSERT_EQ(dog->listeners.size(), 1u);
    lua_getglobal(L, "g");
    // A function has one handle while it is referenced, so comparing pointers is enough to show
    // that g is the listener that stayed.
    EXPECT_EQ(dog->listeners[0].get(), state->ToLuaFunction(-1).get());
    lua_pop(L, 1);
    EXPECT_THAT(Run("dog.OnCall = f"),
                HasSubstr("The event 'Tests.Animal.OnCall' can only appear on the left hand side of += or -= when "
                          "used outside of the type 'Tests.Animal'"));
}

TEST_F(LuaRegistration, EventSetterTakesOnlyEditsOfItsPlaceholder) {
    auto dog = std::make_shared<Dog>();
    LuaPush(L, dog);
    lua_setglobal(L, "dog");
    // Lua tries the metamethod of either operand, so the placeholder's + also runs when it stands
    // on the right.
    EXPECT_EQ(Run("f = function() end\n"
                  "dog.OnCall = f + dog.OnCall"),
              "");
    ASSERT_EQ(dog->listeners.size(), 1u) << "+ takes the placeholder on either side";
    // The cases below keep pointers into this string, so it must live until their loop has
    // finished.
    const std::string eventText = "The event 'Tests.Animal.OnCall' can only appear on the left hand side";
    struct Case {
        const char* chunk;
        const char* text;
    } cases[] = {
        {"dog.OnCall = f - dog.OnCall", "an event can only be on the left hand side of -"},
        {"dog.OnCall = dog.OnCall", eventText.c_str()},
        {"dog.OnCall = { op = '+', func = f }", eventText.c_str()},
        {"dog.OnCall = 5", eventText.c_str()},
        {"dog.OnCall = dog", "Unable to cast object of type 'Tests.Dog' to type 'LuaInterface.EventObject'."},
        {"dog.OnCall = dog.OnCall + f + f", "attempt to perform arithmetic"},
    };
    // With f - dog.OnCall the placeholder's operator still runs, but the order is rejected. A
    // table that merely looks like an edit is refused too. In the last case the first + already
    // gives an edit, which has no + of its own.
    for (const Case& c : cases) EXPECT_THAT(Run(c.chunk), HasSubstr(c.text)) << c.chunk;
    // None of the rejected statements may have reached AddOnCall or RemoveOnCall.
    EXPECT_EQ(dog->listeners.size(), 1u);
}

TEST_F(LuaRegistration, PushingAnUnregisteredClassRunsItsPreloadOnce) {
    EXPECT_EQ(state->FindClass(typeid(Cat)), nullptr);
    auto cat = std::make_shared<Cat>();
    LuaPush(L, cat);
    lua_setglobal(L, "cat");
    EXPECT_EQ(s_CatOpens, 1);
    EXPECT_EQ(Run("assert(tostring(cat) == 'Tests.Cat' and cat:Speak() == 'animal')"), "");
    // The class is registered by now, so a second Cat must not run the opener again.
    LuaPush(L, std::make_shared<Cat>());
    lua_pop(L, 1);
    EXPECT_EQ(s_CatOpens, 1);
    // A class with neither gets the fallback class and no members.
    struct Stray {};
    LuaPush(L, std::make_shared<Stray>());
    lua_setglobal(L, "stray");
    EXPECT_EQ(Run("assert(tostring(stray) == 'object' and stray.Speak == nil)"), "");
}

TEST_F(LuaRegistration, EngineClassesAreFoundByTheirTypeName) {
    state->BeginModule("KilnEngine");
    state->BeginClass("Object");
    state->RegFunction("GetName", LuaGuard<ObjectName>);
    state->EndClass();
    // Declares no members itself, so GetName has to be found through the base named here.
    state->BeginClass("SceneObject", "KilnEngine.Object");
    state->EndClass();
    state->EndModule();
    KilnEngine::Ref<KilnEngine::SceneObject> object = KilnEngine::SceneObject::Create("hero");
    LuaPush(L, object);
    lua_setglobal(L, "hero");
    // The class was registered without a C++ type, so the metatable check shows that the push
    // matched the object to it by type name.
    EXPECT_EQ(Run("assert(hero:GetName() == 'hero')\n"
                  "assert(getmetatable(hero) == KilnEngine.SceneObject)"),
              "");
    // Destroys the engine object while Lua still holds its userdata. The method can still be
    // called, and ObjectName then sees an empty Ref.
    KilnEngine::Object::DestroyImmediate(object);
    EXPECT_EQ(Run("assert(hero:GetName() == '<dead>')"), "");
}

} // namespace
