#pragma once
// LuaDelegateHold: the tag on a Lua-backed delegate entry. One hold per
// delegate handed out (copies of that delegate share it), so an owner that
// releases its callback lets go of the event object only for itself: the
// references are freed when the last hold is released.

#include "luart/LuaDelegate.h"

#include "kiln/base/Delegate.h"

#include <memory>

namespace LuaInterface {

class LuaDelegateHold : public System::IDelegateTag {
public:
    explicit LuaDelegateHold(std::shared_ptr<LuaDelegate> target) : m_Target(std::move(target)) {
        if (m_Target) m_Target->AddHolder();
    }
    // Dropped unreleased: the hold stops counting, nothing is freed.
    ~LuaDelegateHold() override {
        if (m_Target && !m_Released) m_Target->DropHolder();
    }
    LuaDelegateHold(const LuaDelegateHold&) = delete;
    LuaDelegateHold& operator=(const LuaDelegateHold&) = delete;

    const std::shared_ptr<LuaDelegate>& Target() const noexcept { return m_Target; }
    bool IsReleased() const noexcept { return m_Released; }

    // Once per hold; the last release frees the event object's references.
    void Release() {
        if (m_Released || !m_Target) return;
        m_Released = true;
        m_Target->ReleaseHolder();
    }

private:
    std::shared_ptr<LuaDelegate> m_Target;
    bool m_Released = false;
};

// Releases the holds of every Lua-backed entry of d; other entries are left
// alone. Returns how many Lua-backed entries were found.
template <class Sig>
int ReleaseLuaEntries(const System::Delegate<Sig>& d) {
    int found = 0;
    for (const auto& entry : d.Entries()) {
        if (auto* hold = dynamic_cast<LuaDelegateHold*>(entry.tag.get())) {
            hold->Release();
            ++found;
        }
    }
    return found;
}

} // namespace LuaInterface
