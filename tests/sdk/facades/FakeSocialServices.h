/*
 * Stands in for five services so a test decides when an operation finishes and with what. A call
 * first records its name through Called, then hands back a Pending the fake already holds or
 * stores its argument in a public field. Because those operations are public members created with
 * the fake, a test can prepare an answer before the facade calls or give it afterwards. Each
 * Pending is reused from call to call, not made anew.
 */
#pragma once
// The share, web view, translation, deep-link and voice-message services the
// facade tests script: operations the test answers, calls recorded by name.

#include "FakeServices.h"

#include "sdk/core/records/AudioInfo.h"
#include "sdk/core/records/ShareInfo.h"
#include "sdk/core/services/IDeepLinkService.h"
#include "sdk/core/services/IShareService.h"
#include "sdk/core/services/ITranslateService.h"
#include "sdk/core/services/IWebViewService.h"
#include "sdk/core/services/IYouMe.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace FacadeTests {

class FakeShareService : public Services::IShareService, public Recorded {
public:
    // Repeated Share calls return this same operation, so one answer reaches all of them. Putting
    // a new pointer here separates later calls, while earlier callers keep the operation they were
    // given.
    std::shared_ptr<Pending<Text>> share = std::make_shared<Pending<Text>>();
    // Holds the latest argument only. It is empty both before the first call and after a Share
    // given no info, so check the recorded names to tell the two apart.
    std::optional<Services::ShareInfo> shared;
    std::shared_ptr<IAwaitable<Text>> Share(const std::optional<Services::ShareInfo>& info) override {
        Called("Share");
        shared = info;
        return share;
    }
};

class FakeWebViewService : public Services::IWebViewService, public Recorded {
public:
    // Entries are kept after Close. Removing them would shrink the size that LoadData derives its
    // keys from, and a key could then be handed out twice.
    std::vector<std::shared_ptr<Services::IWebViewListener>> listeners;
    std::vector<Text> pages;
    std::vector<int32_t> closed;
    int32_t LoadData(const Text& json, const std::shared_ptr<Services::IWebViewListener>& listener) override {
        Called("LoadData");
        pages.push_back(json);
        listeners.push_back(listener);
        // The size is read after the push, so the first page gets 101 and the second 102; the
        // listener for a key sits at index key - 101.
        return 100 + static_cast<int32_t>(listeners.size());
    }
    void Close(int32_t key) override {
        Called("Close");
        // The key is not checked against the pages loaded, so an unknown or repeated key is stored
        // as well.
        closed.push_back(key);
    }
};

class FakeTranslateService : public Services::ITranslateService, public Recorded {
public:
    std::shared_ptr<Pending<Text>> translation = std::make_shared<Pending<Text>>();
    std::shared_ptr<IAwaitable<Text>> Translate(const Text&, const Text&, const Text&) override {
        Called("Translate");
        return translation;
    }
};

class FakeDeepLinkService : public Services::IDeepLinkService, public Recorded {
public:
    // A second registration replaces the first; a test invokes this member to play the part of an
    // arriving link.
    System::Action<Text> listener;
    void RegisterListener(const System::Action<Text>& l) override {
        Called("RegisterListener");
        listener = l;
    }
};

class FakeYouMe : public Services::IYouMe, public Recorded {
public:
    // Shared by the five operations that go through Done. Answering it for Login also answers a
    // later Logout, unless the test puts a fresh Pending here in between.
    std::shared_ptr<Pending<CrossVoid>> done = std::make_shared<Pending<CrossVoid>>();
    std::shared_ptr<Pending<std::optional<Services::AudioInfo>>> speech =
        std::make_shared<Pending<std::optional<Services::AudioInfo>>>();
    std::shared_ptr<Pending<Text>> download = std::make_shared<Pending<Text>>();

    std::shared_ptr<IAwaitable<CrossVoid>> Login(const Text&, const Text&) override { return Done("Login"); }
    std::shared_ptr<IAwaitable<CrossVoid>> Logout() override { return Done("Logout"); }
    std::shared_ptr<IAwaitable<CrossVoid>> StartAudioSpeech() override { return Done("StartAudioSpeech"); }
    std::shared_ptr<IAwaitable<std::optional<Services::AudioInfo>>> StopAudioSpeech() override {
        Called("StopAudioSpeech");
        return speech;
    }
    // Leaves speech untouched, so a StopAudioSpeech still waiting stays pending until the test
    // answers it.
    void CancelAudioMessage() override { Called("CancelAudioMessage"); }
    std::shared_ptr<IAwaitable<Text>> DownloadAudio(const Text&) override {
        Called("DownloadAudio");
        return download;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> StartPlayAudio(const Text&) override { return Done("StartPlayAudio"); }
    std::shared_ptr<IAwaitable<CrossVoid>> StopPlayAudio() override { return Done("StopPlayAudio"); }

private:
    std::shared_ptr<IAwaitable<CrossVoid>> Done(const char* name) {
        Called(name);
        return done;
    }
};

} // namespace FacadeTests
