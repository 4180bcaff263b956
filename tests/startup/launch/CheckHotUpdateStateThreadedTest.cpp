// The hot-update check and download against a loopback content server: when
// the check is skipped, what a new list fetches, deletes and saves, and how
// failures, bad lists and signatures end in the retry alert without touching
// the saved state.

#include "startup/launch/HotFileServerTestSupport.h"

#include "startup/launch/HotFileListPaths.h"
#include "startup/launch/UpdateHelper.h"

#include <gmock/gmock.h>

#include <ostream>

namespace LaunchTests {
namespace {

using Launch::CheckHotUpdateState;
using Launch::UpdateHotFilesState;
using ::testing::ElementsAre;

// Adds nothing to the server fixture and only gives these tests a suite name of their own. A
// typical test saves an old state, publishes a list, calls EnterCheck and steps until the machine
// waits for the assets. Only then does assets->Ready() lead on to GotoLuaState.
class CheckHotUpdateThreaded : public HotUpdateServerTest {};

struct SkipCase {
    const char* name;
    // The hot version and app version of the remote record, set before the check starts. "-1" is a
    // special hot version that accepts whatever is saved, provided that something is.
    const char* remoteHot;
    const char* remoteApp;
    // When set, this version is the one the remote app version is compared with: a remote 1.2.9 is
    // older than 1.3.0, so the check is skipped.
    std::optional<std::string> cdnMapping;
    std::optional<std::string> savedHot; // null: no saved record
    bool savedList;
    // True when the list must be requested, false when the state must go straight to waiting for
    // the assets.
    bool checked;
    friend std::ostream& operator<<(std::ostream& out, const SkipCase& c) { return out << c.name; }
};

class CheckHotUpdateSkipThreaded : public HotUpdateServerTest, public ::testing::WithParamInterface<SkipCase> {};

// The saved list and the saved record are set up separately, because the rules need both and some
// cases leave one out. A skipped check must make no request at all, while a performed one asks
// once for the list of the remote hot version.
TEST_P(CheckHotUpdateSkipThreaded, SkipsOnlyWhenTheSavedStateOrTheLocalVersionAllows) {
    const SkipCase& c = GetParam();
    remote->hot_ver = c.remoteHot;
    remote->app_ver = c.remoteApp;
    AppConst::CDNMappingVersion = c.cdnMapping;
    if (c.savedList) Manager::SaveManager::Instance()->set_HotInfoSaved(HotFileTests::Line("3", "a.ab", "a"));
    if (c.savedHot) {
        auto saved = std::make_shared<RemoteVersion>(std::string(kAppVersion));
        saved->hot_ver = *c.savedHot;
        Manager::SaveManager::Instance()->set_VersionSaved(saved);
    }
    EnterCheck();
    // Stops at whichever comes first, the wait for the assets or a request, so both outcomes end
    // the loop quickly and the branch below tells them apart.
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets() || server.RequestCount() > 0; }));
    if (c.checked) {
        EXPECT_EQ(server.RequestCount(ListPath(c.remoteHot)), 1u);
        EXPECT_FALSE(WaitingForAssets());
    } else {
        EXPECT_EQ(server.RequestCount(), 0u);
        assets->Ready();
        EXPECT_TRUE(In<Launch::GotoLuaState>());
    }
}

