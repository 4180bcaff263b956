#pragma once
// A catch log that keeps every text it is handed, for tests that install it
// through Foundation::Seams::CatchLog. Workers may log while the test reads,
// so it locks.

#include "foundation/seams/CatchLog.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace KilnTests {

class CatchLogRecorder : public Foundation::Seams::ICatchLog {
public:
    void DoCatchLog(const std::string& message) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Messages.push_back(message);
    }
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Messages;
    }
    // How many texts hold `text`.
    size_t CountContaining(const std::string& text) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        size_t count = 0;
        for (const std::string& message : m_Messages)
            if (message.find(text) != std::string::npos) ++count;
        return count;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Messages.clear();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Messages;
};

} // namespace KilnTests
