/*
 * Sorts a device into Good, Normal or Bad. JudgePerformance collects the hardware readings and
 * JudgeAndroid turns them into four part scores, weights them, scales the sum by the API level and
 * compares the total with two thresholds; a fast enough screen skips all of that. JudgeIOS goes by
 * the generation number in the device model instead. Thresholds and weights are shared static
 * settings read during each judgement, so a preset has to be applied beforehand to count. The
 * screen's refresh rate is kept after the first query.
 */
#include "foundation/device/DevicePerformanceJudge.h"

#include "foundation/device/DeviceModelPatterns.h"
#include "foundation/device/SaturatingScore.h"
#include "kiln/base/Format.h"
#include "kiln/base/Number.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SystemInfo.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>

using KilnEngine::Debug;
using KilnEngine::SystemInfo;
using PerformanceLevel = DevicePerformanceJudge::PerformanceLevel;

namespace {

constexpr int kFullScore = 100;
// The setting's default value doubles as the mark that the screen hasn't been queried yet.
constexpr float kNotAskedRefreshRate = DevicePerformanceJudge::Defaults::_screenRefreshRate;
constexpr float kApiLevelFactorFloorDrop = 0.75f; // the factor falls to 1 - 0.75 at the minimum level
constexpr std::string_view kMaliPrefix = "mali-";
constexpr std::string_view kPowerVRPrefix = "powervr";
constexpr std::string_view kAdrenoPrefix = "adreno";
constexpr int kPowerVRSmallest = 1000;
// Adreno numbers count from 100 to 999; anything else is reported as unrecognised.
constexpr int kAdrenoSmallest = 100;
constexpr int kAdrenoBeyond = 1000;
// No int is as large as this, so the upper check never rejects a PowerVR number.
constexpr int64_t kNoModelBound = std::numeric_limits<int64_t>::max();

// Score of x in a band: 100 from `high`, the middle score P from `mid`
// rising to 100, below `mid` a share of P.
int BandScore(int x, int high, int mid) {
    const int middle = DevicePerformanceJudge::MID_SCORE_THRESHOLD;
    if (x >= high) return kFullScore;
    // With mid at 1600 and a middle score of 60, x = 800 gets 800 / 1600 * 60 = 30.
    if (x < mid) {
        return DeviceScoring::SaturatingToInt(static_cast<float>(x) / static_cast<float>(mid) * static_cast<float>(middle));
    }
    // The integer product can pass 64 bits for extreme settings; a double holds it exactly
    // for every realistic one and never overflows.
    const double product = static_cast<double>(static_cast<int64_t>(x) - mid) *
                           static_cast<double>(static_cast<int64_t>(kFullScore) - middle);
    // Here mid <= x < high, so the divisor is above zero. With a band of 1600 to 2000 and a middle
    // score of 60, x = 1800 rises by 200 * 40 / 400 = 20 and scores 80.
    const float rise = static_cast<float>(product) / static_cast<float>(static_cast<int64_t>(high) - mid);
    return DeviceScoring::SaturatingAdd(middle, DeviceScoring::SaturatingToInt(rise));
}

// Steps instead of a slope: nothing is interpolated between model numbers. The lowest step is an
// integer half, so a middle score of 65 gives 32.
int GpuBandScore(int number, int high, int mid) {
    const int middle = DevicePerformanceJudge::MID_SCORE_THRESHOLD;
    if (number >= high) return kFullScore;
    if (number < mid) return middle / 2;
    return middle;
}

// Changes A to Z only, independent of the locale, so names compare the same way on every device.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Blank text gives an empty view; otherwise the result points into the caller's text, which must
// outlive it.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// The model number after the chip family's prefix, when it is in
// [smallest, beyond).
std::optional<int> TrailingModelNumber(std::string_view name, std::string_view prefix, int smallest, int64_t beyond) {
    auto digits = DeviceScoring::MatchTrailingNumber(name, prefix);
    auto number = digits ? System::TryParseInt32(*digits) : std::nullopt;
    // Digits too long for an int give no number and are turned away here together with those out
    // of range.
    if (!number || *number < smallest || *number >= beyond) return std::nullopt;
    return number;
}

// Good from `high`, Bad below `mid`: for scores and for model generations.
PerformanceLevel LevelOf(int value, int high, int mid) {
    if (value >= high) return PerformanceLevel::Good;
    if (value < mid) return PerformanceLevel::Bad;
    return PerformanceLevel::Normal;
}

// The thresholds a preset sets. A preset without PowerVR figures leaves
// those two settings as they stand.
struct ThresholdPreset {
    // Both marks are inclusive: reaching high earns the top result, reaching mid the middle one.
    struct Band {
        int high;
        int mid;
    };
    Band cpuFreq;
    Band cpuCores;
    Band memory;
    // In the joined form JudgeAndroidGPUScore builds, series value before model digits. A G76
    // counts as 100076 and so passes the high mark of 100031.
    Band mali;
    std::optional<Band> powerVR;
    Band adreno;
    // Generations are the first number of the device model, not the name on the box: "iPhone10,3"
    // counts as 10.
    Band iphone;
    Band ipad;
};

// The one preset with PowerVR figures: its 6000 and 5000 stay in force when another preset is
// applied after it.
constexpr ThresholdPreset kSmallGames{.cpuFreq = {2000, 1600}, .cpuCores = {6, 4}, .memory = {4000, 3000},
                                      .mali = {10880, 10760}, .powerVR = {{6000, 5000}},
                                      .adreno = {512, 506}, .iphone = {9, 8}, .ipad = {5, 4}};
constexpr ThresholdPreset kMOBAGames{.cpuFreq = {2200, 1700}, .cpuCores = {8, 4}, .memory = {4000, 3000},
                                     .mali = {100031, 10880}, .powerVR = std::nullopt,
                                     .adreno = {510, 506}, .iphone = {10, 9}, .ipad = {6, 5}};
constexpr ThresholdPreset k3AGames{.cpuFreq = {2500, 2000}, .cpuCores = {8, 4}, .memory = {5000, 4000},
                                   .mali = {100031, 10880}, .powerVR = std::nullopt,
                                   .adreno = {512, 506}, .iphone = {10, 9}, .ipad = {6, 5}};
constexpr ThresholdPreset kRPGGames{.cpuFreq = {2000, 1600}, .cpuCores = {6, 4}, .memory = {4000, 3000},
                                    .mali = {100031, 10880}, .powerVR = std::nullopt,
                                    .adreno = {510, 506}, .iphone = {10, 9}, .ipad = {6, 5}};

void Assign(int& high, int& mid, ThresholdPreset::Band band) {
    high = band.high;
    mid = band.mid;
}

// Overwrites the shared settings for all later judgements, so don't run it while another thread is
// judging. Weights, score thresholds and the refresh-rate and API-level settings are left alone.
void Apply(const ThresholdPreset& preset) {
    using Judge = DevicePerformanceJudge;
    Assign(Judge::CPU_HIGH_FREQ_THRESHOLD, Judge::CPU_MID_FREQ_THRESHOLD, preset.cpuFreq);
    Assign(Judge::CPU_CORES_HIGH_THRESHOLD, Judge::CPU_CORES_MID_THRESHOLD, preset.cpuCores);
    Assign(Judge::MEMORY_HIGH_THRESHOLD, Judge::MEMORY_MID_THRESHOLD, preset.memory);
    Assign(Judge::GPU_MALI_HIGH_THRESHOLD, Judge::GPU_MALI_MID_THRESHOLD, preset.mali);
    if (preset.powerVR) Assign(Judge::GPU_POWERVR_HIGH_THRESHOLD, Judge::GPU_POWERVR_MID_THRESHOLD, *preset.powerVR);
    Assign(Judge::GPU_ADRENO_HIGH_THRESHOLD, Judge::GPU_ADRENO_MID_THRESHOLD, preset.adreno);
    Assign(Judge::IPHONE_HIGH_THRESHOLD, Judge::IPHONE_MID_THRESHOLD, preset.iphone);
    Assign(Judge::IPAD_HIGH_THRESHOLD, Judge::IPAD_MID_THRESHOLD, preset.ipad);
}

} // namespace

