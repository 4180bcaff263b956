/*
 * Drives an AndoridInterface proxy as Java would, through Call on its Java object, and checks at
 * what moment each callback runs. The int callback runs inside the call, while string, DNS-result
 * and debug calls wait in the main-thread queue. The tests therefore compare `seen` on both sides
 * of frames.Step(), which drains that queue.
 */
#include "AndroidHttpDnsTestSupport.h"

#include "client/httpdns/android/AndoridInterface.h"
#include "platform/android/JavaInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace AndroidHttpDnsTests;
using KilnEngine::JavaValue;

namespace {

using AndoridInterfaceTest = AndroidHttpDnsTest;

// The Java side calling one method of the proxy's interface.
void JavaCalls(const std::shared_ptr<HttpDns::AndoridInterface>& proxy, const char* method,
               std::vector<JavaValue> args) {
    proxy->JavaObject()->Call(method, args, KilnEngine::JavaTypes::Void);
}

TEST_F(AndoridInterfaceTest, DirectCallbacksRunAtOnceQueuedOnesOnTheMainThread) {
    auto proxy = std::make_shared<HttpDns::AndoridInterface>("com.test.Callbacks");
    std::vector<std::string> seen;
    proxy->set_intCallBack([&](int32_t value) { seen.push_back("int " + std::to_string(value)); });
    proxy->set_stringCallBack(
        [&](const std::string& err, const std::string& data) { seen.push_back("string " + err + "/" + data); });
    proxy->set_dnsResultCallBack([&](bool ok, const std::string& host, const std::string& ip, const std::string&,
                                     const std::string&, int32_t timeSpan) {
        seen.push_back((ok ? "dns " : "no dns ") + host + " " + ip + " " + std::to_string(timeSpan));
    });

    JavaCalls(proxy, "IntCallBack", {7});
    // The default-made JavaValue given as err arrives as an empty string, which leaves nothing
    // before the slash in "string /data".
    JavaCalls(proxy, "StringCallBack", {JavaValue(), "data"});
    JavaCalls(proxy, "DnsResultCallBack", {true, "game.test", "10.0.0.1", "wifi", "", 12});
    JavaCalls(proxy, "BoolCallBack", {true}); // no callback set: nothing
    JavaCalls(proxy, "DebugCallBack", {"not set"});
    EXPECT_EQ(seen, std::vector<std::string>{"int 7"});
    // One step runs both waiting calls, in the order in which Java made them.
    frames.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"int 7", "string /data", "dns game.test 10.0.0.1 12"}));
}

TEST_F(AndoridInterfaceTest, AQueuedCallReadsTheCallbackWhenItRuns) {
    auto proxy = std::make_shared<HttpDns::AndoridInterface>("com.test.Callbacks");
    std::vector<std::string> seen;
    proxy->set_debugCallBack([&](const std::string& text) { seen.push_back("first " + text); });
    JavaCalls(proxy, "DebugCallBack", {"a"});
    proxy->set_debugCallBack([&](const std::string& text) { seen.push_back("second " + text); });
    JavaCalls(proxy, "DebugCallBack", {"b"});
    // All three calls are still queued when the callback is cleared. Had each one kept the
    // callback of its own moment, `seen` would hold "first a" and "second b".
    proxy->set_debugCallBack(nullptr);
    JavaCalls(proxy, "DebugCallBack", {"c"});
    frames.Step();
    EXPECT_TRUE(seen.empty()) << "cleared before the queue ran";

    proxy->set_byteCallBack([&](const std::string& err, const std::vector<uint8_t>& bytes) {
        seen.push_back(err + std::to_string(bytes.size()) + ":" + std::to_string(bytes.back()));
    });
    // The value 255 must come through as an unsigned byte and not as -1: err "e", size 2 and last
    // byte 255 give "e2:255".
    JavaCalls(proxy, "ByteCallBack",
              {"e", JavaValue(std::make_shared<KilnEngine::JavaArray>("byte", std::vector<JavaValue>{1, 255}))});
    frames.Step();
    EXPECT_EQ(seen, std::vector<std::string>{"e2:255"});
    // A method name that the interface lacks throws to the caller, unlike BoolCallBack above,
    // which is known but has no callback and stays silent.
    EXPECT_THROW(JavaCalls(proxy, "Unknown", {}), KilnEngine::AndroidJavaException);
}

} // namespace
