/*
 * Advances animation tracks by elapsed time and raises their callbacks. Update walks the tracks by
 * index, lets Play move the current entry and report what it passed, then hands over to the front
 * of the queue once its start time is reached. Callbacks can change the same tracks through the
 * set, add and clear calls, so a Track pointer or reference is good only until the next callback,
 * and Play checks that its entry is still current before going on.
 */
#include "kiln/engine/skeletal/AnimationState.h"

#include "kiln/engine/Debug.h"

#include <cmath>

namespace KilnEngine::Skeletal {

// With a duration of 2 and a TrackTime of 5, a looping entry is at 1 and any other is held at 2.
// Zero duration returns early because fmod by 0 gives NaN.
float TrackEntry::AnimationTime() const noexcept {
    const float duration = m_Animation.duration;
    if (!(duration > 0.0f)) return 0.0f;
    if (Loop) return std::fmod(TrackTime, duration);
    return std::min(TrackTime, duration);
}

std::shared_ptr<TrackEntry> AnimationState::MakeEntry(int trackIndex, std::string_view animationName, bool loop) {
    const SkeletonDataAsset* data = m_Data.TryGet();
    const Animation* animation = data ? data->FindAnimation(animationName) : nullptr;
    if (!animation || trackIndex < 0) {
        Debug::LogError("Animation not found: " + std::string(animationName));
        return nullptr;
    }
    return std::make_shared<TrackEntry>(*animation, trackIndex, loop);
}

AnimationState::Track* AnimationState::TrackAt(int trackIndex, bool grow) {
    if (trackIndex < 0) return nullptr;
    if (static_cast<size_t>(trackIndex) >= m_Tracks.size()) {
        if (!grow) return nullptr;
        // Growing can move the tracks, so pointers from earlier calls go stale.
        m_Tracks.resize(static_cast<size_t>(trackIndex) + 1);
    }
    return &m_Tracks[static_cast<size_t>(trackIndex)];
}

void AnimationState::EndEntry(TrackEntry& entry) {
    if (entry.m_Ended) return;
    // Set before the callbacks, so handlers already read the entry as ended and a nested call
    // can't raise End twice.
    entry.m_Ended = true;
    entry.End.Invoke(entry);
    End.Invoke(entry);
}

void AnimationState::StartEntry(TrackEntry& entry) {
    entry.m_Started = true;
    entry.Start.Invoke(entry);
    Start.Invoke(entry);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
    std::shared_ptr<TrackEntry> entry = MakeEntry(trackIndex, animationName, loop);
    if (!entry) return nullptr;
    Track* track = TrackAt(trackIndex, true);
    // The new entry is in place before End is raised, so a SetAnimation made by a handler replaces
    // it instead of being overwritten here. The returned entry may then no longer be current.
    // Queued entries are dropped without End, while a current entry that hasn't started yet still
    // gets it.
    std::shared_ptr<TrackEntry> old = std::move(track->current);
    track->queue.clear();
    track->current = entry;
    if (old) EndEntry(*old); // may set another animation: the last one set wins
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int trackIndex, std::string_view animationName, bool loop,
                                                         float delay) {
    std::shared_ptr<TrackEntry> entry = MakeEntry(trackIndex, animationName, loop);
    if (!entry) return nullptr;
    entry->Delay = std::isfinite(delay) ? delay : 0.0f;
    Track* track = TrackAt(trackIndex, true);
    if (!track->current) {
        track->current = entry;
    } else {
        // Only the front of the queue knows the entry it follows. Later ones keep -1 until Update
        // finds them at the front.
        if (track->queue.empty()) entry->m_StartAt = StartTime(*track->current, *entry);
        track->queue.push_back(entry);
    }
    return entry;
}

// A positive delay is itself the track time to wait for. Otherwise, for a loop of 2 seconds at
// TrackTime 5, the present loop ends at 2 * (1 + 2) = 6, and a Delay of -0.5 gives 5.5. The result
// is held at 0 or more because a negative m_StartAt means not yet known.
float AnimationState::StartTime(const TrackEntry& current, const TrackEntry& next) {
    if (next.Delay > 0.0f) return next.Delay;
    const float duration = current.m_Animation.duration;
    float end = duration;
    if (current.Loop && duration > 0.0f) end = duration * (1.0f + std::floor(current.TrackTime / duration));
    return std::max(end + next.Delay, 0.0f);
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    return trackIndex >= 0 && static_cast<size_t>(trackIndex) < m_Tracks.size()
               ? m_Tracks[static_cast<size_t>(trackIndex)].current
               : nullptr;
}

void AnimationState::ClearTrack(int trackIndex) {
    Track* track = TrackAt(trackIndex, false);
    if (!track) return;
    track->queue.clear();
    if (std::shared_ptr<TrackEntry> old = std::move(track->current)) EndEntry(*old);
}

void AnimationState::ClearTracks() {
    // The size is read again each round, since End handlers may add tracks.
    for (size_t i = 0; i < m_Tracks.size(); ++i) ClearTrack(static_cast<int>(i));
}

bool AnimationState::Play(const std::shared_ptr<TrackEntry>& entry, float delta) {
    // Callbacks may add tracks (moving them): the entry's track is reached by index.
    const int index = entry->m_Track;
    auto stillCurrent = [&] { return GetCurrent(index) == entry; };
    if (!entry->m_Started) {
        StartEntry(*entry);
        if (!stillCurrent()) return false;
    }
    const float duration = entry->m_Animation.duration;
    const float from = entry->TrackTime;
    const float to = from + delta;
    // Stored before the callbacks, so handlers read the time at the end of this step.
    entry->TrackTime = to;
    // Without a length there are no loops to walk, and the divisions below would fail.
    if (!(duration > 0.0f)) {
        if (from == 0.0f && to > 0.0f) {
            entry->Complete.Invoke(*entry);
            if (stillCurrent()) Complete.Invoke(*entry);
        }
        return stillCurrent();
    }
    // Looping with duration 2, a step from 1.5 to 4.5 walks loops 0 to 2 and completes at 2 and 4.
    // A non-looping entry at or past its end gets a firstLoop of at least 1 against a lastLoop of
    // 0, so Complete isn't repeated.
    const auto firstLoop = static_cast<int64_t>(std::floor(from / duration));
    const auto lastLoop = entry->Loop ? static_cast<int64_t>(std::floor(to / duration)) : 0;
    for (int64_t loop = firstLoop; loop <= lastLoop; ++loop) {
        const double base = static_cast<double>(loop) * duration;
        for (const TimedEvent& event : entry->m_Animation.events) {
            const double at = base + event.time;
            // The step covers times after from up to and including to, so an event on the border
            // of two steps fires once.
            if (at <= from || at > to) continue;
            entry->Event.Invoke(*entry, event.data);
            if (!stillCurrent()) return false;
            Event.Invoke(*entry, event.data);
            if (!stillCurrent()) return false;
        }
        const double end = base + duration;
        if (end > from && end <= to) {
            entry->Complete.Invoke(*entry);
            if (!stillCurrent()) return false;
            Complete.Invoke(*entry);
            if (!stillCurrent()) return false;
        }
        // Stops the walk when a handler turns Loop off midway.
        if (!entry->Loop) break;
    }
    return true;
}

void AnimationState::Update(float delta) {
    if (!std::isfinite(delta) || delta < 0.0f) return;
    for (size_t i = 0; i < m_Tracks.size(); ++i) {
        // This shared copy keeps the entry alive if a callback replaces it.
        std::shared_ptr<TrackEntry> entry = m_Tracks[i].current;
        if (!entry) continue;
        if (!Play(entry, delta * TimeScale * entry->TimeScale)) continue;
        // A queued entry takes over once its time has come.
        Track& track = m_Tracks[i];
        if (track.queue.empty() || track.current != entry) continue;
        std::shared_ptr<TrackEntry> next = track.queue.front();
        if (next->m_StartAt < 0.0f) next->m_StartAt = StartTime(*entry, *next);
        const float startAt = next->m_StartAt;
        if (entry->TrackTime < startAt) continue;
        track.queue.erase(track.queue.begin());
        // The overshoot carries over: at TrackTime 5.25 with startAt 5, the next entry begins at
        // 0.25.
        next->TrackTime = entry->TrackTime - startAt;
        track.current = next;
        EndEntry(*entry);
        // An End handler may have replaced next, or already started it through a nested Update.
        if (GetCurrent(static_cast<int>(i)) == next && !next->m_Started) StartEntry(*next);
    }
}

} // namespace KilnEngine::Skeletal