// Follows the Android rules whatever the platform; JudgeIOS is a separate entry point that is not
// called from here.
DevicePerformanceJudge::PerformanceLevel DevicePerformanceJudge::JudgePerformance() {
    DeviceInfoBuilder builder;
    builder.gpuName = SystemInfo::graphicsDeviceName();
    // The core score takes a byte, hence the clamping conversion; a plain cast would turn 256
    // processors into 0.
    builder.cpuCores = DeviceScoring::SaturatingToByte(SystemInfo::processorCount());
    builder.cpuFreq = SystemInfo::processorFrequency();
    builder.memorySize = SystemInfo::systemMemorySize();
    builder.screenRefreshRate = GetAndroidScreenRefreshRate();
    builder.apiLevel = GetAndroidApiLevel();
    return JudgeAndroid(builder);
}

DevicePerformanceJudge::PerformanceLevel DevicePerformanceJudge::JudgeAndroid(const DeviceInfoBuilder& builder) {
    // A rate equal to the threshold isn't enough. On this route no score is computed or logged.
    if (builder.screenRefreshRate > static_cast<float>(SCREEN_REFRESH_RATE_THRESHOLD)) return PerformanceLevel::Good;

    const int cpuFreq = JudgeAndroidCpuFreqScore(builder.cpuFreq);
    const int cpuCores = JudgeAndroidCpuCoreScore(builder.cpuCores);
    const int memory = JudgeAndroidMemoryScore(builder.memorySize);
    int gpu = JudgeAndroidGPUScore(builder.gpuName);
    // -1 marks an unrecognised chip. Adding it as a score would drag the total down, so the CPU
    // frequency score stands in and in effect counts with the GPU's weight too.
    if (gpu == -1) gpu = cpuFreq;

    const float weighted = CPU_FREQ_WEIGHT * static_cast<float>(cpuFreq) + CPU_CORES_WEIGHT * static_cast<float>(cpuCores) +
                           MEMORY_WEIGHT * static_cast<float>(memory) + GPU_WEIGHT * static_cast<float>(gpu);
    // The sum becomes an int here and again after the factor. Merging the two steps could shift a
    // total that lies close to a threshold.
    const int unscaled = DeviceScoring::SaturatingToInt(weighted);
    const int total =
        DeviceScoring::SaturatingToInt(static_cast<float>(unscaled) * AndroidAPILevelFactor(builder.apiLevel));

    // gpu is logged after the substitution, so an unrecognised chip shows the CPU frequency score
    // and not -1.
    Debug::Log(System::Format("device performance judge score:total={0}, cpuFreq={1}, cpuCores={2}, gpu={3}, memory={4}",
                              total, cpuFreq, cpuCores, gpu, memory));

    // MID_SCORE_THRESHOLD is also the score BandScore gives at a mid mark, so changing it moves
    // the part scores as well as this limit.
    return LevelOf(total, HIGHT_SCORE_THRESHOLD, MID_SCORE_THRESHOLD);
}

