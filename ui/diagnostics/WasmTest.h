#pragma once
// WasmTest: touches the mini-game host and share services once, in order:
// an app-message share with five empty texts (through the SDK facades), the
// launch information, one more do-nothing show handler per call, and the
// page "xxx" with a callback that ignores its result. Main thread only.

namespace KilnEngine {

class WasmTest {
public:
    static constexpr const char* kPage = "xxx";

    static void Collect();
};

} // namespace KilnEngine
