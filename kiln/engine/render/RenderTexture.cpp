/*
 * Holds the pixel storage behind render textures and one process-wide pool of temporaries. Storage
 * is made lazily: Create, or the writable pixels(), allocates zeroed bytes, and Release gives them
 * back so that a later use starts cleared. The pool and the active texture share a single
 * PoolState. A temporary leaves the free list in GetTemporary and returns to it in
 * ReleaseTemporary, with m_InPool telling which side it is on.
 */
#include "kiln/engine/render/RenderTexture.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <string>

namespace KilnEngine {

namespace {
constexpr size_t kBytesPerPixel = 4;
// Free temporaries kept for reuse; beyond this the oldest is destroyed.
constexpr size_t kPoolLimit = 8;

struct PoolState {
    std::vector<Ref<RenderTexture>> free;
    Ref<RenderTexture> active;
};

// Allocated once and never deleted, so no Ref in the pool is dropped by static destruction at
// exit.
PoolState& Pool() {
    static auto* s_Pool = new PoolState();
    return *s_Pool;
}
} // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : m_Width(width), m_Height(height), m_Depth(depth), m_Format(format) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        throw System::ArgumentOutOfRangeException("RenderTexture size " + std::to_string(width) + "x" +
                                                  std::to_string(height) + " is outside 1.." +
                                                  std::to_string(MaxSide));
}

bool RenderTexture::Create() {
    // Existing pixels are left alone, so calling this before each draw costs nothing and loses
    // nothing.
    if (m_Pixels.empty()) m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * kBytesPerPixel, 0);
    return true;
}

void RenderTexture::Release() {
    m_Pixels.clear();
    m_Pixels.shrink_to_fit();
}

std::span<uint8_t> RenderTexture::pixels() {
    Create();
    return m_Pixels;
}

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format) {
    PoolState& pool = Pool();
    // Refs that test false go first, because the loop reads fields through each raw pointer.
    std::erase_if(pool.free, [](const Ref<RenderTexture>& t) { return !t; });
    for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
        RenderTexture* texture = it->Get();
        if (texture->m_Width == width && texture->m_Height == height && texture->m_Format == format &&
            texture->m_Depth == depthBuffer) {
            // Copied before the erase, which invalidates `it`.
            Ref<RenderTexture> found = *it;
            pool.free.erase(it);
            texture->m_InPool = false;
            return found;
        }
    }
    Ref<RenderTexture> made = Object::Create<RenderTexture>(width, height, depthBuffer, format);
    made->set_name("TempBuffer " + std::to_string(width) + "x" + std::to_string(height));
    made->m_Temporary = true;
    return made;
}

void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
    RenderTexture* target = texture.TryGet();
    // m_InPool stops a second release from listing the same texture twice, which would hand it to
    // two callers.
    if (!target || !target->m_Temporary || target->m_InPool) return;
    PoolState& pool = Pool();
    if (pool.active == texture) pool.active = nullptr;
    target->m_InPool = true;
    pool.free.push_back(texture);
    // The ninth free texture evicts the front one, the longest waiting.
    if (pool.free.size() > kPoolLimit) {
        Ref<RenderTexture> oldest = pool.free.front();
        pool.free.erase(pool.free.begin());
        Object::DestroyImmediate(oldest);
    }
}

Ref<RenderTexture> RenderTexture::active() { return Pool().active; }

void RenderTexture::set_active(const Ref<RenderTexture>& texture) { Pool().active = texture; }

void RenderTexture::ResetForTests() { Pool() = PoolState(); }

} // namespace KilnEngine
