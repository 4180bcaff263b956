#pragma once
// Java names the engine itself defines on Android (the Android framework's
// own names are written where they are used, as Android spells them).

namespace KilnEngine::AndroidNames {

// The engine's player class; its static field "currentActivity" holds the
// running activity.
inline constexpr const char* PlayerClass = "com.kiln.player.KilnPlayer";
inline constexpr const char* CurrentActivityField = "currentActivity";
// The activity class the player runs in.
inline constexpr const char* PlayerActivityClass = "com.kiln.player.KilnPlayerActivity";

} // namespace KilnEngine::AndroidNames
