#pragma once
// Connects the audio manager (client/) to the layers above it that ask for
// it by seam: the UI's click sounds and audio events (PlaySFX, StopSFX,
// StopBGM) and the Lua host's configuration load. Each call goes to the
// awake instance (AudioManager::GetInstance()); without one nothing plays.
// The boot scene installs them when it makes its audio manager.

namespace App {

void InstallAudioSeams();
void ResetAudioSeams();

} // namespace App
