#pragma once
// The calling thread's stack as text, one frame a line, for crash records
// that arrive without a stack of their own.

#include <string>

namespace Manager {

class CallStack {
public:
    static constexpr int kMaxFrames = 64;
    // Frames of CallStack itself are left out.
    static std::string Current();
};

} // namespace Manager