// A skip needs either a complete saved state with "-1" or the same hot version, or a remote app
// version older than the local one. If the saved list or the saved record is missing, even "-1" is
// checked. A saved 5 against a remote 7 is checked too, and so is a record for the newer app
// 1.3.0.
INSTANTIATE_TEST_SUITE_P(
    Rules, CheckHotUpdateSkipThreaded,
    ::testing::Values(SkipCase{"minus_one_with_saved_state", "-1", "1.2.3", std::nullopt, "5", true, false},
                      SkipCase{"same_as_saved", "5", "1.2.3", std::nullopt, "5", true, false},
                      SkipCase{"minus_one_without_saved_list", "-1", "1.2.3", std::nullopt, "5", false, true},
                      SkipCase{"minus_one_without_saved_record", "-1", "1.2.3", std::nullopt, std::nullopt, true, true},
                      SkipCase{"newer_than_saved", "7", "1.2.3", std::nullopt, "5", true, true},
                      SkipCase{"record_for_an_older_app", "7", "1.2.2", std::nullopt, std::nullopt, false, false},
                      SkipCase{"cdn_version_newer", "7", "1.2.9", std::string("1.3.0"), std::nullopt, false, false},
                      SkipCase{"record_for_a_newer_app", "7", "1.3.0", std::nullopt, std::nullopt, false, true}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

// One run through every kind of entry: same.ab is unchanged, old.ab moves from version 3 to 6,
// big.ab and lua/new.ab are new, and left.ab is no longer listed. Three files are fetched, one is
// deleted, and the new list and hot version are saved at the end.
TEST_F(CheckHotUpdateThreaded, ANewListFetchesWhatChangedResumesDeletesWhatLeftAndCommitsListThenRecord) {
    InstallSaved({{"3", "same.ab", "same"}, {"3", "old.ab", "old"}, {"4", "left.ab", "left"}});
    // 300 KiB of content, of which the first 100 KiB are written below as a partial file. Its name
    // joins the app version, the hot version and the file name. The resumed request therefore has
    // to start at byte 100 * 1024 = 102400.
    const std::string big = DownloadTests::MakeContent(300 * 1024, 7);
    const std::string text = Publish({{"3", "same.ab", "same"},
                                      {"6", "old.ab", "old, changed in 6"},
                                      {"7", "big.ab", big},
                                      {"7", "lua/new.ab", "new in 7"}});
    // An earlier run fetched the first 100 KiB of big.ab.
    WritePatch("1.2.3.7.big.ab", big.substr(0, 100 * 1024));

    EnterCheck();
    ASSERT_TRUE(StepUntil([&] { return In<UpdateHotFilesState>(); }));
    // Checked as soon as the download state is entered, so the deletion happens in the check and
    // doesn't wait for the downloads to succeed.
    EXPECT_FALSE(ReadPatch("left.ab")) << "a file that left the list is deleted";
    // The map holds all four entries of the new list, including same.ab, which isn't downloaded.
    EXPECT_EQ(Launch::UpdateHelper::s_PathToHotFileInfo.Count(), 4u);
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); })) << AlertText(FindAlert(UpdateHotFilesState::kNetAbnormalKey));

    EXPECT_EQ(ReadPatch("old.ab"), "old, changed in 6");
    EXPECT_EQ(ReadPatch("big.ab"), big);
    EXPECT_EQ(ReadPatch("lua/new.ab"), "new in 7");
    EXPECT_EQ(ReadPatch("same.ab"), "same");
    EXPECT_FALSE(ReadPatch("1.2.3.7.big.ab")) << "the partial file was moved into place";
    EXPECT_EQ(server.RequestCount(ServerPath("6", "old.ab")), 1u) << "from the folder of its own version";
    EXPECT_EQ(server.RequestCount(ServerPath("3", "same.ab")), 0u);
    EXPECT_THAT(RangesAsked(ServerPath("7", "big.ab")), ElementsAre("bytes=102400-"));
    EXPECT_EQ(SavedList(), text);
    EXPECT_EQ(SavedHotVersion(), kHotVersion);
    EXPECT_NE(ui->References().ProgressTxt->text().find("MB/"), std::string::npos) << ui->References().ProgressTxt->text();

    assets->Ready();
    EXPECT_TRUE(In<Launch::GotoLuaState>());
}

