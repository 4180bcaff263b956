/*
 * Checks how long registry references to Lua functions and tables live and what frees them.
 * LuaDelegate objects count as holders of their function and self table, and disposing the last
 * holder frees the slot at once. A handle that is merely dropped, on whichever thread, only queues
 * its reference until Collect runs. The delegate registry finds live delegates by type and
 * reference without keeping them alive.
 */
#include "LuaTestSupport.h"

#include "luart/LuaDelegate.h"
#include "luart/LuaDelegateRegistry.h"

#include <thread>

using namespace LuaTests;
using namespace LuaInterface;

namespace {

class LuaReferences : public LuaTest {
protected:
    LuaReferences() { state->DoString("function f() return 1 end; function g() return 2 end; self = {}"); }
    // The registry slot of a reference still holds a value.
    bool SlotUsed(int reference) {
        // A slot freed by luaL_unref can hold a free-list number, so a value other than nil would
        // not prove it is in use. Only a function or a table counts.
        lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
        const bool used = lua_isfunction(L, -1) || lua_istable(L, -1);
        lua_pop(L, 1);
        return used;
    }
};

TEST_F(LuaReferences, HoldersAndDelayedDisposal) {
    auto f = state->GetFunction("f");
    // Saved now because the handle reports -1 once it has been released.
    const int reference = f->GetReference();
    f->AddRef();
    f->AddRef();
    f->Release();
    EXPECT_TRUE(f->IsAlive()); // one hold left
    // Only queues the release: the last hold is given up when Collect runs, not here.
    state->DelayDispose(f);
    EXPECT_EQ(f->Invoke<int>(), 1); // still callable until the collection step
    state->Collect();
    EXPECT_FALSE(f->IsAlive());
    EXPECT_EQ(f->GetReference(), -1);
    EXPECT_FALSE(SlotUsed(reference));
}

TEST_F(LuaReferences, DroppedHandlesAreFreedAtTheNextCollection) {
    int reference = 0;
    {
        auto f = state->GetFunction("f");
        reference = f->GetReference();
    }
    // Destroying the handle did no more than queue its number, so the registry still keeps the
    // function.
    EXPECT_TRUE(SlotUsed(reference));
    EXPECT_EQ(state->PendingReleaseCount(), 1u);
    state->Collect();
    EXPECT_FALSE(SlotUsed(reference));
    EXPECT_EQ(state->PendingReleaseCount(), 0u);
    // The global f still refers to the function, so a new handle can be made after the old slot
    // was freed.
    EXPECT_EQ(state->GetFunction("f")->Invoke<int>(), 1);
}

TEST_F(LuaReferences, ReleasingOneEventObjectKeepsSharedReferencesForOthers) {
    // Once the four delegates below exist, f is held by first, plain and withSelf, and self by
    // first, second and withSelf.
    auto f = state->GetFunction("f");
    auto self = state->GetTable("self");
    // Two callbacks on one self table.
    auto first = std::make_shared<LuaDelegate>(f, self);
    auto second = std::make_shared<LuaDelegate>(state->GetFunction("g"), self);
    // Plain and self forms of one function are different event objects.
    auto plain = std::make_shared<LuaDelegate>(f);
    auto withSelf = std::make_shared<LuaDelegate>(f, self);
    EXPECT_FALSE(LuaDelegate::Equals(plain.get(), withSelf.get()));
    // Equality goes by function and self table, so two separately built delegates on f are equal.
    EXPECT_TRUE(LuaDelegate::Equals(plain.get(), std::make_shared<LuaDelegate>(f).get()));
    EXPECT_FALSE(LuaDelegate::Equals(plain.get(), nullptr));

    // Gives up only the holds of first: self goes from three holders to two, and f stays held by
    // plain and withSelf.
    first->Dispose();
    EXPECT_TRUE(first->IsAbsent());
    EXPECT_TRUE(self->IsAlive());
    EXPECT_EQ(second->Self().get(), self.get());
    EXPECT_EQ(second->Function()->Invoke<int>(), 2);

    EXPECT_TRUE(LuaDelegate::Equals(first.get(), nullptr));
    EXPECT_EQ(plain->Function()->Invoke<int>(), 1); // f is still held by plain

    // The last holder's release frees the slot at once.
    const int reference = self->GetReference();
    second->Dispose();
    withSelf->Dispose();
    EXPECT_FALSE(self->IsAlive());
    EXPECT_FALSE(SlotUsed(reference));
}

TEST_F(LuaReferences, AnEventObjectDroppedUnreleasedNoLongerHolds) {
    auto f = state->GetFunction("f");
    const int reference = f->GetReference();
    // The holds on f go to 1 with kept, to 2 with dropped, and back to 1 when dropped is destroyed
    // without Dispose. If the destructor kept its hold, disposing kept would leave the slot in
    // use.
    auto kept = std::make_shared<LuaDelegate>(f);
    { auto dropped = std::make_shared<LuaDelegate>(f); }
    kept->Dispose(); // the last real holder frees the slot at once
    EXPECT_FALSE(f->IsAlive());
    EXPECT_FALSE(SlotUsed(reference));
}

TEST_F(LuaReferences, TableHandlesReadAndWriteFields) {
    auto self = state->GetTable("self");
    self->Set("count", 3);
    self->Set("name", std::string("box"));
    EXPECT_EQ(self->Get<int>("count"), 3);
    EXPECT_EQ(self->Get<std::string>("name"), "box");
    EXPECT_EQ(Run("assert(self.count == 3)"), "");
    // The field holds "box", which does not convert to a number, so the read throws. The height
    // check below therefore also covers a failed Get.
    EXPECT_THROW(self->Get<int>("name"), LuaTypeError);
    EXPECT_EQ(lua_gettop(L), 0);
    self->Dispose();
    EXPECT_THROW(self->Get<int>("count"), System::ObjectDisposedException);
}

TEST_F(LuaReferences, ReassigningTheSameFunctionKeepsItAlive) {
    // A component converts the new callback first, then releases the old one.
    auto old = std::make_shared<LuaDelegate>(state->GetFunction("f"));
    // Both delegates rest on the single handle for f, so disposing the old one may remove only one
    // of two holds. Releasing first and converting afterwards would free the reference in between.
    auto replacement = std::make_shared<LuaDelegate>(state->GetFunction("f"));
    old->Dispose();
    EXPECT_EQ(replacement->Function()->Invoke<int>(), 1);
}

TEST_F(LuaReferences, DelegateRegistryIsKeyedByTypeAndPrunesDeadEntries) {
    auto f = state->GetFunction("f");
    LuaDelegateRegistry& registry = state->Delegates();
    // The two keys differ in nothing but the delegate type.
    const LuaDelegateRegistry::Key asInt{typeid(int), f->GetReference(), 0};
    const LuaDelegateRegistry::Key asText{typeid(std::string), f->GetReference(), 0};
    auto target = std::make_shared<LuaDelegate>(f);
    registry.Add(asInt, target);
    EXPECT_EQ(registry.Find(asInt), target);
    EXPECT_EQ(registry.Find(asText), nullptr); // another delegate type never shares it
    {
        auto other = std::make_shared<LuaDelegate>(f);
        registry.Add(asText, other);
    }
    // The entry for other is still counted although its delegate is gone. Dead entries leave the
    // count when Prune runs.
    EXPECT_EQ(registry.Count(), 2u);
    registry.Prune();
    EXPECT_EQ(registry.Count(), 1u);
    target->Dispose();
    EXPECT_EQ(registry.Find(asInt), nullptr); // absent counts as not found
}

// Adds nothing to the fixture. The separate suite name lets a test filter select the threaded
// tests on their own.
class LuaReferencesThreaded : public LuaReferences {};

TEST_F(LuaReferencesThreaded, HandleDroppedOnAWorkerIsReleasedAtTheNextCollection) {
    auto f = state->GetFunction("f");
    const int reference = f->GetReference();
    // Moving the handle makes the worker its last owner. With a copy, f would keep it alive here
    // and the reset would queue nothing.
    std::thread worker([handle = std::move(f)]() mutable { handle.reset(); });
    worker.join();
    EXPECT_TRUE(SlotUsed(reference)); // nothing touched Lua off the main thread
    EXPECT_EQ(state->PendingReleaseCount(), 1u);
    state->Collect();
    EXPECT_FALSE(SlotUsed(reference));
}

TEST_F(LuaReferencesThreaded, ManyWorkersFeedTheQueueTogether) {
    constexpr int kHandles = 64;
    constexpr int kWorkers = 4;
    std::vector<std::vector<std::shared_ptr<LuaTable>>> batches(kWorkers);
    for (int i = 0; i < kHandles; ++i) {
        // A new table on each turn gives 64 distinct references, 16 for each of the 4 workers.
        // Reusing one table would yield one shared handle.
        lua_newtable(L);
        batches[i % kWorkers].push_back(state->ToLuaTable(-1));
        lua_pop(L, 1);
    }
    std::vector<std::thread> workers;
    // Each thread takes its batch over completely, so b.clear() drops the last owner of every
    // table in it.
    for (auto& batch : batches) workers.emplace_back([b = std::move(batch)]() mutable { b.clear(); });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(state->PendingReleaseCount(), static_cast<size_t>(kHandles));
    state->Collect();
    EXPECT_EQ(state->PendingReleaseCount(), 0u);
    // The fixture's f, g and self are plain globals here and were not turned into handles, so
    // nothing remains referenced.
    EXPECT_EQ(state->LiveReferenceCount(), 0u);
}

} // namespace
