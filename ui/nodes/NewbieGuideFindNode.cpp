/*
 * Answers a node search either inside TryFindNode or later from Update, with _taskList holding
 * those still waiting. The root is looked up by name once, when the search is asked for; later
 * frames search by path from the Transform kept in the task.
 */
#include "ui/nodes/NewbieGuideFindNode.h"

#include "startup/lua/LuaUtil.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"

#include <utility>

using namespace KilnEngine;

namespace Newbie {

namespace {
constexpr size_t kTaskCapacity = 16;
}

void NewbieGuideFindNode::Release(FindNodeTask& task) {
    LuaFramework::LuaUtil::Dispose(task.findCallBack);
    task.findCallBack = nullptr;
}

void NewbieGuideFindNode::ClearTasks() {
    for (FindNodeTask& task : _taskList) Release(task);
    _taskList.clear();
}

void NewbieGuideFindNode::TryFindNode(int guideStepId, const std::string& rootName, const std::string& nodePath,
                                      FindCallback callback) {
    const Ref<SceneObject> root = SceneObject::Find(rootName);
    // A missing root is not retried: the error is logged, and the callback is disposed without
    // being called.
    if (!root) {
        Debug::LogError("GameObject.Find找不到名称 = " + rootName + " 的根节点");
        LuaFramework::LuaUtil::Dispose(callback);
        return;
    }
    const Ref<Transform> rootNode = root->transform();
    if (const Ref<Transform> node = rootNode->Find(nodePath)) {
        if (callback) callback(nodePath, node);
        LuaFramework::LuaUtil::Dispose(callback);
        return;
    }
    if (_taskList.capacity() == 0) _taskList.reserve(kTaskCapacity);
    _taskList.push_back({guideStepId, rootNode, nodePath, std::move(callback)});
}

void NewbieGuideFindNode::RemoveFindNodeTask(int guideStepId) {
    // Several tasks may carry the same step id, and they go together.
    std::erase_if(_taskList, [guideStepId](FindNodeTask& task) {
        if (task.guideStepId != guideStepId) return false;
        Release(task);
        return true;
    });
}

void NewbieGuideFindNode::OnEnable() { ClearTasks(); }

void NewbieGuideFindNode::Update() {
    // Only the tasks present at the start of the frame; one answer a frame.
    const size_t count = _taskList.size();
    for (size_t i = 0; i < count && i < _taskList.size(); ++i) {
        FindNodeTask& task = _taskList[i];
        // A task without a root, or whose node is not there yet, stays in the list and does not
        // block those behind it.
        if (!task.rootNode) continue;
        const Ref<Transform> node = task.rootNode->Find(task.nodePath);
        if (!node) continue;
        // Moved out because the callback may change _taskList, which could leave the task
        // reference dangling.
        FindNodeTask found = std::move(task);
        _taskList.erase(_taskList.begin() + static_cast<std::ptrdiff_t>(i));
        try {
            if (found.findCallBack) found.findCallBack(found.nodePath, node);
        } catch (...) {
            Release(found);
            throw;
        }
        Release(found);
        // With three tasks waiting and the last two findable, this frame answers the second and
        // the third waits for a later one.
        return;
    }
}

void NewbieGuideFindNode::OnDestroy() { ClearTasks(); }

} // namespace Newbie
