#pragma once
// AnimationState: tracks of skeletal animations, each playing one entry
// and holding a queue. Callbacks come from Update, on the entry first, then
// on the state:
// - Start: in the first Update of an entry (SetAnimation's, or a queued one
//   when it takes over);
// - Event: each time playback passes an event's time, on every loop;
// - Complete: each time a looping entry finishes a loop, or once when one
//   that doesn't loop reaches its end (it then holds its last pose);
// - End: when the entry is replaced (SetAnimation, a queued entry taking
//   over) or its track is cleared (End comes at once, not in Update).
// A queued entry takes over when the current one's track time reaches its
// delay; a delay of 0 or less counts back from the end of the loop the
// entry before it is in when it is queued behind it (so AddAnimation(.., 0)
// follows the current animation's present loop).
//
// Callbacks may set, add or clear animations; the walk notices and goes on
// with what is current then. Entries are shared: a caller may keep one,
// and it reads as ended once replaced.

#include "kiln/base/Event.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/skeletal/SkeletonDataAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine::Skeletal {

class TrackEntry {
public:
    const Animation& animation() const noexcept { return m_Animation; }
    const std::string& AnimationName() const noexcept { return m_Animation.name; }
    int TrackIndex() const noexcept { return m_Track; }
    bool Loop = false;
    float TimeScale = 1.0f;
    float Delay = 0.0f;
    // Seconds the entry has played (loops not folded).
    float TrackTime = 0.0f;
    // Where in the animation it is: folded for loops, held at the end otherwise.
    float AnimationTime() const noexcept;
    bool IsComplete() const noexcept { return TrackTime >= m_Animation.duration; }
    bool ended() const noexcept { return m_Ended; }

    System::Event<TrackEntry&> Start;
    System::Event<TrackEntry&> Complete;
    System::Event<TrackEntry&> End;
    System::Event<TrackEntry&, const EventData&> Event;

    TrackEntry(const Animation& animation, int track, bool loop) : Loop(loop), m_Animation(animation), m_Track(track) {}

private:
    friend class AnimationState;
    Animation m_Animation; // a copy: the data asset may change meanwhile
    int m_Track;
    bool m_Started = false;
    bool m_Ended = false;
    float m_StartAt = -1.0f; // track time of the entry before it; < 0 until known
};

class AnimationState {
public:
    explicit AnimationState(Ref<SkeletonDataAsset> data) : m_Data(std::move(data)) {}

    // Null with an error log ("Animation not found: <name>") for an unknown
    // name or a negative track.
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    std::shared_ptr<TrackEntry> AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    void ClearTrack(int trackIndex);
    void ClearTracks();
    void Update(float delta);

    float TimeScale = 1.0f;
    System::Event<TrackEntry&> Start;
    System::Event<TrackEntry&> Complete;
    System::Event<TrackEntry&> End;
    System::Event<TrackEntry&, const EventData&> Event;

    const Ref<SkeletonDataAsset>& data() const noexcept { return m_Data; }

private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::vector<std::shared_ptr<TrackEntry>> queue;
    };

    std::shared_ptr<TrackEntry> MakeEntry(int trackIndex, std::string_view animationName, bool loop);
    Track* TrackAt(int trackIndex, bool grow);
    void EndEntry(TrackEntry& entry);
    void StartEntry(TrackEntry& entry);
    // When `next` takes over from `current` (in current's track time).
    static float StartTime(const TrackEntry& current, const TrackEntry& next);
    // Advances the track's current entry; false when a callback replaced it.
    bool Play(const std::shared_ptr<TrackEntry>& entry, float delta);

    Ref<SkeletonDataAsset> m_Data;
    std::vector<Track> m_Tracks;
};

} // namespace KilnEngine::Skeletal