// After BuildinForSmallGames, 2000 and up scores 100, and exactly 1600 scores the middle score.
int DevicePerformanceJudge::JudgeAndroidCpuFreqScore(int cpuFreq) {
    return BandScore(cpuFreq, CPU_HIGH_FREQ_THRESHOLD, CPU_MID_FREQ_THRESHOLD);
}

// With marks of 6 and 4 and a middle score of 60, 5 cores lie halfway and score 80.
int DevicePerformanceJudge::JudgeAndroidCpuCoreScore(uint8_t cpuCores) {
    return BandScore(cpuCores, CPU_CORES_HIGH_THRESHOLD, CPU_CORES_MID_THRESHOLD);
}

// With the marks 5000 and 4000 of the 3A preset, 2000 earns half the middle score.
int DevicePerformanceJudge::JudgeAndroidMemoryScore(int totalMemory) {
    return BandScore(totalMemory, MEMORY_HIGH_THRESHOLD, MEMORY_MID_THRESHOLD);
}

// Gives 100, the middle score, half of it, or -1 when the chip can't be ranked. The -1 is a marker
// and not a score, so a caller has to deal with it before doing sums.
int DevicePerformanceJudge::JudgeAndroidGPUScore(const std::string& gpuModel) {
    const std::string name = AsciiLower(gpuModel);
    // The view and the matched model parts point into name, so name must stay unchanged until the
    // number is built.
    std::string_view view(name);
    if (view.starts_with(kMaliPrefix)) {
        auto model = DeviceScoring::MatchMaliModel(view);
        if (!model) return -1;
        auto prefix = MALI_GPU_PREFIX_VALUES.find(std::string(model->series));
        // A series without a table entry can't be compared with the marks, so it is reported as
        // unrecognised instead of weak.
        if (prefix == MALI_GPU_PREFIX_VALUES.end()) return -1;
        // The series value's decimal text goes in front of the digits: g76 reads as 100076.
        auto number = System::TryParseInt32(std::to_string(prefix->second) + std::string(model->digits));
        // The joined text can outgrow an int: a series value of 1000 followed by eight digits
        // already does.
        if (!number) return -1;
        return GpuBandScore(*number, GPU_MALI_HIGH_THRESHOLD, GPU_MALI_MID_THRESHOLD);
    }
    if (view.starts_with(kPowerVRPrefix)) {
        // "PowerVR Rogue GE8320" yields 8320, while "PowerVR SGX 544" yields 544, which is under
        // 1000 and gives -1.
        auto number = TrailingModelNumber(view, kPowerVRPrefix, kPowerVRSmallest, kNoModelBound);
        if (!number) return -1;
        return GpuBandScore(*number, GPU_POWERVR_HIGH_THRESHOLD, GPU_POWERVR_MID_THRESHOLD);
    }
    if (view.starts_with(kAdrenoPrefix)) {
        // "Adreno (TM) 640" yields 640, above the high mark of every preset; 508 would fall
        // between the MOBA marks 510 and 506 and get the middle score.
        auto number = TrailingModelNumber(view, kAdrenoPrefix, kAdrenoSmallest, kAdrenoBeyond);
        if (!number) return -1;
        return GpuBandScore(*number, GPU_ADRENO_HIGH_THRESHOLD, GPU_ADRENO_MID_THRESHOLD);
    }
    return -1;
}

