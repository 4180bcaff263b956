/*
 * Drives the awaiter for web requests with a request that finishes when the test says so. A
 * coroutine sends a FakeRequest and awaits its operation; FakeRequest::Finish stores the body and
 * the result, then lets the operation run its handlers, which resume the coroutine inside that
 * same call. No thread or event loop takes part, so the recorded steps can be checked right after
 * each call. SendWebRequest has to come before Finish, because it creates the operation that
 * Finish completes.
 */
#include "sdk/core/tools/WebRequestAwaiter.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log;

// A request the test finishes by hand.
class FakeRequest : public IWebRequest, public std::enable_shared_from_this<FakeRequest> {
public:
    class Operation : public IWebRequestSendOperation {
    public:
        explicit Operation(std::shared_ptr<FakeRequest> request) : m_Request(std::move(request)) {}
        bool isDone() const override { return m_Done; }
        void AddCompleted(std::function<void()> handler) override {
            // A handler added after completion runs inside this call; put in the list it would
            // never run, as Finish has already emptied it.
            if (m_Done) {
                handler();
                return;
            }
            m_Handlers.push_back(std::move(handler));
        }
        std::shared_ptr<IWebRequest> webRequest() const override { return m_Request.lock(); }

        void Finish() {
            // The flag is set before the handlers run, so one that adds another handler gets it
            // called at once. Moving the list out first means each handler runs once and the loop
            // does not walk a vector that may change under it.
            m_Done = true;
            auto handlers = std::move(m_Handlers);
            for (auto& handler : handlers) handler();
        }

    private:
        std::weak_ptr<FakeRequest> m_Request; // the request owns its operation
        bool m_Done = false;
        std::vector<std::function<void()>> m_Handlers;
    };

    std::shared_ptr<IWebRequestSendOperation> SendWebRequest() override {
        // shared_from_this needs the request to be held by a shared_ptr already, hence make_shared
        // in the tests. A second send replaces the operation, and Finish then reaches just the
        // newer one.
        operation = std::make_shared<Operation>(shared_from_this());
        return operation;
    }
    WebRequestResult result() const override { return finishedResult; }
    long responseCode() const override { return 200; }
    std::string error() const override { return {}; }
    std::string text() const override { return body; }

    void Finish(std::string text) {
        // Body and result go in before the operation finishes: the coroutine resumes inside
        // operation->Finish() and reads text() there.
        body = std::move(text);
        finishedResult = WebRequestResult::Success;
        operation->Finish();
    }

    std::shared_ptr<Operation> operation;
    WebRequestResult finishedResult = WebRequestResult::InProgress;
    std::string body;
};

// Minimal eagerly started coroutine that records where it got to.
struct Task {
    struct promise_type {
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so the tests can still ask handle.done().
        // The frame is then freed by ~Task; without the suspension it would free itself and leave
        // the handle dangling.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit Task(std::coroutine_handle<promise_type> handle) : handle(handle) {}
    // The source is left with an empty handle, so a frame is destroyed once.
    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    ~Task() {
        if (handle) handle.destroy();
    }
    std::coroutine_handle<promise_type> handle;
};

// The request is copied into the coroutine frame and so lives as long as it does. The steps are
// held by reference and must outlive the coroutine.
Task Download(std::shared_ptr<FakeRequest> request, std::vector<std::string>& steps) {
    steps.push_back("sent");
    co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
    steps.push_back("resumed:" + request->text());
}

TEST(WebRequestAwaiterTest, CoroutineResumesWhenTheRequestFinishes) {
    auto request = std::make_shared<FakeRequest>();
    std::vector<std::string> steps;
    Task task = Download(request, steps);
    EXPECT_EQ(steps, (std::vector<std::string>{"sent"}));
    EXPECT_FALSE(task.handle.done());

    request->Finish("body");
    EXPECT_EQ(steps, (std::vector<std::string>{"sent", "resumed:body"}));
    EXPECT_TRUE(task.handle.done());
}

Task AwaitFinished(std::shared_ptr<IWebRequestSendOperation> operation, bool& passed) {
    co_await ExtensionMethods::GetAwaiter(operation);
    passed = true;
}

TEST(WebRequestAwaiterTest, FinishedOrMissingOperationDoesNotSuspend) {
    auto request = std::make_shared<FakeRequest>();
    auto operation = request->SendWebRequest();
    request->Finish("done");

    bool passed = false;
    Task finished = AwaitFinished(operation, passed);
    EXPECT_TRUE(passed);

    bool passedNull = false;
    // A null operation counts as finished: the await must go straight through, since nothing could
    // ever resume it.
    Task missing = AwaitFinished(nullptr, passedNull);
    EXPECT_TRUE(passedNull);
}

TEST(WebRequestAwaiterTest, DestroyedCoroutineIsNotResumed) {
    auto request = std::make_shared<FakeRequest>();
    std::vector<std::string> steps;
    {
        Task task = Download(request, steps);
    } // destroyed while waiting
    // The operation has no way to take a handler back, so one added by the dead coroutine still
    // runs here and must not touch the destroyed frame.
    request->Finish("late");
    EXPECT_EQ(steps, (std::vector<std::string>{"sent"}));
}

TEST(WebRequestAwaiterTest, ContinuationsRunOnceOnCompletion) {
    auto request = std::make_shared<FakeRequest>();
    WebRequestAwaiter awaiter = ExtensionMethods::GetAwaiter(request->SendWebRequest());
    EXPECT_FALSE(awaiter.IsCompleted());
    int runs = 0;
    awaiter.OnCompleted([&] { ++runs; });
    request->Finish("x");
    EXPECT_TRUE(awaiter.IsCompleted());
    EXPECT_EQ(runs, 1);
    // The count goes from 1 to 2, which also shows that the first continuation is not run again.
    awaiter.OnCompleted([&] { ++runs; }); // after completion: at once
    EXPECT_EQ(runs, 2);
}

} // namespace
