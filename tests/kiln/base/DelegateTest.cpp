#include "kiln/base/Delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace System;

namespace {

std::vector<std::string>* g_Calls = nullptr;

void FreeA(int) { g_Calls->push_back("FreeA"); }
void FreeB(int) { g_Calls->push_back("FreeB"); }
int Twice(int x) { return 2 * x; }

class Widget {
public:
    explicit Widget(std::string name) : m_Name(std::move(name)) {}
    virtual ~Widget() = default;
    void OnA(int) { g_Calls->push_back(m_Name + ".OnA"); }
    void OnB(int) { g_Calls->push_back(m_Name + ".OnB"); }
    virtual void OnVirtual(int) { g_Calls->push_back(m_Name + ".OnVirtual"); }
    int Size(int) const { return static_cast<int>(m_Name.size()); }

private:
    std::string m_Name;
};

class Gadget : public Widget {
public:
    using Widget::Widget;
    void OnVirtual(int) override { g_Calls->push_back("Gadget.OnVirtual"); }
};

class LuaTag : public IDelegateTag {
public:
    explicit LuaTag(int ref) : Ref(ref) {}
    int Ref;
};

// Records calls in order; the list is reset per test.
class DelegateTest : public ::testing::Test {
protected:
    void SetUp() override { g_Calls = &m_Calls; }
    void TearDown() override { g_Calls = nullptr; }

    Action<int> Named(const std::string& name) {
        return Action<int>([name](int) { g_Calls->push_back(name); });
    }
    std::vector<std::string> Run(const Action<int>& d) {
        m_Calls.clear();
        if (d) d(0);
        return m_Calls;
    }

    std::vector<std::string> m_Calls;
};

using Calls = std::vector<std::string>;
using IntFunc = Func<int, int>;

} // namespace

TEST_F(DelegateTest, NullDelegateIsFalsyAndThrowsOnInvoke) {
    Action<int> empty;
    Action<int> fromNull = nullptr;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_TRUE(empty.Entries().empty());
    EXPECT_TRUE(empty == nullptr);
    EXPECT_TRUE(nullptr == fromNull);
    EXPECT_EQ(empty, fromNull);
    EXPECT_THROW(empty(1), NullReferenceException);
}

TEST_F(DelegateTest, EmptyCallablesGiveNullDelegates) {
    void (*nullFn)(int) = nullptr;
    std::function<void(int)> emptyFn;
    EXPECT_TRUE(Action<int>(nullFn).IsNull());
    EXPECT_TRUE(Action<int>(emptyFn).IsNull());
    EXPECT_THROW(Action<int>::FromFunction(nullptr), ArgumentNullException);
    EXPECT_THROW(Action<int>::FromCallable(emptyFn, nullptr, 1), ArgumentNullException);
    Widget* noWidget = nullptr;
    EXPECT_THROW(Action<int>::FromMethod(noWidget, &Widget::OnA), ArgumentNullException);
}

TEST_F(DelegateTest, LambdaIdentityIsFreshPerDelegateButSharedByCopies) {
    auto body = [](int) {};
    Action<int> first(body);
    Action<int> second(body);
    Action<int> copy = first;
    EXPECT_NE(first, second);
    EXPECT_EQ(first, copy);
    // A lambda never equals a free function or a bound method.
    Widget w("w");
    EXPECT_NE(first, Action<int>(&FreeA));
    EXPECT_NE(first, Action<int>::FromMethod(&w, &Widget::OnA));
}