float DevicePerformanceJudge::AndroidAPILevelFactor(int apiLevel) {
    // Level 0 is exempt from the reduction that other levels under the threshold get.
    if (apiLevel == 0 || apiLevel >= ANDROID_APILEVEL_THRESHOLD) return 1.0f;
    // 64-bit differences: any pair of int settings; the ratio itself may be inf or NaN
    // for a threshold at or below the minimum level, which the score conversion absorbs.
    const float below = static_cast<float>(static_cast<int64_t>(ANDROID_APILEVEL_THRESHOLD) - apiLevel);
    const float span = static_cast<float>(static_cast<int64_t>(ANDROID_APILEVEL_THRESHOLD) - ANDROID_MIN_APILEVEL);
    // With a minimum of 21 and a threshold of 29, level 27 gives 1 - 0.75 * sqrt(2 / 8) = 0.625.
    // The square root makes the first levels under the threshold cost the most. Levels below the
    // minimum aren't clamped and fall under 0.25.
    return 1.0f - kApiLevelFactorFloorDrop * std::sqrt(below / span);
}

DevicePerformanceJudge::PerformanceLevel DevicePerformanceJudge::JudgeIOS() {
    std::string deviceInfo;
    GetIOSDeviceInfo(deviceInfo);
    auto model = DeviceScoring::MatchAppleModel(deviceInfo);
    // Text without a "digits,digits" part can't be ranked and counts as Good.
    if (!model) return PerformanceLevel::Good;
    // The family is everything before the generation on its line, so blanks or capitals would
    // defeat the comparisons below.
    const std::string family = AsciiLower(Trim(model->family));
    // A generation too long for an int is a very new one.
    const int generation = System::TryParseInt32(model->generation).value_or(std::numeric_limits<int>::max());
    // With the small-games marks 9 and 8, "iPhone9,1" is Good, "iPhone8,1" Normal and "iPhone7,2"
    // Bad.
    if (family == "iphone") return LevelOf(generation, IPHONE_HIGH_THRESHOLD, IPHONE_MID_THRESHOLD);
    if (family == "ipad") return LevelOf(generation, IPAD_HIGH_THRESHOLD, IPAD_MID_THRESHOLD);
    return PerformanceLevel::Good;
}

float DevicePerformanceJudge::GetAndroidScreenRefreshRate() {
    if (_screenRefreshRate == kNotAskedRefreshRate) {
        // Stored before the query, so a failure leaves 0 as the answer in place of the not-asked
        // mark.
        _screenRefreshRate = 0.0f;
        try {
            _screenRefreshRate = SystemInfo::displayRefreshRate();
        } catch (const std::exception& error) {
            Debug::LogError(std::string("DevicePerformanceJudge.GetAndroidScreenRefreshRate> Error:") + error.what());
        }
        Debug::Log("screen refresh rate:" + System::ToString(_screenRefreshRate));
    }
    return _screenRefreshRate;
}

