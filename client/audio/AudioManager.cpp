/*
 * Plays music and sound effects by event name. A play looks up the event's record, chooses a clip,
 * takes a shell from a pool or the factory, gives it the channel's settings and enters it in the
 * playing table before starting it. Update steps the shells in the tables, and RecyCleAudioShell
 * moves a shell from its table to the pool. As a shell call may trigger that in the middle of a
 * loop, loops run over a snapshot and look shells up again once a recycle has happened.
 */
#include "client/audio/AudioManager.h"

#include "client/audio/AudioAssets.h"
#include "client/audio/AudioShellFactory.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Random.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/TextAsset.h"

#include <algorithm>
#include <cmath>

namespace Manager {

namespace {

// Percent at which the music is not lowered; 100 times kPercent gives the factor 1.
constexpr int32_t kNoLowering = 100;
constexpr float kPercent = 0.01f;
// Room for the usual number of playing sounds, so steady play allocates nothing.
constexpr size_t kShellRoom = 64;
constexpr size_t kEventRoom = 64;

KilnEngine::Ref<AudioManager>& Instance() {
    static KilnEngine::Ref<AudioManager> instance;
    return instance;
}

KilnEngine::Ref<KilnEngine::SceneObject> ChildOrNew(const KilnEngine::Ref<KilnEngine::SceneObject>& parent,
                                                   const char* name) {
    // An existing child of that name is reused, so a host that already carries its channel objects
    // gets no second pair.
    if (KilnEngine::Ref<KilnEngine::Transform> found = parent->transform()->Find(name)) return found->gameObject();
    KilnEngine::Ref<KilnEngine::SceneObject> child = KilnEngine::SceneObject::Create(name);
    child->transform()->SetParent(parent->transform(), false);
    return child;
}

} // namespace

// Borrows the snapshot buffer for the current nesting depth: the outermost walk uses buffer 0, and
// a walk started from inside a shell call uses buffer 1. Sharing one buffer would let the inner
// walk overwrite the list the outer one is still reading. Growing the container must leave
// references to earlier buffers valid, as outer walks hold theirs.
AudioManager::Walk::Walk(AudioManager& manager)
    : m_Manager(manager),
      m_Shells(manager.m_WalkDepth < manager.m_WalkBuffers.size() ? manager.m_WalkBuffers[manager.m_WalkDepth]
                                                                 : manager.m_WalkBuffers.emplace_back()),
      m_Recycles(manager.m_Recycles) {
    ++manager.m_WalkDepth;
    m_Shells.clear();
}

AudioManager::Walk::~Walk() {
    // Clearing leaves the vector's capacity in place, so later walks at this depth can reuse it.
    m_Shells.clear();
    --m_Manager.m_WalkDepth;
}

bool AudioManager::Walk::Due(const IAudioShell* shell) const {
    // While the recycle count is unchanged, the snapshot still matches and the table search is
    // skipped. After a recycle, a shell is called only if its address is still in a table.
    return m_Manager.m_Recycles == m_Recycles || m_Manager.IsInTable(shell);
}

AudioManager::AudioManager() : m_ClipPool(std::make_shared<AudioClipPool>()) {
    m_SfxShellPool.reserve(kShellRoom);
    m_BgmShellPool.reserve(kShellRoom);
    m_CurPlayingSFXs.reserve(kEventRoom);
    m_CurPlayingBGMs.reserve(kEventRoom);
}

KilnEngine::Ref<AudioManager> AudioManager::GetInstance() { return Instance(); }

void AudioManager::Awake() {
    Instance() = KilnEngine::Ref<AudioManager>(this);
    AudioAssets::Current().Prepare();
    KilnEngine::Ref<KilnEngine::SceneObject> host = gameObject();
    // Objects given through SetChannelObjects before this point are kept.
    if (!m_BgmAudioTrans) m_BgmAudioTrans = ChildOrNew(host, kBgmObjectName);
    if (!m_SfxAudioTrans) m_SfxAudioTrans = ChildOrNew(host, kSfxObjectName);
    // Only a host without a parent is marked to survive scene loads.
    if (!host->transform()->parent()) KilnEngine::Object::DontDestroyOnLoad(host);
}

void AudioManager::OnDestroy() {
    // A newer manager may have taken the place in its own Awake, and destroying the older one must
    // not clear it.
    if (Instance().TryGet() == this) Instance() = nullptr;
}

void AudioManager::ResetForTests() {
    Instance() = nullptr;
    UseHostAudioPlayer = true;
}

void AudioManager::SetChannelObjects(KilnEngine::Ref<KilnEngine::SceneObject> bgm,
                                     KilnEngine::Ref<KilnEngine::SceneObject> sfx) {
    m_BgmAudioTrans = std::move(bgm);
    m_SfxAudioTrans = std::move(sfx);
}

KilnEngine::Ref<KilnEngine::SceneObject> AudioManager::ChannelObject(bool isBgm) const {
    return isBgm ? m_BgmAudioTrans : m_SfxAudioTrans;
}

// --- tables ---

AudioManager::SfxEntry* AudioManager::FindSfx(std::string_view id) {
    // The result points into the vector, so adding or rotating entries makes it stale; look the
    // entry up again after such a step.
    for (SfxEntry& entry : m_CurPlayingSFXs)
        if (entry.id == id) return &entry;
    return nullptr;
}

const AudioManager::SfxEntry* AudioManager::FindSfx(std::string_view id) const {
    // The other overload only searches, so nothing is written through the cast.
    return const_cast<AudioManager*>(this)->FindSfx(id);
}

AudioManager::BgmEntry* AudioManager::FindBgm(std::string_view id) {
    for (BgmEntry& entry : m_CurPlayingBGMs)
        if (entry.id == id) return &entry;
    return nullptr;
}

const AudioManager::BgmEntry* AudioManager::FindBgm(std::string_view id) const {
    return const_cast<AudioManager*>(this)->FindBgm(id);
}

// Effects: events from the last entry to the first, shells newest first;
// then music, last entry first.
void AudioManager::Collect(std::vector<IAudioShell*>& into, Channels channels) const {
    if (channels != Channels::Bgm)
        for (auto event = m_CurPlayingSFXs.rbegin(); event != m_CurPlayingSFXs.rend(); ++event)
            for (auto shell = event->shells.rbegin(); shell != event->shells.rend(); ++shell) into.push_back(shell->get());
    if (channels != Channels::Sfx)
        for (auto entry = m_CurPlayingBGMs.rbegin(); entry != m_CurPlayingBGMs.rend(); ++entry)
            if (entry->shell) into.push_back(entry->shell.get());
}

bool AudioManager::IsInTable(const IAudioShell* shell) const {
    // Compares addresses without touching the shell, so it also works for a pointer whose shell
    // has left the tables.
    for (const SfxEntry& entry : m_CurPlayingSFXs)
        for (const AudioShellPtr& playing : entry.shells)
            if (playing.get() == shell) return true;
    for (const BgmEntry& entry : m_CurPlayingBGMs)
        if (entry.shell.get() == shell) return true;
    return false;
}

template <class Fn>
void AudioManager::ForEach(Channels channels, Fn&& fn) {
    Walk walk(*this);
    Collect(walk.shells(), channels);
    // Shells started by fn are not visited, because the list was taken beforehand.
    for (IAudioShell* shell : walk.shells())
        if (walk.Due(shell)) fn(*shell);
}

void AudioManager::SnapshotOf(std::vector<IAudioShell*>& into, std::string_view eventName) const {
    if (const SfxEntry* entry = FindSfx(eventName))
        for (auto shell = entry->shells.rbegin(); shell != entry->shells.rend(); ++shell) into.push_back(shell->get());
}

std::vector<AudioShellPtr> AudioManager::PlayingSFX(std::string_view eventName) const {
    const SfxEntry* entry = FindSfx(eventName);
    // The caller gets a copy that holds the shells, so later recycles do not change it.
    return entry ? entry->shells : std::vector<AudioShellPtr>{};
}

AudioShellPtr AudioManager::PlayingBGM(std::string_view eventName) const {
    const BgmEntry* entry = FindBgm(eventName);
    return entry ? entry->shell : nullptr;
}

size_t AudioManager::PlayingSFXCount() const {
    size_t count = 0;
    for (const SfxEntry& entry : m_CurPlayingSFXs) count += entry.shells.size();
    return count;
}

size_t AudioManager::PlayingBGMCount() const {
    // An entry stays in the table with a null shell after its music is recycled, so the vector's
    // size would count too many.
    return static_cast<size_t>(std::count_if(m_CurPlayingBGMs.begin(), m_CurPlayingBGMs.end(),
                                             [](const BgmEntry& e) { return e.shell != nullptr; }));
}

// --- frame step ---

void AudioManager::Update() {
    Walk walk(*this);
    Collect(walk.shells(), Channels::Both);
    // Taken after the snapshot, so a later difference means that some shell has left its table
    // since then.
    const uint64_t recycles = m_Recycles;
    for (IAudioShell* shell : walk.shells())
        if (m_Recycles == recycles || IsInTable(shell)) shell->OnUpdate();
}

// --- configuration ---

void AudioManager::LoadAudioConfigs() {
    KilnEngine::Ref<AudioManager> self(this);
    // No failure callback is given, so a failed load changes nothing and logs nothing here; a
    // loader has to test the callback before calling it.
    AudioAssets::Current().LoadAssetAsync(
        kAudioConfigPath, IAudioAssets::CacheLevel::Temp,
        [self](KilnEngine::Ref<KilnEngine::Object> asset) {
            // The load may finish in a later frame, when the manager can already be gone; TryGet
            // is checked for that.
            AudioManager* manager = self.TryGet();
            KilnEngine::Ref<KilnEngine::TextAsset> text = asset.Cast<KilnEngine::TextAsset>();
            if (manager && text) manager->ApplyAudioConfigText(text->text());
        },
        nullptr);
}

void AudioManager::ApplyAudioConfigText(std::string_view text) {
    std::string error;
    std::shared_ptr<AudioConfigTable> table = ParseAudioConfigs(text, error);
    // On an error the previous table stays in use. Blank or null text gives no error and does
    // replace it, after which lookups find nothing.
    if (!error.empty()) {
        KilnEngine::Debug::LogError(std::string("AudioManager LoadAudioConfigs ") + kAudioConfigPath + ": " + error);
        return;
    }
    m_AudioConfigs = std::move(table);
}

std::shared_ptr<const AudioConfigStruct> AudioManager::FindConfig(const std::string& eventName) const {
    if (m_AudioConfigs) {
        const auto found = m_AudioConfigs->find(eventName);
        // The returned pointer shares ownership, so a play can go on using the record even if a
        // reload replaces the table.
        if (found != m_AudioConfigs->end()) return found->second;
    }
    KilnEngine::Debug::LogWarning(System::Format("找不到eventName = {0} 所对应的AudioConfig", eventName));
    return nullptr;
}

// Returns a reference into the record's own list, or to a static empty string when there is no
// clip. The caller must hold the record for as long as it uses the name.
const std::string& AudioManager::ChooseClip(const AudioConfigStruct& config) {
    static const std::string kNone;
    const std::vector<std::string>& clips = config.audio_list;
    if (clips.empty()) return kNone;
    switch (config.play_type) {
    case AudioConfigStruct::InOrder:
    case AudioConfigStruct::Sequence: {
        const bool inOrder = config.play_type == AudioConfigStruct::InOrder;
        auto& table = inOrder ? m_NormalAudioIndexDic : m_ColliderAudioIndexDic;
        // Positions are kept by record id, apart for the two play types, and the table is made on
        // first use.
        if (!table) table.emplace();
        auto found = table->find(config.id);
        size_t index = 0;
        if (found != table->end()) {
            // Checked against the list as it is now (a reload may shorten it).
            const size_t next = found->second + 1;
            // With three clips, InOrder gives 0, 1, 2, 0 and Sequence gives 0, 1, 2, 2. If a
            // reload cut the list to three while the stored index was 4, next is 5, so InOrder
            // starts over at 0 and Sequence stays on 2.
            index = next < clips.size() ? next : (inOrder ? 0 : clips.size() - 1);
            found->second = index;
        } else {
            table->emplace(config.id, 0);
        }
        return clips[index];
    }
    case AudioConfigStruct::WeightedRandom: {
        // Each clip is chosen in proportion to its weight (1 beyond the
        // weights, none below 0): r falls in [0, total) and the clip whose
        // share of the running sum holds r is taken.
        auto weightOf = [&](size_t i) -> int64_t {
            return i < config.weight.size() ? std::max<int64_t>(config.weight[i], 0) : 1;
        };
        int64_t total = 0;
        for (size_t i = 0; i < clips.size(); ++i) total += weightOf(i);
        // With no positive weight there is nothing to draw from, so the first clip is taken.
        if (total <= 0) return clips.front();
        const auto drawn = static_cast<int64_t>(std::floor(static_cast<double>(KilnEngine::Random::value()) * total));
        // Keeps r below total even if the random value is exactly 1: with total 4, drawn would be
        // 4 and r becomes 3.
        const int64_t r = std::min(drawn, total - 1);
        int64_t sum = 0;
        for (size_t i = 0; i < clips.size(); ++i) {
            sum += weightOf(i);
            // With weights 1 and 3, r = 0 takes the first clip and r = 1 to 3 the second. The
            // strict comparison means a clip of weight 0 is never picked, as it does not raise the
            // sum.
            if (sum > r) return clips[i];
        }
        return clips.back();
    }
    // Reached by music of type AllOrFirst and by unknown types; effects of type AllOrFirst are
    // handled in PlaySFXDelay.
    default:
        return clips.front();
    }
}

// --- playing ---

AudioShellPtr AudioManager::TakeShell(bool isBgm) {
    std::vector<AudioShellPtr>& pool = isBgm ? m_BgmShellPool : m_SfxShellPool;
    if (!pool.empty()) {
        // A pooled shell comes back as it was left, so callers run Init on it before Play.
        AudioShellPtr shell = std::move(pool.back());
        pool.pop_back();
        return shell;
    }
    return AudioShellFactory::Create(*this, isBgm);
}

void AudioManager::PlayBGM(const std::string& eventName, int fadeFrame) {
    std::shared_ptr<const AudioConfigStruct> config = FindConfig(eventName);
    if (!config) return;
    const std::string& clipName = ChooseClip(*config);
    if (clipName.empty()) return;
    const BgmEntry* current = FindBgm(config->id);
    const bool alreadyPlaying = current && current->shell;
    {
        // The inner block ends the walk, and so hands back its buffer, before the new shell is
        // started.
        Walk walk(*this);
        Collect(walk.shells(), Channels::Bgm);
        for (IAudioShell* shell : walk.shells()) {
            if (!walk.Due(shell)) continue;
            const bool same = shell->GetAudioConfig() && shell->GetAudioConfig()->id == config->id;
            // True means fading out, as in FadeoutSFX: music of other events fades away, while a
            // shell of the requested event gets false, as a newly started one does below.
            shell->DoFade(fadeFrame, !same);
        }
    }
    if (alreadyPlaying) return;
    AudioShellPtr shell = TakeShell(true);
    shell->Init(m_AudioDataObj.bgmMute, m_AudioDataObj.bgmVolume, m_AudioDataObj.effectOnBgmVolume);
    // Looked up again instead of reusing the earlier pointer, since the shell calls in between may
    // have changed the table.
    BgmEntry* entry = FindBgm(config->id);
    if (!entry) {
        entry = &m_CurPlayingBGMs.emplace_back();
        entry->id = config->id;
    } else if (entry != &m_CurPlayingBGMs.back()) {
        // Back into the table: it goes last, as a new entry would.
        std::rotate(entry, entry + 1, m_CurPlayingBGMs.data() + m_CurPlayingBGMs.size());
        entry = &m_CurPlayingBGMs.back();
    }
    // Entered before Play, because RecyCleAudioShell ignores a shell that is not in the table. The
    // local pointer keeps the shell alive through both calls below.
    entry->shell = shell;
    shell->Play(config, clipName, 0);
    shell->DoFade(fadeFrame, false);
}

void AudioManager::PlaySFXDelay(const std::string& eventName, int delayFrame) {
    std::shared_ptr<const AudioConfigStruct> config = FindConfig(eventName);
    if (!config) return;
    if (config->play_type == AudioConfigStruct::AllOrFirst) {
        // Each clip of the list is started. With multiple_play 1 each gets a shell of its own;
        // otherwise they go to the event's newest shell.
        for (const std::string& clip : config->audio_list) PlayOneSfx(config, clip, delayFrame);
        return;
    }
    const std::string& clipName = ChooseClip(*config);
    if (!clipName.empty()) PlayOneSfx(config, clipName, delayFrame);
}

void AudioManager::PlayOneSfx(const std::shared_ptr<const AudioConfigStruct>& config, const std::string& clipName,
                              int delayFrame) {
    // Entries are keyed by the record's id, whereas StopSFX, FadeoutSFX and IsSFXPlaying search by
    // event name, so the two must be equal for those calls to find the sound.
    SfxEntry* entry = FindSfx(config->id);
    if (!entry) {
        entry = &m_CurPlayingSFXs.emplace_back();
        entry->id = config->id;
        entry->shells.reserve(kShellRoom);
    } else if (entry->shells.empty() && entry != &m_CurPlayingSFXs.back()) {
        // An event that was silent moves to the end as if newly added: rotating A in A, B, C gives
        // B, C, A. The pointer must then be set to the last entry, since the old position now
        // holds B.
        std::rotate(entry, entry + 1, m_CurPlayingSFXs.data() + m_CurPlayingSFXs.size());
        entry = &m_CurPlayingSFXs.back();
    }
    if (entry->shells.empty() || config->multiple_play == 1) {
        AudioShellPtr shell = TakeShell(false);
        // Effects always get the factor 1, as the lowering applies to music only.
        shell->Init(m_AudioDataObj.sfxMute, m_AudioDataObj.sfxVolume, 1.0f);
        entry->shells.push_back(std::move(shell));
    }
    // The newest shell: without multiple play a new play restarts it.
    AudioShellPtr newest = entry->shells.back();
    // The local copy holds the shell even if Play causes it to be recycled out of the entry.
    newest->Play(config, clipName, delayFrame);
}

void AudioManager::FadeoutSFX(const std::string& eventName, int fadeFrame) {
    Walk walk(*this);
    SnapshotOf(walk.shells(), eventName);
    for (IAudioShell* shell : walk.shells())
        if (walk.Due(shell)) shell->DoFade(fadeFrame, true);
}

bool AudioManager::IsSFXPlaying(const std::string& eventName) const {
    const SfxEntry* entry = FindSfx(eventName);
    // An entry outlives its shells, so finding it is not enough. A delayed play already counts, as
    // its shell is entered at once.
    return entry && !entry->shells.empty();
}

void AudioManager::StopSFX(const std::string& eventName) {
    Walk walk(*this);
    SnapshotOf(walk.shells(), eventName);
    for (IAudioShell* shell : walk.shells())
        if (walk.Due(shell)) shell->Stop();
}

void AudioManager::StopSFXAll() {
    ForEach(Channels::Sfx, [](IAudioShell& shell) { shell.Stop(); });
}

void AudioManager::StopBGM() {
    ForEach(Channels::Bgm, [](IAudioShell& shell) { shell.Stop(); });
}

void AudioManager::StopAll() {
    StopBGM();
    StopSFXAll();
}

void AudioManager::TriggerAudioEvent(int triggerType) {
    // Sequence events start again from their first clip; the positions of InOrder events are kept.
    if (triggerType == kTriggerRestartSequences && m_ColliderAudioIndexDic) m_ColliderAudioIndexDic->clear();
}

// --- settings ---

void AudioManager::SetBgmMute(bool mute) {
    // Stored for shells started later, then passed to those playing now; the other three setters
    // work the same way.
    m_AudioDataObj.bgmMute = mute;
    ForEach(Channels::Bgm, [mute](IAudioShell& shell) { shell.SetMute(mute); });
}

void AudioManager::SetBgmVolume(float volume) {
    m_AudioDataObj.bgmVolume = volume;
    ForEach(Channels::Bgm, [volume](IAudioShell& shell) { shell.SetVolume(volume); });
}

void AudioManager::SetSfxMute(bool mute) {
    m_AudioDataObj.sfxMute = mute;
    ForEach(Channels::Sfx, [mute](IAudioShell& shell) { shell.SetMute(mute); });
}

void AudioManager::SetSfxVolume(float volume) {
    m_AudioDataObj.sfxVolume = volume;
    ForEach(Channels::Sfx, [volume](IAudioShell& shell) { shell.SetVolume(volume); });
}

void AudioManager::LoadSavedAudioInfo(bool bgmMute, float bgmVolume, bool sfxMute, float sfxVolume) {
    SetBgmMute(bgmMute);
    SetBgmVolume(bgmVolume);
    SetSfxMute(sfxMute);
    SetSfxVolume(sfxVolume);
}

// --- the shells' calls ---

void AudioManager::RecyCleAudioShell(const AudioShellPtr& shell, const std::string& eventName, bool isBgm) {
    // The argument must not refer to the table's own pointer, because clearing or erasing that
    // entry would change it before it reaches the pool.
    if (!shell) return;
    bool found = false;
    if (isBgm) {
        // The entry may already hold a newer shell for the same event, so a late call from an old
        // one must not clear it.
        if (BgmEntry* entry = FindBgm(eventName); entry && entry->shell == shell) {
            entry->shell = nullptr;
            found = true;
        }
    } else if (SfxEntry* entry = FindSfx(eventName)) {
        const auto at = std::find(entry->shells.begin(), entry->shells.end(), shell);
        if (at != entry->shells.end()) {
            entry->shells.erase(at);
            found = true;
        }
    }
    // Only a shell taken out of the table goes into the pool, so no shell is
    // pooled twice.
    if (!found) return;
    // Tells walks in progress that their snapshots may be out of date.
    ++m_Recycles;
    (isBgm ? m_BgmShellPool : m_SfxShellPool).push_back(shell);
}

void AudioManager::CheckEffectOnBgmVolume() {
    // Starting at 100 means that effects can lower the music but not raise it above its own
    // volume. With playing effects of 60 and 30 the lowest is 30, which gives the factor 0.3; with
    // none playing the factor returns to 1.
    int32_t lowest = kNoLowering;
    for (const SfxEntry& entry : m_CurPlayingSFXs) {
        if (entry.shells.empty()) continue;
        // The first shell speaks for its event. A record without effect_on_bgm_volume reads as 0
        // and brings the factor down to 0.
        if (const auto& config = entry.shells.front()->GetAudioConfig())
            lowest = std::min(lowest, config->effect_on_bgm_volume);
    }
    const float effect = static_cast<float>(lowest) * kPercent;
    m_AudioDataObj.effectOnBgmVolume = effect;
    ForEach(Channels::Bgm, [effect](IAudioShell& shell) { shell.SetEffectOnBgmVolume(effect); });
}

} // namespace Manager
