/*
 * Sends both longer Vibrate forms to the plain one, which acts on the same stored state that
 * HasVibrator reads and settles.
 */
#include "client/sdk/iOSNativeService.h"

#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "platform/Handheld.h"

namespace CustomSdk {

bool iOSNativeService::HasVibrator() {
    if (m_HasVibrator == -1) m_HasVibrator = 0;
    return m_HasVibrator == 1;
}

void iOSNativeService::Vibrate() {
    if (m_HasVibrator == -1) {
        m_HasVibrator = 0;
        return;
    }
    if (m_HasVibrator != 1) return;
    try {
        // What the engine call throws is caught and logged, so a failed vibration doesn't reach
        // the caller as that exception.
        KilnEngine::Handheld::Vibrate();
    } catch (...) {
        Foundation::Seams::CatchLog::DoCatchLog(System::Format(
            "iOSNativeService.Vibrate, Exception:{0}", System::DescribeException(std::current_exception())));
    }
}

void iOSNativeService::Vibrate(int64_t millis) {
    (void)millis;
    Vibrate();
}

void iOSNativeService::Vibrate(int32_t, int32_t, int32_t, int32_t, int32_t) {
    Vibrate();
}

} // namespace CustomSdk
