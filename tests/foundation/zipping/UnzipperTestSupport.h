#pragma once
// Fixture of the background unzipper tests: a clean engine stepped on a fake
// clock, the main-thread queue and the seams reset, a scratch folder, and
// archives written with ZipWriter.

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/ArchiveFetch.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/zipping/MultithreadUnzipper.h"
#include "foundation/zipping/SharpZip.h"
#include "foundation/zipping/ThreadUnzipper.h"
#include "foundation/zipping/ZipWriter.h"

#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace FoundationTests {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Answer = std::pair<bool, std::optional<std::string>>;

// Records what a completion callback got and whether it ran off the main thread.
struct Outcome {
    std::vector<Answer> answers;
    bool offMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();

    Zipping::UnzipCallback Callback() {
        return [this](bool success, std::optional<std::string> message) {
            offMainThread |= std::this_thread::get_id() != mainThread;
            answers.emplace_back(success, std::move(message));
        };
    }
    // The only answer (fails the test when there is not exactly one).
    Answer Single() const {
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Answer{} : answers.front();
    }
};

// Incompressible bytes, so deflate keeps them as they are (and a test can find them in the archive).
inline std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

class UnzipperTest : public ::testing::Test {
protected:
    static constexpr std::time_t kEntryTime = 1700000000;

    UnzipperTest() {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Foundation::Seams::ArchiveFetch::Reset();
        Foundation::Seams::CatchLog::Reset();
    }
    ~UnzipperTest() override {
        System::Threading::ThreadPool::ResetDefaultForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Foundation::Seams::ArchiveFetch::Reset();
        Foundation::Seams::CatchLog::Reset();
        KilnEngine::Application::ResetForTests();
    }

    std::string P(const std::string& relative) const { return m_Folder.File(relative); }

    // Lets every queued worker finish; what they post then waits for a drain.
    static void FinishWorkers() { System::Threading::ThreadPool::ResetDefaultForTests(); }

    // Entries in order; a name ending in "/" is a folder entry.
    std::string MakeArchive(const std::string& name, const Entries& entries) {
        const std::string path = P(name);
        std::vector<std::string> sources;
        {
            Zipping::ZipWriter writer(path, Zipping::SharpZip::CompressionLevel, std::nullopt);
            for (const auto& [entryName, content] : entries) {
                if (!entryName.empty() && entryName.back() == '/') {
                    writer.PutDirectory(entryName, kEntryTime);
                    continue;
                }
                // Sources are read when the archive is written, so each needs its own file.
                const std::string source = P("sources/" + std::to_string(m_SourceCounter++));
                std::filesystem::create_directories(P("sources"));
                std::ofstream(source, std::ios::binary) << content;
                writer.PutFile(entryName, source, kEntryTime);
                sources.push_back(source);
            }
            writer.Finish();
        }
        for (const std::string& source : sources) std::filesystem::remove(source);
        return path;
    }

    // Flips one byte inside `content` where the archive stores it, so the
    // entry's checksum no longer matches.
    static void DamageStoredContent(const std::string& archivePath, const std::string& content) {
        std::string bytes = KilnTests::ScratchFolder::Read(archivePath);
        const size_t at = bytes.find(content);
        ASSERT_NE(at, std::string::npos) << "content is not stored as it is";
        bytes[at + content.size() / 2] ^= 0x5A;
        std::ofstream(archivePath, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Relative names of every file and folder below `folder`, sorted.
    static std::vector<std::string> Tree(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder, ec)) {
            names.push_back(std::filesystem::relative(item.path(), folder).generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    KilnEngine::FrameDriver m_Frames;
    KilnTests::ScratchFolder m_Folder{"unzipper"};
    KilnEngine::LogCapture m_Log;
    int m_SourceCounter = 0;
};

// Starts either unzipper through one signature, for tables over both.
struct UnzipperKind {
    const char* name;
    std::function<void(const std::string& archive, const std::string& destination, const Zipping::UnzipCallback&,
                       const Zipping::ThreadUnzipper::SliderRef&, const Zipping::ThreadUnzipper::TextRef&)>
        unzip;
    const char* prefix; // of the messages
};

inline std::vector<UnzipperKind> BothUnzippers(Zipping::ThreadUnzipper& single, Zipping::MultithreadUnzipper& multi) {
    return {
        {"ThreadUnzipper",
         [&single](const std::string& a, const std::string& d, const Zipping::UnzipCallback& c,
                   const Zipping::ThreadUnzipper::SliderRef& b, const Zipping::ThreadUnzipper::TextRef& t) {
             single.Unzip(a, d, c, b, t);
         },
         "ThreadUnzipper"},
        {"MultithreadUnzipper",
         [&multi](const std::string& a, const std::string& d, const Zipping::UnzipCallback& c,
                  const Zipping::ThreadUnzipper::SliderRef& b, const Zipping::ThreadUnzipper::TextRef& t) {
             multi.Unzip(a, d, c, b, t);
         },
         "MultithreadUnzipper"},
    };
}

} // namespace FoundationTests