// The list describes the new content, but the server sends other bytes. The whole batch must fail
// with the old file, the saved list and the saved version unchanged, so that the next try starts
// from a consistent state.
TEST_F(CheckHotUpdateThreaded, ACorruptedFileOnTheServerFailsTheBatchAndLeavesTheOldFileAndTheSavedState) {
    const std::string savedText = InstallSaved({{"3", "old.ab", "the old content"}, {"3", "keep.ab", "keep"}});
    const std::string text = Publish({{"7", "old.ab", "the new content"}, {"3", "keep.ab", "keep"}});
    // Put after Publish, so the list still describes "the new content". Both strings are 15 bytes
    // long, so a size check alone would accept the download; only the check of its content can
    // refuse it.
    files.Put(ServerPath("7", "old.ab"), "THE NEW CONTENT"); // same size, other bytes

    EnterCheck();
    Ref<AlertPanel> alert = WaitForAlert(UpdateHotFilesState::kNetAbnormalKey);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(In<UpdateHotFilesState>());
    EXPECT_EQ(ReadPatch("old.ab"), "the old content") << "an unverified download never replaces a file";
    // The bad partial has to go, since a retry would otherwise resume from it and finish with the
    // wrong bytes again.
    EXPECT_FALSE(ReadPatch("1.2.3.7.old.ab")) << "the bad partial file is deleted";
    EXPECT_EQ(SavedList(), savedText);
    EXPECT_EQ(SavedHotVersion(), kSavedHotVersion);
    EXPECT_FALSE(WaitingForAssets());

    // The server is mended; the button downloads again.
    files.Put(ServerPath("7", "old.ab"), "the new content");
    Confirm(alert);
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    EXPECT_EQ(ReadPatch("old.ab"), "the new content");
    EXPECT_EQ(SavedList(), text);
    EXPECT_EQ(SavedHotVersion(), kHotVersion);
}

// Dropping a file from the list needs a deletion but no download, so the machine never enters the
// download state. The list is saved by the check itself, and the hot version is left at the old
// one.
TEST_F(CheckHotUpdateThreaded, NothingToDownloadSavesTheNewListAndKeepsTheRecord) {
    InstallSaved({{"3", "a.ab", "a"}, {"4", "left.ab", "left"}});
    const std::string text = Publish({{"3", "a.ab", "a"}});

    EnterCheck();
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    EXPECT_FALSE(ReadPatch("left.ab"));
    EXPECT_EQ(SavedList(), text) << "the saved list follows the folder, so the scan won't miss left.ab";
    EXPECT_EQ(SavedHotVersion(), kSavedHotVersion) << "the record stays: the next start checks again";
    EXPECT_TRUE(In<CheckHotUpdateState>());
    assets->Ready();
    EXPECT_TRUE(In<Launch::GotoLuaState>());
}

TEST_F(CheckHotUpdateThreaded, AnEmptyBatchCommitsTheListAtOnce) {
    const std::string text = ListText({{"7", "a.ab", "a"}});
    // Enters the download state directly with a list and nothing to fetch, without the check
    // before it. The results are read without a step, so the commit has to happen on entry. Unlike
    // the check with nothing to download, this path saves the new hot version as well.
    machine->Entry<UpdateHotFilesState>(text, UpdateHotFilesState::FileList{});
    EXPECT_TRUE(WaitingForAssets());
    EXPECT_EQ(SavedList(), text);
    EXPECT_EQ(SavedHotVersion(), kHotVersion);
}

// The list is put on the server as it is, not gzipped. It is still accepted, and the log line is
// what tells this case from a compressed list.
TEST_F(CheckHotUpdateThreaded, APlainTextListIsLoggedAndUsed) {
    const std::string text = ListText({{"7", "a.ab", "a"}});
    files.Put(ServerPath("7", "a.ab"), "a");
    files.Put(ListPath(), text);

    EnterCheck();
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    EXPECT_TRUE(capture.Contains(CheckHotUpdateState::kPlainListLog));
    EXPECT_EQ(ReadPatch("a.ab"), "a");
    EXPECT_EQ(SavedList(), text);
}

// Nothing is published at first, so the list request fails. A count of one before the click and
// two after it shows that the state doesn't repeat the request by itself but waits for the button.
TEST_F(CheckHotUpdateThreaded, AFailedFetchShowsTheAlertWhoseButtonFetchesAgain) {
    EnterCheck();
    Ref<AlertPanel> alert = WaitForAlert(CheckHotUpdateState::kNetAbnormalKey);
    ASSERT_TRUE(alert);
    EXPECT_EQ(server.RequestCount(ListPath()), 1u);
    EXPECT_EQ(CatchLogsWith(CheckHotUpdateState::kRequestErrorCatchLog), 1u);

    Publish({{"7", "a.ab", "a"}});
    Confirm(alert);
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    EXPECT_EQ(server.RequestCount(ListPath()), 2u);
    EXPECT_EQ(ReadPatch("a.ab"), "a");
}

