#pragma once
// AudioConfigStruct: one event of the audio configuration ("Audio/dbc_audio.json",
// an object from event name to record; JSON names equal the field names).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Manager {

struct AudioConfigStruct {
    // How a play picks its clip (`play_type`).
    enum PlayType : int32_t { AllOrFirst = 0, InOrder = 1, WeightedRandom = 2, Sequence = 3 };

    std::string id;
    int32_t volume_scale = 0;         // percent of the channel volume
    int32_t effect_on_bgm_volume = 0; // percent the music is lowered to while this plays
    int32_t loop = 0;
    int32_t multiple_play = 0;
    int32_t play_type = 0;
    std::vector<int32_t> weight;
    std::vector<std::string> audio_list;
};

using AudioConfigTable = std::map<std::string, std::shared_ptr<const AudioConfigStruct>, std::less<>>;

// The configuration text as a table. A text that is JSON null (or empty)
// gives no table (null); malformed text or a member of the wrong type is an
// error (null, with `error` set). A missing or null `audio_list` or `weight`
// is empty; other missing numbers are 0 and a missing `id` is empty.
std::shared_ptr<AudioConfigTable> ParseAudioConfigs(std::string_view text, std::string& error);

} // namespace Manager
