#pragma once
// Newbie.NewbieGuideFindNode: finds a node by path under a named root for
// the tutorial, at once when it exists, else frame by frame until it does,
// and calls back (path, node). At most one pending task is answered a
// frame, the oldest findable first. A task leaves the list before its
// callback runs (the callback may add or remove tasks), and its Lua
// callback is released once it is answered, removed or cleared. Enabling
// the component clears what is pending; disabling pauses the search.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"

#include <string>
#include <vector>

namespace Newbie {

class NewbieGuideFindNode : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Newbie.NewbieGuideFindNode";

    using FindCallback = System::Action<std::string, KilnEngine::Ref<KilnEngine::Transform>>;

    struct FindNodeTask {
        int guideStepId = 0;
        KilnEngine::Ref<KilnEngine::Transform> rootNode;
        std::string nodePath;
        FindCallback findCallBack;
    };

    void TryFindNode(int guideStepId, const std::string& rootName, const std::string& nodePath, FindCallback callback);
    void RemoveFindNodeTask(int guideStepId);
    size_t pendingCount() const noexcept { return _taskList.size(); }

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void Release(FindNodeTask& task);
    void ClearTasks();

    std::vector<FindNodeTask> _taskList;
};

} // namespace Newbie
