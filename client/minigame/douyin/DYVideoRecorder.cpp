/*
 * Forwards screen-recorder calls to the host linked in DYSdk, under names prefixed with
 * "DYVideoRecorder.". No recorder state is kept here, so states, duration and the enable flag are
 * asked for afresh on each read.
 */
#include "client/minigame/douyin/DYVideoRecorder.h"

#include "client/minigame/douyin/DYSdk.h"

namespace Sdk::DouYin {

void DYVideoRecorder::StartRecord(bool recordAudio, int32_t recordMaxSeconds, TextCallback callback) {
    // The length limit goes to the host as given, with no range check for zero or negative
    // seconds.
    DYSdk::Link().AskLater("DYVideoRecorder.StartRecord", {recordAudio, recordMaxSeconds}, std::move(callback));
}

void DYVideoRecorder::StopRecord() { DYSdk::Link().Tell("DYVideoRecorder.StopRecord", {}); }

void DYVideoRecorder::ShareVideo(const std::string& jsonData, TextCallback callback) {
    DYSdk::Link().AskLater("DYVideoRecorder.ShareVideo", {jsonData}, std::move(callback));
}

void DYVideoRecorder::SetDefaultBGM(const std::string& bgmLink) {
    DYSdk::Link().Tell("DYVideoRecorder.SetDefaultBGM", {bgmLink});
}

void DYVideoRecorder::SetKeyFrameInterval(int32_t millseconds) {
    DYSdk::Link().Tell("DYVideoRecorder.SetKeyFrameInterval", {millseconds});
}

bool DYVideoRecorder::Enable() { return DYSdk::Link().Ask("DYVideoRecorder.Enable", {}, false); }
// Nothing is stored locally, so without a host Enable() still reads false after set_Enable(true).
void DYVideoRecorder::set_Enable(bool value) { DYSdk::Link().Tell("DYVideoRecorder.set_Enable", {value}); }

// A 0 here can be the default or a host's own answer; the caller cannot tell which.
int32_t DYVideoRecorder::GetRecordState() { return DYSdk::Link().Ask<int32_t>("DYVideoRecorder.GetRecordState", {}, 0); }
int32_t DYVideoRecorder::GetShareState() { return DYSdk::Link().Ask<int32_t>("DYVideoRecorder.GetShareState", {}, 0); }
int32_t DYVideoRecorder::GetRecordDuration() {
    return DYSdk::Link().Ask<int32_t>("DYVideoRecorder.GetRecordDuration", {}, 0);
}

} // namespace Sdk::DouYin
