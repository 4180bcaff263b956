/*
 * Remembers the id of one thread in a single atomic and answers questions about it from any
 * thread. SetCurrentAsMain stores the caller's id, and ResetForTests puts back the
 * default-constructed one, which stands for "no main thread set".
 */
#include "kiln/base/MainThread.h"

#include "kiln/engine/Debug.h"

#include <atomic>
#include <string>

namespace System::Threading {

namespace {
std::atomic<std::thread::id> s_MainId{};
} // namespace

void MainThread::SetCurrentAsMain() { s_MainId.store(std::this_thread::get_id()); }

bool MainThread::IsSet() { return s_MainId.load() != std::thread::id(); }

bool MainThread::IsMainThread() {
    // Loaded once so that both comparisons see the same id.
    auto id = s_MainId.load();
    return id != std::thread::id() && id == std::this_thread::get_id();
}

std::thread::id MainThread::Id() { return s_MainId.load(); }

void MainThread::ResetForTests() { s_MainId.store(std::thread::id()); }

void MainThread::Assert(std::string_view function, std::string_view file, int line) {
    if (!IsSet() || IsMainThread()) return;
    std::string message = "KILN_ASSERT_MAIN_THREAD: ";
    message += function;
    message += " called off the main thread (";
    message += file;
    message += ':';
    message += std::to_string(line);
    message += ')';
    KilnEngine::Debug::LogError(message);
}

} // namespace System::Threading
