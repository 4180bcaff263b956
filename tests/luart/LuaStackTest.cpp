/*
 * Pins what happens when C++ values cross the Lua stack. Values go in through LuaPush or a Lua
 * expression and come back through LuaCheck, and the tests compare the result, its identity or the
 * text of the type error. The fixture's helpers pop what they read, while a test that pushes by
 * hand has to balance its own pops, because the reads at index -1 depend on what is on top.
 * Classes held by shared_ptr are registered before their objects are pushed, and engine objects
 * are also checked after they are destroyed.
 */
#include "LuaTestSupport.h"

#include "luart/LuaStack.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace LuaTests;
using namespace LuaInterface;

namespace {

class LuaStackTraitsTest : public LuaTest {
protected:
    // Pops the value on both paths. Type errors are expected here, and a value left behind by one
    // would break the empty-stack check that ends the number test.
    template <class T>
    T CheckExpr(const std::string& expression) {
        Eval(expression);
        try {
            T value = LuaCheck<T>(L, -1);
            lua_pop(L, 1);
            return value;
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
    }
    template <class T>
    T RoundTrip(const T& value) {
        LuaPush(L, value);
        T back = LuaCheck<T>(L, -1);
        lua_pop(L, 1);
        return back;
    }
    // Catches LuaTypeError alone, so another exception escapes and fails the test. A check that
    // does not throw yields "no error", which matches none of the expected messages.
    std::string TypeErrorOf(const std::function<void()>& check) {
        try {
            check();
        } catch (const LuaTypeError& e) {
            return e.Message();
        }
        return "no error";
    }
};

TEST_F(LuaStackTraitsTest, NumberConversionsKeepThePinnedRules) {
    struct Case {
        const char* lua;
        int32_t asInt;
        // Negative values inside the int32 range wrap: -1 gives 4294967295. Below that range the
        // int32 clamp comes first, so -3000000000 gives 2147483648, the bits of the int32 minimum,
        // and not the wrapped 1294967296.
        uint32_t asUInt;
        // Holds the low 16 bits of asInt in every row. 65601 leaves 65, and 3000000000 is first
        // clamped to 0x7FFFFFFF and so leaves 0xFFFF, not the low bits of the number itself.
        char16_t asChar;
    } cases[] = {
        {"2.9", 2, 2, 2},
        {"-2.9", -2, 4294967294u, 0xFFFE},
        {"'42'", 42, 42, 42},
        {"-1", -1, 4294967295u, 0xFFFF},
        {"3.7", 3, 3, 3},
        {"65.9", 65, 65, 65},
        {"65536 + 65", 65601, 65601, 65},
        {"3000000000", 2147483647, 3000000000u, 0xFFFF},
        {"-3000000000", -2147483647 - 1, 2147483648u, 0},
        {"1/0", 2147483647, 4294967295u, 0xFFFF},
        {"-1/0", -2147483647 - 1, 2147483648u, 0},
        {"0/0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckExpr<int32_t>(c.lua), c.asInt) << c.lua;
        EXPECT_EQ(CheckExpr<uint32_t>(c.lua), c.asUInt) << c.lua;
        EXPECT_EQ(CheckExpr<char16_t>(c.lua), c.asChar) << c.lua;
    }
    EXPECT_FLOAT_EQ(CheckExpr<float>("0.1"), 0.1f);
    // Too large for a float, so narrowing from Lua's double gives infinity instead of an error.
    EXPECT_EQ(CheckExpr<float>("1e300"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(TypeErrorOf([&] { CheckExpr<int32_t>("{}"); }), "number expected, got table");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTraitsTest, ScalarsAndTextRoundTrip) {
    EXPECT_EQ(RoundTrip<bool>(true), true);
    EXPECT_EQ(RoundTrip<double>(-0.25), -0.25);
    // The explicit length keeps the zero byte in the string; built from the bare literal, it would
    // end after "a" and not test embedded zeros.
    EXPECT_EQ(RoundTrip<std::string>(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(RoundTrip<std::optional<std::string>>(std::nullopt), std::nullopt);
    EXPECT_EQ(CheckExpr<std::string>("12"), "12");
    // Nil counts as false, but other types are not tested for truth: the number 0 is an error.
    EXPECT_FALSE(CheckExpr<bool>("nil"));
    EXPECT_EQ(TypeErrorOf([&] { CheckExpr<bool>("0"); }), "boolean expected, got number");
    EXPECT_EQ(RoundTrip<std::vector<int>>({1, 2, 3}), (std::vector<int>{1, 2, 3}));
}

TEST_F(LuaStackTraitsTest, ByteBuffersAreExactLengthStringsAndNeverOverread) {
    LuaByteBuffer payload({'a', 0, 'b', 0}, 3);
    LuaPush(L, payload);
    size_t length = 0;
    // The pointer refers to Lua's own memory, which is sure to live while the string is on the
    // stack, so the bytes are compared before the pop.
    const char* bytes = lua_tolstring(L, -1, &length);
    EXPECT_EQ(std::string(bytes, length), std::string("a\0b", 3));
    lua_pop(L, 1);
    // A length beyond the array is clipped to it.
    LuaByteBuffer oversized({'x', 'y'}, 100);
    LuaPush(L, oversized);
    EXPECT_EQ(lua_objlen(L, -1), 2u);
    lua_pop(L, 1);
}

TEST_F(LuaStackTraitsTest, SixtyFourBitIntegersAreOwnUserdata) {
    const int64_t big = (int64_t{1} << 62) + 1; // not exact as a double
    EXPECT_EQ(RoundTrip<int64_t>(big), big);
    EXPECT_EQ(RoundTrip<int64_t>(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(RoundTrip<uint64_t>(std::numeric_limits<uint64_t>::max()), std::numeric_limits<uint64_t>::max());
    LuaPush(L, big);
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    lua_setglobal(L, "big");
    // Arithmetic mixes boxed and plain numbers and wraps at 64 bits: the int64 minimum minus 1 is
    // the maximum, and uint64 0 minus 1 is 2^64 - 1.
    EXPECT_EQ(Run("assert(tostring(big) == '4611686018427387905')"
                  "assert(tostring(big + 1) == '4611686018427387906')"
                  "assert(big > int64.new(1) and int64.equals(big - big, 0))"
                  "assert(tostring(int64.new('-9223372036854775808') - 1) == '9223372036854775807')"
                  "assert(tostring(uint64.new(0) - 1) == '18446744073709551615')"),
              "");
    // Dividing by zero raises an error here, where plain Lua numbers would give infinity.
    EXPECT_THAT(Run("local x = big / 0"), ::testing::HasSubstr("divide by zero"));
    EXPECT_EQ(CheckExpr<int64_t>("'123456789012345678'"), 123456789012345678);
    EXPECT_EQ(CheckExpr<int64_t>("0/0"), 0);
    EXPECT_EQ(TypeErrorOf([&] { CheckExpr<int64_t>("'12x'"); }), "int64 expected, got string");
}

TEST_F(LuaStackTraitsTest, ValueFormsAreTablesOfTheirKind) {
    const KilnEngine::Vector3 v(1.5f, -2.0f, 3.25f);
    LuaPush(L, v);
    lua_setglobal(L, "v");
    // The global Vector3 is itself the metatable. The components are exact in binary, so comparing
    // them with == is sound.
    EXPECT_EQ(Run("assert(getmetatable(v) == Vector3 and v.x == 1.5 and v.y == -2 and v.z == 3.25)"), "");
    const KilnEngine::Vector3 back = RoundTrip(v);
    EXPECT_EQ(back.x, v.x);
    EXPECT_EQ(back.z, v.z);
    const KilnEngine::Color c = RoundTrip(KilnEngine::Color(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(c.g, 0.25f);
    EXPECT_EQ(c.a, 0.75f);
    const KilnEngine::Quaternion q = RoundTrip(KilnEngine::Quaternion(0, 0, 0, 1));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(RoundTrip(KilnEngine::Vector2(7, 8)).y, 8.0f);
    EXPECT_EQ(RoundTrip(KilnEngine::Vector4(1, 2, 3, 4)).w, 4.0f);
    EXPECT_EQ(TypeErrorOf([&] { CheckExpr<KilnEngine::Vector3>("Color.New(1, 1, 1)"); }), "Vector3 expected, got Color");
    // Having x, y and z is not enough: the metatable decides the kind, and without one the error
    // says just "table".
    EXPECT_EQ(TypeErrorOf([&] { CheckExpr<KilnEngine::Vector3>("{x = 1, y = 2, z = 3}"); }),
              "Vector3 expected, got table");
}

class Node {
public:
    virtual ~Node() = default;
    int id = 7;
};
class Leaf : public Node {
public:
    int extra = 9;
};

TEST_F(LuaStackTraitsTest, ProgramObjectsKeepOneIdentityAndUpcast) {
    state->BeginModule("Tests");
    state->BeginClass<Node>("Node");
    state->EndClass();
    // Node is registered first, since Leaf names it as its base; the upcast further down relies on
    // that link.
    state->BeginClass<Leaf, Node>("Leaf");
    state->EndClass();
    state->EndModule();

    auto leaf = std::make_shared<Leaf>();
    LuaPush(L, leaf);
    LuaPush(L, std::shared_ptr<Node>(leaf)); // same object through its base
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_getmetatable(L, -1);
    lua_getfield(L, -1, ".name");
    EXPECT_STREQ(lua_tostring(L, -1), "Tests.Leaf"); // the run-time class
    // Drops the name and the metatable, which brings the object back to index -1 for the checks
    // below.
    lua_pop(L, 2);
    std::shared_ptr<Node> asNode = LuaCheck<std::shared_ptr<Node>>(L, -1);
    EXPECT_EQ(asNode.get(), leaf.get());
    EXPECT_EQ(LuaCheck<std::shared_ptr<Leaf>>(L, -1).get(), leaf.get());
    lua_pop(L, 2);

    LuaPush(L, std::make_shared<Node>());
    EXPECT_EQ(TypeErrorOf([&] { LuaCheck<std::shared_ptr<Leaf>>(L, -1); }), "Tests.Leaf expected, got Tests.Node");
    lua_pop(L, 1);
    // The comma expression pushes nil while the index argument is being worked out and then yields
    // -1, so the check reads that nil. Nil converts to a null pointer instead of raising a type
    // error.
    EXPECT_EQ(LuaCheck<std::shared_ptr<Leaf>>(L, 0 + (lua_pushnil(L), -1)), nullptr);
    lua_pop(L, 1);
}

TEST_F(LuaStackTraitsTest, EngineObjectsAreNilOnceDestroyed) {
    KilnEngine::Ref<KilnEngine::SceneObject> object = KilnEngine::SceneObject::Create("probe");
    LuaPush(L, object);
    LuaPush(L, object);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(LuaCheck<KilnEngine::Ref<KilnEngine::SceneObject>>(L, -1), object);
    KilnEngine::Object::DestroyImmediate(object);
    // The held userdata reads as null; new pushes give nil.
    EXPECT_FALSE(LuaCheck<KilnEngine::Ref<KilnEngine::SceneObject>>(L, -1));
    lua_pop(L, 2);
    LuaPush(L, object);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // Engine classes are registered by name; errors name them the engine's way.
    EXPECT_EQ(TypeErrorOf([&] { CheckExpr<KilnEngine::Ref<KilnEngine::SceneObject>>("42"); }),
              "KilnEngine.SceneObject expected, got number");
}

// A box remembers its last typed view: checks as another class still cast
// (or fail), and the view dies with the object.
TEST_F(LuaStackTraitsTest, EngineChecksOfOneBoxAsSeveralClasses) {
    KilnEngine::Ref<KilnEngine::SceneObject> object = KilnEngine::SceneObject::Create("probe");
    KilnEngine::Ref<KilnEngine::Transform> transform = object->transform();
    LuaPush(L, transform);
    // The second round repeats the checks after the box has been read as Component and refused as
    // SceneObject, so a view left by those must not spoil the Transform check.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(LuaCheck<KilnEngine::Ref<KilnEngine::Transform>>(L, -1), transform);
        EXPECT_EQ(LuaCheck<KilnEngine::Ref<KilnEngine::Component>>(L, -1), transform);
        EXPECT_THAT(TypeErrorOf([&] { LuaCheck<KilnEngine::Ref<KilnEngine::SceneObject>>(L, -1); }),
                    ::testing::HasSubstr("KilnEngine.SceneObject expected"));
    }
    // Destroying the scene object takes its transform with it, though the box on the stack holds
    // the transform.
    KilnEngine::Object::DestroyImmediate(object);
    EXPECT_FALSE(LuaCheck<KilnEngine::Ref<KilnEngine::Component>>(L, -1));
    EXPECT_FALSE(LuaCheck<KilnEngine::Ref<KilnEngine::Transform>>(L, -1));
    lua_pop(L, 1);
}

} // namespace