// Without an address no request is ever sent, so no answer can end the wait; the state has to
// raise the alert by itself.
TEST_F(CheckHotUpdateThreaded, NoWebAddressEndsInTheAlertNotInAWait) {
    UseAddresses({});
    EnterCheck();
    EXPECT_TRUE(WaitForAlert(CheckHotUpdateState::kNetAbnormalKey));
}

struct RefusedListCase {
    const char* name;
    // The line added after a good entry for a.ab, so the case fails because of this line alone.
    std::string line;
    friend std::ostream& operator<<(std::ostream& out, const RefusedListCase& c) { return out << c.name; }
};

class CheckHotUpdateRefusedThreaded : public HotUpdateServerTest,
                                      public ::testing::WithParamInterface<RefusedListCase> {};

TEST_P(CheckHotUpdateRefusedThreaded, AListThatCantBeTrustedEndsInTheAlertAndTouchesNothing) {
    InstallSaved({{"3", "left.ab", "left"}});
    const std::string text = HotFileTests::Line("7", "a.ab", "a") + GetParam().line;
    const std::vector<uint8_t> zipped = HotFileTests::Gzip(text);
    files.Put(ListPath(), std::string(zipped.begin(), zipped.end()));

    EnterCheck();
    ASSERT_TRUE(WaitForAlert(CheckHotUpdateState::kNetAbnormalKey));
    EXPECT_EQ(CatchLogsWith(CheckHotUpdateState::kRefusedListCatchLog), 1u);
    EXPECT_EQ(ReadPatch("left.ab"), "left") << "nothing is deleted for a refused list";
    // The single request is the one for the list itself.
    EXPECT_EQ(server.RequestCount(), 1u) << "nothing is fetched either";
    EXPECT_TRUE(In<CheckHotUpdateState>());
}

// The paths would leave the patch folder, by climbing or by being absolute. The duplicate repeats
// a.ab from the good line with another version and content, so it would be unclear which entry
// holds. The version is checked like a path, because it becomes a folder in the server path and
// part of the partial file's name.
INSTANTIATE_TEST_SUITE_P(
    Lists, CheckHotUpdateRefusedThreaded,
    ::testing::Values(RefusedListCase{"climbs_out", HotFileTests::Line("7", "../../evil.ab", "x")},
                      RefusedListCase{"absolute", HotFileTests::Line("7", "/tmp/evil.ab", "x")},
                      RefusedListCase{"listed_twice", HotFileTests::Line("6", "a.ab", "b")},
                      RefusedListCase{"size_not_a_number", "7;b.ab;0123456789abcdef0123456789abcdef;ten\n"},
                      RefusedListCase{"version_climbs", HotFileTests::Line("..", "b.ab", "x")}),
    [](const ::testing::TestParamInfo<RefusedListCase>& info) { return std::string(info.param.name); });

struct SignatureFlowCase {
    const char* name;
    // Whether a public key is configured. Without one the signature isn't asked for and an
    // unsigned list is used.
    bool keySet;
    // What "files.bin.sig" is: "good", "other" (another key's), "none".
    const char* signature;
    bool accepted;
    friend std::ostream& operator<<(std::ostream& out, const SignatureFlowCase& c) { return out << c.name; }
};

class CheckHotUpdateSignatureThreaded : public HotUpdateServerTest,
                                        public ::testing::WithParamInterface<SignatureFlowCase> {};

