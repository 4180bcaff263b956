#include "platform/minigame/FakeMiniGameHost.h"

#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace KilnEngine::MiniGame;

class FakeMiniGameHostTest : public ::testing::Test {
protected:
    std::vector<HostValue> answers;
    // The callback appends to the fixture's vector, so the order of answers shows the order of
    // delivery.
    IMiniGameHost::Answer Record() {
        return [this](const HostValue& value) { answers.push_back(value); };
    }

    KilnEngine::FrameDriver frames{0.1f};
    std::shared_ptr<FakeMiniGameHost> host = std::make_shared<FakeMiniGameHost>();
};

TEST_F(FakeMiniGameHostTest, ScriptedAnswersComeAtOnceOrAfterTheirFramesAndStay) {
    host->Answer("GetWechatVersion", "8.0.50");
    // The last argument counts frames, not seconds: the answer comes on the third step after the
    // call.
    host->Answer("OpenPage", HostValue::List({true}), 3);
    EXPECT_EQ(host->Call("GetWechatVersion", {}), HostValue("8.0.50"));
    EXPECT_EQ(host->Call("GetWechatVersion", {}), HostValue("8.0.50"));

    host->CallAsync("OpenPage", {"pages/a"}, Record());
    host->CallAsync("OpenPage", {"pages/b"}, Record());
    frames.Step(2);
    EXPECT_TRUE(answers.empty()) << "never before its frame";
    frames.Step();
    // Both calls were made before the first step, so they fall due on the same frame, and the one
    // script serves both.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], HostValue::List({true}));
    EXPECT_EQ(host->Answered(), 2);

    // Synchronous and asynchronous calls share one log: entries 0 and 1 are the version calls, 2
    // and 3 the page calls.
    ASSERT_EQ(host->Calls().size(), 4u);
    EXPECT_EQ(host->Calls()[2].Operation, "OpenPage");
    EXPECT_EQ(host->Calls()[2].Args, (HostArgs{"pages/a"}));
    EXPECT_TRUE(host->Calls()[2].Async);
    EXPECT_FALSE(host->Calls()[0].Async);
    EXPECT_EQ(host->CallCount("OpenPage"), 2u);
}

TEST_F(FakeMiniGameHostTest, SilenceAndUnknownOperationsHaveNoAnswer) {
    host->NeverAnswer("ScanQRCode");
    // std::nullopt means there was no answer at all. That differs from HostValue(), an answer that
    // holds null, which the file operations give when they refuse.
    EXPECT_EQ(host->Call("ScanQRCode", {}), std::nullopt);
    EXPECT_EQ(host->Call("NeverHeardOf", {}), std::nullopt);
    host->CallAsync("ScanQRCode", {}, Record());
    host->CallAsync("NeverHeardOf", {}, Record());
    frames.Step(10);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(host->Calls().size(), 4u) << "silent calls are recorded all the same";
}

TEST_F(FakeMiniGameHostTest, FilesLiveInMemoryUnderTheRoot) {
    // Turns text into a bytes value, because saving accepts only that kind as content and refuses
    // plain text.
    const auto bytes = [](const std::string& text) { return HostValue::Bytes({text.begin(), text.end()}); };
    // The arguments are path, content and an overwrite flag. With false, a file that already
    // exists is left as it is and the answer is null.
    EXPECT_EQ(host->Call("SaveFile", {"a/b.txt", bytes("one"), false}), HostValue("minigame://usr/a/b.txt"));
    EXPECT_EQ(host->Call("SaveFile", {"a/b.txt", bytes("two"), false}), HostValue()) << "kept without the flag";
    // Textures go to the same store as files, so this replaces the content saved as a/b.txt above.
    EXPECT_EQ(host->Call("SaveTexture", {"a/b.txt", bytes("three"), true}), HostValue("minigame://usr/a/b.txt"));
    EXPECT_EQ(host->Call("SaveFile", {"c.txt", "not bytes", true}), HostValue());
    EXPECT_EQ(host->Call("SaveFile", {"c.txt"}), HostValue());
    host->CallAsync("SaveFileAsync", {"d.bin", bytes("four"), true}, Record());
    frames.Step();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], HostValue("minigame://usr/d.bin"));
    // Only a/b.txt and d.bin exist: both tries at c.txt were refused, one for text content and one
    // for missing arguments.
    ASSERT_EQ(host->Files().size(), 2u);
    const std::vector<uint8_t>& saved = host->Files().at("minigame://usr/a/b.txt");
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "three");

    // A script wins over the section; a new section joins by name.
    host->Answer("SaveFile", HostValue());
    EXPECT_EQ(host->Call("SaveFile", {"e.txt", bytes("x"), true}), HostValue());
    host->Handle("Login", [](const HostArgs& args) { return HostValue("code-for-" + *args.at(0).AsText()); });
    EXPECT_EQ(host->Call("Login", {"wx1"}), HostValue("code-for-wx1"));
}

TEST_F(FakeMiniGameHostTest, EventsReachTheHandlerAndPendingAnswersOutliveTheFake) {
    std::vector<std::string> events;
    // Raised with no handler set, so it is lost and not kept for later: the first recorded event
    // is show:3, not show:1.
    host->Raise("show", {"q"});
    host->SetEventHandler([&](const std::string& name, const HostArgs& args) {
        events.push_back(name + ":" + std::to_string(args.size()));
    });
    // A null argument still counts, which makes three.
    host->Raise("show", {"q", "from", HostValue()});
    host->Raise("hide");
    EXPECT_EQ(events, (std::vector<std::string>{"show:3", "hide:0"}));

    host->Answer("GetNetworkTypeAsync", "wifi", 2);
    host->CallAsync("GetNetworkTypeAsync", {}, Record());
    // The answer is two frames away when the fake goes, so its delivery must not depend on the
    // fake being alive.
    host.reset();
    frames.Step(2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], HostValue("wifi"));
}

TEST(HostValueTest, ReadersGiveNothingForOtherKinds) {
    const HostValue number(3);
    // A value made from an int is read back as a double.
    EXPECT_EQ(number.AsNumber(), 3.0);
    EXPECT_EQ(number.AsBool(), std::nullopt);
    EXPECT_EQ(number.AsText(), nullptr);
    EXPECT_EQ(HostValue(true).AsNumber(), std::nullopt);
    EXPECT_EQ(HostValue("t").AsBytes(), nullptr);
    EXPECT_EQ(HostValue::List({1, "a"}).AsList()->size(), 2u);
    EXPECT_TRUE(HostValue().IsNull());
    EXPECT_STREQ(KindName(HostValue::Bytes({1}).kind()), "bytes");
    // Equality takes the kind into account, so the number 1 and true differ.
    EXPECT_NE(HostValue(1), HostValue(true));
    EXPECT_NE(HostValue::List({1}), HostValue::List({2}));
}

} // namespace
