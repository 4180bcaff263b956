#include "kiln/engine/assets/AsyncOperation.h"

#include "kiln/engine/Debug.h"

namespace KilnEngine {

void AsyncOperation::AddCompletedHandler(Handler handler) {
    if (!handler) return;
    if (m_Done && !m_Completing) {
        try {
            handler(*this);
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
        return;
    }
    m_Handlers.push_back(std::move(handler));
}

void AsyncOperation::Complete() {
    if (m_Done) return;
    m_Done = true;
    m_Completing = true;
    m_Finisher = nullptr;
    // Keeps the operation alive while handlers drop their own references.
    std::shared_ptr<AsyncOperation> self = weak_from_this().lock();
    // Handlers added by handlers run in this same pass.
    for (size_t i = 0; i < m_Handlers.size(); ++i) {
        Handler handler = m_Handlers[i];
        try {
            handler(*this);
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
    m_Handlers.clear();
    m_Completing = false;
}

void AsyncOperation::Abandon() {
    if (m_Done) return;
    // The last reference may sit in a handler: keep this alive until the
    // dropped handlers are gone.
    std::shared_ptr<AsyncOperation> self = weak_from_this().lock();
    std::vector<Handler> dropped;
    dropped.swap(m_Handlers);
    m_Finisher = nullptr;
}

void AsyncOperation::FinishNow() {
    if (m_Done) return;
    if (m_Finisher) {
        std::function<void()> finisher = std::move(m_Finisher);
        m_Finisher = nullptr;
        finisher();
    }
}

Ref<AssetBundle> AssetBundleCreateRequest::assetBundle() {
    FinishNow();
    return m_Bundle;
}

Ref<Object> AssetBundleRequest::asset() {
    FinishNow();
    return m_Assets.empty() ? Ref<Object>{} : m_Assets.front();
}

std::vector<Ref<Object>> AssetBundleRequest::allAssets() {
    FinishNow();
    return m_Assets;
}

} // namespace KilnEngine
