/*
 * Captures the stack with backtrace and joins its symbols into lines; a failed capture gives empty
 * text.
 */
#include "client/report/CallStack.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace Manager {

std::string CallStack::Current() {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    if (count <= 1) return {};
    // The array and its strings are one malloc block, so a single free releases both.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols) return {};
    std::string text;
    for (int i = 1; i < count; ++i) {
        text.append(symbols.get()[i]);
        text.push_back('\n');
    }
    return text;
}

} // namespace Manager
