/*
 * Checks what can be tested of web requests without sending one: URL escaping, validation of
 * headers and methods, opening and dropping the file handler, text decoding and marking a request
 * as failed. No server or frame loop is needed, so each outcome must be visible as soon as the
 * call returns.
 */
#include "support/ScratchFolder.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/DownloadHandlerFile.h"
#include "kiln/engine/net/UploadHandlerRaw.h"
#include "kiln/engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace KilnEngine::Networking;

namespace {

TEST(WebRequestSetupTest, FormEncodingKeepsOnlyTheSafeCharacters) {
    // Multibyte text is escaped byte by byte, so one three-byte character becomes three escapes.
    // The last case gives its length explicitly, because its first byte is NUL and would otherwise
    // end the string.
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"abcXYZ019*-._", "abcXYZ019*-._"},
        {"a b", "a+b"},
        {"a=1&b=2", "a%3D1%26b%3D2"},
        {"~/?#+%", "%7E%2F%3F%23%2B%25"},
        {"\xE4\xBD\xA0", "%E4%BD%A0"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebRequest::EscapeURL(c.text), c.encoded) << c.text;
        EXPECT_EQ(WebRequest::UnEscapeURL(c.encoded), c.text) << c.encoded;
    }
    // Malformed or cut-off escapes pass through unchanged instead of failing.
    EXPECT_EQ(WebRequest::UnEscapeURL("%zz%4"), "%zz%4");
}

TEST(WebRequestSetupTest, HeadersAndMethodsRefuseInjection) {
    WebRequest request("http://127.0.0.1/", "GET");
    EXPECT_THROW(request.SetRequestHeader("Bad Name", "x"), System::ArgumentException);
    EXPECT_THROW(request.SetRequestHeader("", "x"), System::ArgumentException);
    // A line break inside a value would end the header and let the rest go out as a header of its
    // own.
    EXPECT_THROW(request.SetRequestHeader("X-Split", "a\r\nInjected: yes"), System::ArgumentException);
    EXPECT_THROW(request.set_method("GET /evil"), System::ArgumentException);
    EXPECT_THROW(WebRequest("http://x/", ""), System::ArgumentException);
    UploadHandlerRaw upload(std::string_view("x"));
    EXPECT_THROW(upload.set_contentType("text/plain\r\nX: y"), System::ArgumentException);

    request.SetRequestHeader("X-One", "1");
    // Names are compared without regard to case, so this replaces the first value instead of
    // adding a second header.
    request.SetRequestHeader("x-one", "2");
    EXPECT_EQ(request.GetRequestHeader("X-ONE"), "2");
    // Negative timeouts are stored as 0.
    request.set_timeout(-5);
    EXPECT_EQ(request.timeout(), 0);
    EXPECT_TRUE(request.isModifiable());
}

TEST(WebRequestSetupTest, FileHandlerThatCantOpenThrowsNamingThePath) {
    KilnTests::ScratchFolder folder("webrequest-file");
    // Three ways to fail: no path, a path that is a folder, and a file whose parent folders don't
    // exist.
    const std::string cases[] = {"", folder.Path(), folder.File("no/such/folder/file.bin")};
    for (const std::string& path : cases) {
        try {
            DownloadHandlerFile handler(path);
            // Reached only when the constructor didn't throw.
            ADD_FAILURE() << "opened " << path;
        } catch (const System::IOException& error) {
            // An empty path can't be found in a message, so the word "empty" is expected there
            // instead.
            EXPECT_NE(std::string(error.what()).find(path.empty() ? "empty" : path), std::string::npos) << error.what();
        }
    }
    // A handler dropped before any transfer leaves no part file.
    {
        DownloadHandlerFile handler(folder.File("never.bin"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("never.bin")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("never.bin") + DownloadHandlerFile::kPartSuffix));
}

TEST(WebRequestSetupTest, BufferTextSkipsAByteOrderMark) {
    // Deriving from the buffer handler lets the test feed bytes to ReceiveData without a transfer.
    class Feed : public DownloadHandlerBuffer {
    public:
        void Put(std::string_view text) { ReceiveData({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
    } handler;
    handler.Put("\xEF\xBB\xBFhello");
    EXPECT_EQ(handler.text(), "hello");
    // Only text() skips the mark; the raw data keeps it, so 3 + 5 = 8 bytes remain.
    EXPECT_EQ(handler.data().size(), 8u);
}

TEST(WebRequestSetupTest, MarkingAnUnsentRequestFailedMakesItDone) {
    WebRequest request("http://127.0.0.1/", "GET");
    // Completes the request on the spot, with the message passed through as its error.
    request.MarkFailedWithoutSending("could not open the file");
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(request.error(), "could not open the file");
}

} // namespace
