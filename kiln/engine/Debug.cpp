/*
 * Sends log lines to stderr, unless the echo is off, and to the registered handlers, on the thread
 * that logged them. The shorthand loggers all end in Write, which copies the handler list under
 * the lock and calls the handlers outside it. LogCapture builds on the same path: it registers a
 * handler that stores entries, and mutes the echo until it is destroyed.
 */
#include "kiln/engine/Debug.h"

#include "kiln/base/Exceptions.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace KilnEngine {

namespace {
struct HandlerEntry {
    int64_t id;
    std::shared_ptr<LogHandler> handler;
};

std::mutex g_HandlersLock;
std::vector<HandlerEntry> g_Handlers;
// Not rewound by ResetForTests, so an id from before a reset can't remove a later handler.
int64_t g_NextId = 1;
std::atomic<bool> g_Console{true};

// A handler that logs would recurse forever; one level per thread is enough.
thread_local int t_Depth = 0;
} // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
    }
    // Reached only for a value outside the enum, so that %s in Write still gets a valid string.
    return "Log";
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    std::string condition(message);
    std::string trace(stackTrace);
    if (g_Console.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), condition.c_str());
    }
    // The first call on a thread runs handlers at depth 1, and a message logged by a handler still
    // reaches them at depth 2. Anything logged from there stops here, after the console echo.
    if (t_Depth > 1) return;
    std::vector<std::shared_ptr<LogHandler>> snapshot;
    {
        // Only the copying is locked, so handlers can log or add and remove handlers without
        // locking this mutex twice. The shared pointers keep a handler's function alive if it is
        // removed meanwhile.
        std::lock_guard<std::mutex> lock(g_HandlersLock);
        snapshot.reserve(g_Handlers.size());
        for (auto& h : g_Handlers) snapshot.push_back(h.handler);
    }
    ++t_Depth;
    for (auto& h : snapshot) {
        try {
            (*h)(condition, trace, type);
        } catch (...) {
            // A failing handler must not take the logging thread down.
        }
    }
    // Reached even when a handler throws; a skipped decrement would end up muting the handlers for
    // this thread.
    --t_Depth;
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogAssertion(std::string_view message) { Write(LogType::Assert, message); }

void Debug::LogException(const std::exception& error) {
    if (auto* e = dynamic_cast<const System::Exception*>(&error)) {
        Write(LogType::Exception, std::string(e->TypeName()) + ": " + e->Message());
    } else {
        // std::runtime_error("disk full") becomes "std::exception: disk full"; the concrete class
        // is not named.
        Write(LogType::Exception, std::string("std::exception: ") + error.what());
    }
}

void Debug::LogException(const std::exception_ptr& error) {
    Write(LogType::Exception, System::DescribeException(error));
}

int64_t Debug::AddLogHandler(LogHandler handler) {
    std::lock_guard<std::mutex> lock(g_HandlersLock);
    int64_t id = g_NextId++;
    g_Handlers.push_back({id, std::make_shared<LogHandler>(std::move(handler))});
    return id;
}

void Debug::RemoveLogHandler(int64_t id) {
    std::lock_guard<std::mutex> lock(g_HandlersLock);
    std::erase_if(g_Handlers, [id](const HandlerEntry& e) { return e.id == id; });
}

void Debug::SetConsoleOutput(bool enabled) { g_Console = enabled; }
bool Debug::ConsoleOutput() { return g_Console; }

void Debug::ResetForTests() {
    {
        std::lock_guard<std::mutex> lock(g_HandlersLock);
        g_Handlers.clear();
    }
    g_Console = true;
}

LogCapture::LogCapture() : m_PrevConsole(Debug::ConsoleOutput()) {
    Debug::SetConsoleOutput(false);
    m_Id = Debug::AddLogHandler([this](const std::string& c, const std::string& s, LogType t) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Entries.push_back({c, s, t});
    });
}

LogCapture::~LogCapture() {
    Debug::RemoveLogHandler(m_Id);
    Debug::SetConsoleOutput(m_PrevConsole);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries;
}

// An empty contains, the default, is found in every condition, so it counts all entries of the
// type.
size_t LogCapture::Count(LogType type, std::string_view contains) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t n = 0;
    for (auto& e : m_Entries)
        if (e.type == type && e.condition.find(contains) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& e : m_Entries)
        if (e.condition.find(text) != std::string::npos) return true;
    return false;
}

// The handler stays registered, so recording goes on.
void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.clear();
}

} // namespace KilnEngine