// The list has to be published before it is signed, since SignList works on what is already on the
// server. A refused list must leave no trace: no file fetched and no list saved.
TEST_P(CheckHotUpdateSignatureThreaded, WithAKeyOnlyAListSignedByItIsUsed) {
    const SignatureFlowCase& c = GetParam();
    if (c.keySet) AppConst::HotFilesPublicKey = HotFileTests::TestPublicKeyBase64();
    Publish({{"7", "a.ab", "a"}});
    // Compared as strings, because comparing two const char pointers would compare addresses and
    // not text.
    if (std::string(c.signature) == "good") SignList();
    if (std::string(c.signature) == "other") SignList(HotFileTests::OtherKeyPem());

    EnterCheck();
    if (c.accepted) {
        ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
        EXPECT_EQ(ReadPatch("a.ab"), "a");
    } else {
        ASSERT_TRUE(WaitForAlert(CheckHotUpdateState::kNetAbnormalKey));
        EXPECT_EQ(CatchLogsWith(CheckHotUpdateState::kSignatureCatchLog), 1u);
        EXPECT_EQ(server.RequestCount(ServerPath("7", "a.ab")), 0u) << "nothing of an unsigned list is fetched";
        EXPECT_TRUE(SavedList().empty());
    }
    // With a key the signature is asked for once, whatever the outcome; without a key it isn't
    // asked for at all.
    EXPECT_EQ(server.RequestCount(ListPath() + ".sig"), c.keySet ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckHotUpdateSignatureThreaded,
                         ::testing::Values(SignatureFlowCase{"signed", true, "good", true},
                                           SignatureFlowCase{"unsigned", true, "none", false},
                                           SignatureFlowCase{"signed_by_another_key", true, "other", false},
                                           SignatureFlowCase{"development_without_key", false, "none", true}),
                         [](const ::testing::TestParamInfo<SignatureFlowCase>& info) {
                             return std::string(info.param.name);
                         });

// A forged list that inflates past the gzip bound: 257 gzip members of 1 MiB
// of zeros each, about 260 KB as served. Inflating it would fail on the bound
// and log the list as plain text; refused on its signature, it is never read.
class CheckHotUpdateBombThreaded : public HotUpdateServerTest,
                                   public ::testing::WithParamInterface<const char*> {};

// Shows the order of the two steps: the signature is checked over the bytes as served, and only an
// accepted list is inflated. The other order would unpack up to 257 MiB before finding out that
// the list is forged.
TEST_P(CheckHotUpdateBombThreaded, AForgedListIsRefusedOnItsSignatureBeforeItIsInflated) {
    AppConst::HotFilesPublicKey = HotFileTests::TestPublicKeyBase64();
    // Compressed once and appended 257 times. A gzip stream may consist of several members in a
    // row, so the repeated blocks form one valid stream and the test itself never holds the
    // inflated size.
    const std::vector<uint8_t> member = HotFileTests::Gzip(std::string(1024 * 1024, '\0'));
    std::string bomb;
    for (int i = 0; i < 257; ++i) bomb.append(member.begin(), member.end());
    files.Put(ListPath(), bomb);
    if (std::string(GetParam()) == "other") SignList(HotFileTests::OtherKeyPem());

    EnterCheck();
    ASSERT_TRUE(WaitForAlert(CheckHotUpdateState::kNetAbnormalKey));
    EXPECT_EQ(CatchLogsWith(CheckHotUpdateState::kSignatureCatchLog), 1u);
    // Both logs have to be missing. Inflating would have failed on the bound and logged a plain
    // list, and reading the result as a list would have logged a refusal.
    EXPECT_FALSE(capture.Contains(CheckHotUpdateState::kPlainListLog)) << "the list was inflated";
    EXPECT_EQ(CatchLogsWith(CheckHotUpdateState::kRefusedListCatchLog), 0u);
    EXPECT_TRUE(SavedList().empty());
}

INSTANTIATE_TEST_SUITE_P(Signatures, CheckHotUpdateBombThreaded, ::testing::Values("none", "other"));

// In the first round the list is there but its signature isn't. The retry must fetch both again,
// hence two requests each: a new signature checked against a list kept from before could belong to
// another publication.
TEST_F(CheckHotUpdateThreaded, ASignatureThatFailsOnceIsFetchedAgainWithTheList) {
    AppConst::HotFilesPublicKey = HotFileTests::TestPublicKeyBase64();
    Publish({{"7", "a.ab", "a"}});
    EnterCheck();
    Ref<AlertPanel> alert = WaitForAlert(CheckHotUpdateState::kNetAbnormalKey);
    ASSERT_TRUE(alert);
    SignList();
    Confirm(alert);
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    EXPECT_EQ(server.RequestCount(ListPath()), 2u);
    EXPECT_EQ(server.RequestCount(ListPath() + ".sig"), 2u);
}

// The parameter is the number of bytes of the file that an earlier run has already fetched.
class UpdateHotFilesCarrierThreaded : public HotUpdateServerTest, public ::testing::WithParamInterface<int64_t> {};

// The limit applies to the bytes still to fetch, not to the size of the file. The file is one byte
// over the limit, so a single byte already on disk decides between asking and starting at once.
TEST_P(UpdateHotFilesCarrierThreaded, OverMobileDataMoreThanTheLimitWaitsForTheUsersGoAhead) {
    const int64_t alreadyThere = GetParam();
    // Set before the check starts, because the download state decides on the connection when it is
    // entered.
    KilnEngine::Application::SetInternetReachability(KilnEngine::NetworkReachability::ReachableViaCarrierDataNetwork);
    const std::string big = DownloadTests::MakeContent(UpdateHotFilesState::CARRIER_DATA_UPDATE_BYTES_LIMIT + 1, 3);
    Publish({{"7", "big.ab", big}});
    WritePatch("1.2.3.7.big.ab", big.substr(0, static_cast<size_t>(alreadyThere)));

    EnterCheck();
    // The comparison is strict: with 0 bytes there, 5242881 is more than 5242880 and the prompt is
    // due; with 1 byte there, 5242880 is not more and the download starts.
    const bool asks = UpdateHotFilesState::CARRIER_DATA_UPDATE_BYTES_LIMIT + 1 - alreadyThere >
                      UpdateHotFilesState::CARRIER_DATA_UPDATE_BYTES_LIMIT;
    if (asks) {
        Ref<AlertPanel> prompt = WaitForAlert(UpdateHotFilesState::kWifiPromptKey);
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->title()->text(), BootDbc::GetUILang(UpdateHotFilesState::kUpdateKey));
        // The predicate is never true, so this simply steps to its limit. It gives a download that
        // started too early the chance to show up in the request count.
        StepUntil([] { return false; }, 20);
        EXPECT_EQ(server.RequestCount(ServerPath("7", "big.ab")), 0u) << "nothing moves before the go-ahead";
        Confirm(prompt);
    }
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    // Covers both cases: the prompt was closed by the confirmation, or it was never shown.
    EXPECT_FALSE(FindAlert(UpdateHotFilesState::kWifiPromptKey));
    EXPECT_EQ(ReadPatch("big.ab"), big);
}