TEST_F(DelegateTest, FunctionAndMethodIdentity) {
    Widget w1("w1");
    Widget w2("w2");
    Gadget g("g");
    struct Case {
        const char* name;
        Action<int> a;
        Action<int> b;
        bool equal;
    };
    const Case cases[] = {
        {"same free function", Action<int>(&FreeA), Action<int>::FromFunction(&FreeA), true},
        {"different free functions", Action<int>(&FreeA), Action<int>(&FreeB), false},
        {"same object and method", Action<int>::FromMethod(&w1, &Widget::OnA),
         Action<int>::FromMethod(&w1, &Widget::OnA), true},
        {"same object, other method", Action<int>::FromMethod(&w1, &Widget::OnA),
         Action<int>::FromMethod(&w1, &Widget::OnB), false},
        {"other object, same method", Action<int>::FromMethod(&w1, &Widget::OnA),
         Action<int>::FromMethod(&w2, &Widget::OnA), false},
        {"virtual method bound twice", Action<int>::FromMethod(&w1, &Widget::OnVirtual),
         Action<int>::FromMethod(&w1, &Widget::OnVirtual), true},
        {"virtual method vs plain method", Action<int>::FromMethod(&w1, &Widget::OnVirtual),
         Action<int>::FromMethod(&w1, &Widget::OnA), false},
        {"tagged callables with same identity", Action<int>::FromCallable([](int) {}, &w1, 7),
         Action<int>::FromCallable([](int) {}, &w1, 7, std::make_shared<LuaTag>(1)), true},
        {"callables with other method id", Action<int>::FromCallable([](int) {}, &w1, 7),
         Action<int>::FromCallable([](int) {}, &w1, 8), false},
        {"free function vs callable on null target", Action<int>(&FreeA),
         Action<int>::FromCallable([](int) {}, nullptr, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
    }
    // Virtual dispatch still happens through the bound pointer.
    Action<int>::FromMethod<Widget>(&g, &Widget::OnVirtual)(0);
    EXPECT_EQ(m_Calls, Calls({"Gadget.OnVirtual"}));
}

TEST_F(DelegateTest, ConstMethodAndReturnValueOfLastEntry) {
    const Widget w("abcd");
    IntFunc size = IntFunc::FromMethod(&w, &Widget::Size);
    EXPECT_EQ(size(0), 4);
    EXPECT_EQ(size, IntFunc::FromMethod(&w, &Widget::Size));

    IntFunc chain = size + IntFunc(&Twice);
    EXPECT_EQ(chain.Count(), 2u);
    EXPECT_EQ(chain(21), 42);
    chain += size;
    EXPECT_EQ(chain(21), 4);
}

TEST_F(DelegateTest, CombineKeepsOrderAndNullIsNeutral) {
    Action<int> a = Named("a");
    Action<int> b = Named("b");
    Action<int> c = Named("c");
    EXPECT_EQ(Run(a + b + c), Calls({"a", "b", "c"}));
    EXPECT_EQ(Run(c + (a + b)), Calls({"c", "a", "b"}));
    EXPECT_EQ(Action<int>::Combine(nullptr, a), a);
    EXPECT_EQ(Action<int>::Combine(a, nullptr), a);
    EXPECT_TRUE(Action<int>::Combine(nullptr, nullptr).IsNull());

    Action<int> d;
    d += a;
    d += a;
    EXPECT_EQ(Run(d), Calls({"a", "a"}));
    EXPECT_EQ(d, a + a);
    EXPECT_NE(d, a);
}

TEST_F(DelegateTest, RemoveFollowsDotNetRules) {
    Action<int> a = Named("a");
    Action<int> b = Named("b");
    Action<int> c = Named("c");
    struct Case {
        const char* name;
        Action<int> source;
        Action<int> value;
        Calls expected;
    };
    const Case cases[] = {
        {"last occurrence of a single entry", a + b + a, a, {"a", "b"}},
        {"only one of two equal entries", a + a, a, {"a"}},
        {"contiguous run", a + b + c, a + b, {"c"}},
        {"last contiguous run", a + b + c + a + b, a + b, {"a", "b", "c"}},
        {"non-contiguous run stays", a + b + c, a + c, {"a", "b", "c"}},
        {"run in other order stays", a + b, b + a, {"a", "b"}},
        {"absent entry", a + b, c, {"a", "b"}},
        {"null value", a + b, nullptr, {"a", "b"}},
        {"longer than source", a, a + a, {"a"}},
        {"everything", a + b, a + b, {}},
    };
    for (const Case& c : cases) {
        Action<int> result = Action<int>::Remove(c.source, c.value);
        EXPECT_EQ(Run(result), c.expected) << c.name;
        EXPECT_EQ(result.Count(), c.expected.size()) << c.name;
    }
    EXPECT_TRUE((a - a).IsNull());
    EXPECT_TRUE(Action<int>::Remove(nullptr, a).IsNull());

    Widget w("w");
    Action<int> bound = Action<int>::FromMethod(&w, &Widget::OnA);
    bound += &FreeA;
    bound -= Action<int>::FromMethod(&w, &Widget::OnA); // fresh delegate, same identity
    bound -= &FreeA;
    EXPECT_TRUE(bound.IsNull());
}

TEST_F(DelegateTest, RemovingLeavesOriginalUntouched) {
    Action<int> a = Named("a");
    Action<int> b = Named("b");
    Action<int> both = a + b;
    Action<int> copy = both;
    copy -= a;
    EXPECT_EQ(Run(both), Calls({"a", "b"}));
    EXPECT_EQ(Run(copy), Calls({"b"}));
}

TEST_F(DelegateTest, ByValueArgumentsReachEveryEntryIntact) {
    std::vector<std::string> seen;
    Action<std::string> d;
    for (int i = 0; i < 3; ++i) d += [&seen](std::string s) { seen.push_back(std::move(s)); };
    d(std::string("payload that is too long for the small string buffer"));
    ASSERT_EQ(seen.size(), 3u);
    for (const std::string& s : seen) EXPECT_EQ(s, "payload that is too long for the small string buffer");

    int counter = 0;
    Action<int&> bump = Action<int&>([](int& x) { ++x; }) + Action<int&>([](int& x) { x *= 10; });
    bump(counter);
    EXPECT_EQ(counter, 10);
}

TEST_F(DelegateTest, InvokeSurvivesEntryReassigningTheVariable) {
    Action<int> d;
    d += [&d](int) {
        g_Calls->push_back("first");
        d = nullptr; // destroys the list the caller is walking, unless it is held
    };
    d += Named("second");
    d(0);
    EXPECT_EQ(m_Calls, Calls({"first", "second"}));
    EXPECT_TRUE(d.IsNull());
}

TEST_F(DelegateTest, ExceptionStopsTheWalk) {
    Action<int> d = Named("a") + Action<int>([](int) { throw InvalidOperationException("boom"); }) + Named("c");
    EXPECT_THROW(d(0), InvalidOperationException);
    EXPECT_EQ(m_Calls, Calls({"a"}));
}

TEST_F(DelegateTest, TagsTravelWithEntries) {
    auto tag = std::make_shared<LuaTag>(42);
    int token = 0;
    Action<int> lua = Action<int>::FromCallable([](int) { g_Calls->push_back("lua"); }, &token, 42, tag);
    Action<int> d = Named("native") + lua + Named("native2");

    std::vector<int> refs;
    for (const auto& entry : d.Entries()) {
        if (auto* t = dynamic_cast<LuaTag*>(entry.tag.get())) refs.push_back(t->Ref);
    }
    EXPECT_EQ(refs, std::vector<int>({42}));

    // The lookup a releasing layer does: find tagged entries and remove them.
    for (const Action<int>& single : d.GetInvocationList()) {
        if (single.Entries()[0].tag) d -= single;
    }
    EXPECT_EQ(Run(d), Calls({"native", "native2"}));
}

TEST_F(DelegateTest, InvocationListHasOneDelegatePerEntry) {
    Action<int> a = Named("a");
    Action<int> b = Named("b");
    std::vector<Action<int>> list = (a + b + a).GetInvocationList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(list[2], a);
    EXPECT_EQ(list[1].Count(), 1u);
    EXPECT_TRUE(Action<int>().GetInvocationList().empty());
}

namespace {

struct Target {
    void A(int) {}
    void B(int) {}
};

} // namespace

// Binding methods interns member pointers in a shared table; threads that
// subscribe at the same time must still agree on every identity.
TEST(DelegateThreaded, ConcurrentBindingAgreesOnIdentities) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    Target target;
    std::vector<std::vector<Action<int>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                made[t].push_back(Action<int>::FromMethod(&target, (i + t) % 2 ? &Target::A : &Target::B));
            }
        });
    }
    for (std::thread& th : threads) th.join();
    const Action<int> a = Action<int>::FromMethod(&target, &Target::A);
    const Action<int> b = Action<int>::FromMethod(&target, &Target::B);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            ASSERT_EQ(made[t][i], (i + t) % 2 ? a : b) << t << "/" << i;
        }
    }
    EXPECT_NE(a, b);
}