// Read afresh on each call, unlike the refresh rate.
int DevicePerformanceJudge::GetAndroidApiLevel() { return SystemInfo::androidApiLevel(); }

void DevicePerformanceJudge::GetAndroidDeviceInfo(float& screenRefreshRate, int& apiLevel) {
    screenRefreshRate = GetAndroidScreenRefreshRate();
    apiLevel = GetAndroidApiLevel();
}

void DevicePerformanceJudge::GetIOSDeviceInfo(std::string& deviceInfo) { deviceInfo = SystemInfo::deviceModel(); }

void DevicePerformanceJudge::BuildinForSmallGames() { Apply(kSmallGames); }

void DevicePerformanceJudge::BuildinForMOBAGames() { Apply(kMOBAGames); }

void DevicePerformanceJudge::BuildinFor3AGames() { Apply(k3AGames); }

void DevicePerformanceJudge::BuildinForRPGGames() { Apply(kRPGGames); }

// A setting added to the class needs a line here too, or a value changed by one test leaks into
// the next.
void DevicePerformanceJudge::ResetForTests() {
    CPU_HIGH_FREQ_THRESHOLD = Defaults::CPU_HIGH_FREQ_THRESHOLD;
    CPU_MID_FREQ_THRESHOLD = Defaults::CPU_MID_FREQ_THRESHOLD;
    CPU_CORES_HIGH_THRESHOLD = Defaults::CPU_CORES_HIGH_THRESHOLD;
    CPU_CORES_MID_THRESHOLD = Defaults::CPU_CORES_MID_THRESHOLD;
    MEMORY_HIGH_THRESHOLD = Defaults::MEMORY_HIGH_THRESHOLD;
    MEMORY_MID_THRESHOLD = Defaults::MEMORY_MID_THRESHOLD;
    SCREEN_REFRESH_RATE_THRESHOLD = Defaults::SCREEN_REFRESH_RATE_THRESHOLD;
    CPU_CORES_WEIGHT = Defaults::CPU_CORES_WEIGHT;
    CPU_FREQ_WEIGHT = Defaults::CPU_FREQ_WEIGHT;
    MEMORY_WEIGHT = Defaults::MEMORY_WEIGHT;
    GPU_WEIGHT = Defaults::GPU_WEIGHT;
    IPHONE_HIGH_THRESHOLD = Defaults::IPHONE_HIGH_THRESHOLD;
    IPAD_HIGH_THRESHOLD = Defaults::IPAD_HIGH_THRESHOLD;
    IPHONE_MID_THRESHOLD = Defaults::IPHONE_MID_THRESHOLD;
    IPAD_MID_THRESHOLD = Defaults::IPAD_MID_THRESHOLD;
    // Back to the not-asked mark, so the next request queries the screen again.
    _screenRefreshRate = Defaults::_screenRefreshRate;
    // Replaces the whole table, so entries a test added disappear along with changed ones.
    MALI_GPU_PREFIX_VALUES = Defaults::MALI_GPU_PREFIX_VALUES();
    GPU_MALI_HIGH_THRESHOLD = Defaults::GPU_MALI_HIGH_THRESHOLD;
    GPU_MALI_MID_THRESHOLD = Defaults::GPU_MALI_MID_THRESHOLD;
    GPU_POWERVR_HIGH_THRESHOLD = Defaults::GPU_POWERVR_HIGH_THRESHOLD;
    GPU_POWERVR_MID_THRESHOLD = Defaults::GPU_POWERVR_MID_THRESHOLD;
    GPU_ADRENO_HIGH_THRESHOLD = Defaults::GPU_ADRENO_HIGH_THRESHOLD;
    GPU_ADRENO_MID_THRESHOLD = Defaults::GPU_ADRENO_MID_THRESHOLD;
    HIGHT_SCORE_THRESHOLD = Defaults::HIGHT_SCORE_THRESHOLD;
    MID_SCORE_THRESHOLD = Defaults::MID_SCORE_THRESHOLD;
    ANDROID_MIN_APILEVEL = Defaults::ANDROID_MIN_APILEVEL;
    ANDROID_APILEVEL_THRESHOLD = Defaults::ANDROID_APILEVEL_THRESHOLD;
}