// 5242881 bytes to fetch: the prompt; 5242880 (one byte already there): none.
INSTANTIATE_TEST_SUITE_P(Threshold, UpdateHotFilesCarrierThreaded, ::testing::Values(int64_t{0}, int64_t{1}));

// Answers the storage question from a script.
class StorageSdk : public Foundation::Seams::NeutralSdkFacades {
public:
    // Every question is recorded with its size, so the test can tell how often and for how much
    // room the state asked.
    bool IsStorageEnough(int sizeMiB) override {
        asked.push_back(sizeMiB);
        return enough;
    }
    bool enough = false;
    std::vector<int> asked;
};

// The state asks for room before it fetches anything. Each press of the button repeats the
// question, and the download starts only once the answer is yes.
TEST_F(CheckHotUpdateThreaded, InSdkModeTooLittleStorageWaitsUntilThereIsRoom) {
    auto sdk = std::make_shared<StorageSdk>();
    // Installed before EnterCheck, so the first question already reaches the script.
    Foundation::Seams::SdkFacades::Set(sdk);
    UseAddresses({""}, true);
    Publish({{"7", "a.ab", "a"}});

    EnterCheck();
    Ref<AlertPanel> alert = WaitForAlert(UpdateHotFilesState::kStorageNotEnoughKey);
    ASSERT_TRUE(alert);
    EXPECT_EQ(server.RequestCount(ServerPath("7", "a.ab")), 0u);
    Confirm(alert);
    Ref<AlertPanel> again = WaitForAlert(UpdateHotFilesState::kStorageNotEnoughKey);
    ASSERT_TRUE(again) << "the button asks again";
    // Changed while the second alert is open. Nothing happens until the button is pressed, since
    // the state asks only then.
    sdk->enough = true;
    Confirm(again);
    ASSERT_TRUE(StepUntil([&] { return WaitingForAssets(); }));
    // Three questions: one on entry and one for each of the two presses. The file is a single
    // byte, yet 1 MiB is asked for, so the size isn't cut down to 0.
    EXPECT_THAT(sdk->asked, ElementsAre(1, 1, 1));
    EXPECT_EQ(ReadPatch("a.ab"), "a");
}

} // namespace
} // namespace LaunchTests
