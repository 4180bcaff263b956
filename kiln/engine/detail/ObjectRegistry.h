#pragma once
// Engine-owned objects outside scenes (Object::Create), and the queue of
// deferred and delayed destroys.

#include <cstddef>

namespace KilnEngine {
class Object;
}

namespace KilnEngine::detail {

class ObjectRegistry {
public:
    // Frees an asset (or just clears the handles of an unowned object).
    static void Release(Object* object) noexcept;
    static size_t AssetCount() noexcept;

    // End of frame: every requested destroy, and delayed ones that are due.
    // Destroys requested by OnDestroy hooks run in the same pass.
    static void ProcessDestroys();
    static size_t PendingDestroyCount() noexcept;

    // Shutdown: destroys every asset.
    static void DestroyAllAssets();
    // Reset: frees every asset and forgets every queued destroy.
    static void Reset() noexcept;
};

} // namespace KilnEngine::detail
