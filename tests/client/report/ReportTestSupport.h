/*
 * Swaps the telemetry upload for a recorder and wraps each test in a reset of the static state
 * that the telemetry code uses. An upload started by the manager lands in FakeUpload::requests
 * with its completion callback; the test answers it by index, or inside the call through
 * autoAnswer, and reads the URL back through QueryOf and the JSON helpers. The constructor resets
 * first and installs the fake second. The destructor body resets while the fake and the frame
 * driver still exist, since members are destroyed after it.
 */
#pragma once
// Fixture of the telemetry tests: a clean engine on a fake clock, a fresh
// manager host and main-thread queue, default settings, and an upload fake
// that keeps every request until the test answers it.

#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/saving/FileSave.h"
#include "foundation/seams/sdk/SdkFacades.h"

#include "kiln/base/Json.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SystemInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ClientTests {

// Query values of a URL, percent-decoded.
inline std::map<std::string, std::string> QueryOf(const std::string& url) {
    auto decode = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            // An escape is decoded only when two characters follow the percent sign: "%26" gives
            // "&", while a cut-off "%2" at the end is kept as written. A plus sign stays a plus,
            // and two characters that are not hex make std::stoi throw.
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    };
    std::map<std::string, std::string> values;
    const size_t query = url.find('?');
    if (query == std::string::npos) return values;
    size_t start = query + 1;
    // Start may equal the size, after a trailing "?" or "&"; substr then gives an empty pair,
    // which has no "=" and is skipped.
    while (start <= url.size()) {
        size_t end = url.find('&', start);
        if (end == std::string::npos) end = url.size();
        const std::string pair = url.substr(start, end - start);
        const size_t eq = pair.find('=');
        // The first "=" splits the pair, so "a=b=c" stores "b=c" under "a". Keys are not decoded,
        // and a repeated key keeps its last value.
        if (eq != std::string::npos) values[pair.substr(0, eq)] = decode(pair.substr(eq + 1));
        start = end + 1;
    }
    return values;
}

class FakeUpload {
public:
    struct Request {
        std::string url;
        int32_t requestTimeoutMillis = 0;
        int32_t readWriteTimeoutMillis = 0;
        std::function<void(bool)> done;

        std::map<std::string, std::string> Query() const { return QueryOf(url); }
    };

    // Installs the fake as the telemetry's upload.
    void Install() {
        // The installed function holds a raw pointer to this object, so the fake must not move
        // while installed, and its destructor takes the function off again.
        Manager::ReportManager::SetUpload([this](const std::string& url, int32_t request, int32_t readWrite,
                                                 std::function<void(bool)> done) {
            requests.push_back({url, request, readWrite, std::move(done)});
            // The request is stored before it is answered, because Answer finds it by index.
            if (autoAnswer) Answer(requests.size() - 1, *autoAnswer);
        });
    }
    ~FakeUpload() { Manager::ReportManager::SetUpload(nullptr); }

    // The callback is moved out and the slot emptied before it runs. It may start another upload,
    // which can reallocate the vector, and a second answer to the same index then does nothing.
    void Answer(size_t index, bool ok) {
        std::function<void(bool)> done = std::move(requests.at(index).done);
        requests.at(index).done = nullptr;
        if (done) done(ok);
    }
    void AnswerAll(bool ok) {
        // The size is read again on each turn, so requests added by a callback during the loop are
        // answered too.
        for (size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].done) Answer(i, ok);
        }
    }
    std::vector<std::string> Numbers() const {
        std::vector<std::string> numbers;
        // A request without "no" contributes an empty string, so positions still match the
        // requests.
        for (const Request& request : requests) numbers.push_back(request.Query()["no"]);
        return numbers;
    }

    std::vector<Request> requests;
    // When set, every upload is answered inside the call.
    std::optional<bool> autoAnswer;
};

class ReportTest : public ::testing::Test {
protected:
    static constexpr const char* kReportUrl = "http://report.example/log?project=p1";
    static constexpr float kFrameSeconds = 0.1f;

    ReportTest() : frames(kFrameSeconds) {
        ResetAll();
        upload.Install();
    }
    ~ReportTest() override { ResetAll(); }

    // Runs before and after each test, since these statics outlive the fixture.
    static void ResetAll() {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Manager::ReportManager::ResetForTests();
        AppConst::ResetForTests();
        RuntimeChannelInfo::ResetForTests();
        Foundation::Seams::SavedSettings::Reset();
        Foundation::Seams::SdkFacades::Reset();
        Singleton<Manager::SaveManager>::ResetForTests();
        Singleton<Saving::FileSave>::ResetForTests();
        KilnEngine::Application::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
        System::Threading::MainThread::ResetForTests();
    }

    KilnEngine::Ref<Manager::ReportManager> Started(bool withAddress = true) {
        KilnEngine::Ref<Manager::ReportManager> manager = ManagerBuilder::Get<Manager::ReportManager>();
        if (withAddress) manager->set_ReportUrl(std::string(kReportUrl));
        return manager;
    }

    // The record's data of an upload, parsed.
    static System::Json::ordered_json DataOf(const FakeUpload::Request& request) {
        return System::Json::ParseValue(request.Query()["data"]);
    }
    static System::Json::ordered_json ProcedureDataOf(const FakeUpload::Request& request) {
        // The field holds JSON as text inside the JSON record, hence the second parse.
        return System::Json::ParseValue(DataOf(request)["procedure_data"].get<std::string>());
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    FakeUpload upload;
};

} // namespace ClientTests
