/*
 * Pins how a device is rated Good, Normal or Bad. For Android, processor frequency, core count,
 * memory and graphics chip each get a score; the weighted total is cut to a whole number, scaled
 * by API level and compared with limits, while a fast screen skips the scoring. For iOS the model
 * string decides. Limits, weights, the Mali table and the stored refresh rate are static members
 * of the judge, so tests change them directly and the fixture resets them around each test. Device
 * facts go in through SystemInfo, and the logged score line shows the intermediate scores.
 */
#include "foundation/device/DevicePerformanceJudge.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SystemInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using KilnEngine::LogCapture;
using KilnEngine::LogType;
using KilnEngine::SystemInfo;
using Judge = DevicePerformanceJudge;
using Level = DevicePerformanceJudge::PerformanceLevel;

namespace {

// Resets on both sides of a test: settings and device facts are static, so a changed limit would
// otherwise leak into whichever test runs next.
class DevicePerformanceJudgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Judge::ResetForTests();
        SystemInfo::ResetForTests();
    }
    void TearDown() override {
        Judge::ResetForTests();
        SystemInfo::ResetForTests();
    }

    // The score line JudgeAndroid logged ("" when it logged none).
    static std::string ScoreLine(const LogCapture& log) {
        // The first match wins, so a capture should span a single rating.
        for (const auto& entry : log.Entries()) {
            if (entry.condition.starts_with("device performance judge score:")) return entry.condition;
        }
        return {};
    }
};

// Lets a failed comparison print the level as a word. A value outside the enum gives "?".
const char* Name(Level level) {
    switch (level) {
    case Level::Good: return "Good";
    case Level::Normal: return "Normal";
    case Level::Bad: return "Bad";
    }
    return "?";
}

// ---- band scores ----

TEST_F(DevicePerformanceJudgeTest, BandScoresWithDefaults) {
    struct Row {
        int (*score)(int);
        int value;
        int expected;
    };
    // Lambdas without captures convert to the plain function pointer in Row. The cores one narrows
    // to a byte, so its rows must stay within 0 to 255.
    const auto freq = [](int x) { return Judge::JudgeAndroidCpuFreqScore(x); };
    const auto memory = [](int x) { return Judge::JudgeAndroidMemoryScore(x); };
    const auto cores = [](int x) { return Judge::JudgeAndroidCpuCoreScore(static_cast<uint8_t>(x)); };
    // Below the middle limit a score is value / middle * 60, between the limits it climbs from 60
    // to 100, and above that it stays at 100. Fractions are cut off: 1800 gives 60 + 300 * 40 /
    // 500 = 84, 1499 gives 59.96 and so 59, and 3999 of memory gives 99.98 and so 99.
    const Row rows[] = {
        {freq, 1800, 84},  {freq, 2000, 100},  {freq, 9999, 100}, {freq, 1500, 60},  {freq, 1499, 59},
        {freq, 1200, 48},  {freq, 0, 0},       {memory, 3000, 80}, {memory, 4000, 100}, {memory, 3999, 99},
        {memory, 2000, 60}, {memory, 1000, 30}, {cores, 5, 80},    {cores, 4, 60},    {cores, 6, 100},
        {cores, 2, 30},    {cores, 255, 100},  {cores, 0, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(row.score(row.value), row.expected) << "value " << row.value;
}

// ---- graphics chips ----

TEST_F(DevicePerformanceJudgeTest, GraphicsChipTable) {
    // A result of -1 means that the chip was not recognised. Adreno needs a three-digit number, so
    // 99 and 1000 fail. For Mali the series value is written in front of the digits: T880 becomes
    // 10880 and meets the high limit, T860 becomes 10860 and meets only the middle limit of 10760,
    // and T720 becomes 10720 and scores 30. Text after a Mali number, as in "G76 MC4", spoils the
    // match, but a final newline does not.
    const std::pair<const char*, int> rows[] = {
        {"Adreno (TM) 640", 100},     {"Adreno (TM) 506", 100},     {"Adreno (TM) 430", 60},
        {"Adreno (TM) 420", 30},      {"Adreno (TM) 1000", -1},     {"Adreno (TM) 99", -1},
        {"Adreno", -1},               {"adreno 640\n", 100},        {"PowerVR Rogue GE8320", 100},
        {"PowerVR Rogue G6200", 60},  {"PowerVR Rogue GE5300", 30}, {"PowerVR SGX 544MP", -1},
        {"PowerVR SGX 544", -1},      {"Mali-G52", 100},            {"Mali-T880", 100},
        {"Mali-T860", 60},            {"Mali-T720", 30},            {"Mali-400", 30},
        {"mali-g52\n", 100},          {"Mali-G76 MC4", -1},         {"Mali-X12", -1},
        {"Mali-G99999999999", -1},    {"Mali-", -1},                {"NVIDIA Tegra X1", -1},
        {"", -1},                     {"Kiln Software Renderer", -1},
    };
    for (const auto& [name, expected] : rows) EXPECT_EQ(Judge::JudgeAndroidGPUScore(name), expected) << name;

    // The series table is a setting: a new series letter reads through it.
    Judge::MALI_GPU_PREFIX_VALUES["x"] = 2000;
    EXPECT_EQ(Judge::JudgeAndroidGPUScore("Mali-X12"), 100); // 200012
}

TEST_F(DevicePerformanceJudgeTest, LongGraphicsNamesAnswerQuickly) {
    // Nothing here measures time; a matcher that retries from every position would show up as a
    // very long run. The Adreno line also fixes that other text may stand between the word and its
    // number.
    std::string digits(200000, '7');
    EXPECT_EQ(Judge::JudgeAndroidGPUScore("PowerVR " + digits), -1); // too long for an int
    EXPECT_EQ(Judge::JudgeAndroidGPUScore(std::string(200000, 'x').insert(0, "adreno") + "640"), 100);
    EXPECT_EQ(Judge::JudgeAndroidGPUScore("mali-" + std::string(200000, 'g')), -1);
}

// ---- iOS models ----

TEST_F(DevicePerformanceJudgeTest, AppleModelTable) {
    // The number before the comma is compared with the limits for its family, 10 and 8 for both by
    // default: iPhone10,3 is Good, iPhone8,1 is Normal and iPhone7,2 is Bad. A model of another
    // family, or one without a number, is Good, so an unknown device is not rated down. Spaces
    // around the family name do no harm.
    const std::pair<const char*, Level> rows[] = {
        {"iPhone12,1", Level::Good},  {"iPhone10,3", Level::Good},   {"iPhone9,3", Level::Normal},
        {"iPhone8,1", Level::Normal}, {"iPhone7,2", Level::Bad},     {"iPad8,1", Level::Normal},
        {"iPad13,4", Level::Good},    {"iPad7,5", Level::Bad},       {"iPod9,1", Level::Good},
        {"iPhone", Level::Good},      {"iPhone12", Level::Good},     {" iPhone 7,2", Level::Bad},
        {"KilnDevice", Level::Good},  {"iPhone99999999999,1", Level::Good},
    };
    for (const auto& [model, expected] : rows) {
        KilnEngine::DeviceSettings device;
        device.deviceModel = model;
        SystemInfo::Configure(device);
        EXPECT_STREQ(Name(Judge::JudgeIOS()), Name(expected)) << model;
    }
    // The device of the last table row is still configured, and its model string must come back
    // unaltered.
    std::string info;
    Judge::GetIOSDeviceInfo(info);
    EXPECT_EQ(info, "iPhone99999999999,1");

    Judge::BuildinForSmallGames(); // iPhone 9 / 8, iPad 5 / 4
    SystemInfo::Configure([] {
        KilnEngine::DeviceSettings device;
        // Generation 4 would be Bad under the default limits, but it meets the preset's middle
        // iPad limit of 4 and misses the high one of 5, so it proves that the preset is in use.
        device.deviceModel = "iPad4,1";
        return device;
    }());
    EXPECT_EQ(Judge::JudgeIOS(), Level::Normal);
}

// ---- the Android rating ----

TEST_F(DevicePerformanceJudgeTest, ApiLevelFactor) {
    // Level 0 and levels from 24 up are left unscaled. The others fit 1 - 0.75 * sqrt((24 - level)
    // / (24 - 14)): level 19 gives 1 - 0.75 * 0.7071 = 0.4697, and level 14 gives 0.25.
    const std::pair<int, float> rows[] = {{0, 1.0f}, {24, 1.0f}, {33, 1.0f}, {14, 0.25f}, {19, 0.4697f}, {23, 0.7628f}};
    for (const auto& [level, factor] : rows) EXPECT_NEAR(Judge::AndroidAPILevelFactor(level), factor, 1e-4f) << level;
    // The minimum level is no floor: level 10 gives about 0.11, lower than the factor at 14.
    EXPECT_LT(Judge::AndroidAPILevelFactor(10), 0.25f);
}

struct RatingCase {
    const char* name;
    Judge::DeviceInfoBuilder device;
    const char* scoreLine; // null: rated without scoring
    Level expected;
    // GoogleTest prints a parameter through this operator, so a failing row shows its name.
    friend std::ostream& operator<<(std::ostream& out, const RatingCase& c) { return out << c.name; }
};

// Joins the resetting fixture with the parameter interface, so each row starts from the default
// settings.
class RatingTable : public DevicePerformanceJudgeTest, public ::testing::WithParamInterface<RatingCase> {};

// Totals from 80 up are Good and from 60 up Normal. The unknown chip's 80.4 is cut to 80 before
// scaling: at level 23, 80 * 0.7628 = 61.02 gives 61, and at level 19, 80 * 0.4697 = 37.6 gives
// 37. A refresh rate above 70 is Good at once, however poor the other facts are, while exactly 70
// still goes through scoring.
TEST_P(RatingTable, TotalAndLevel) {
    const RatingCase& c = GetParam();
    // The capture must exist before the rating runs, because the score line is logged during it.
    LogCapture log;
    EXPECT_STREQ(Name(Judge::JudgeAndroid(c.device)), Name(c.expected));
    // A null scoreLine becomes an empty string, which ScoreLine returns only when nothing was
    // scored; that is how a row proves that scoring was skipped.
    EXPECT_EQ(ScoreLine(log), c.scoreLine ? std::string(c.scoreLine) : std::string());
}

// Builds a device directly, without SystemInfo. The default refresh rate of 60 is under the limit
// of 70, so scoring takes place. Cores are narrowed to a byte and must stay within 0 to 255.
Judge::DeviceInfoBuilder MakeDevice(std::string gpu, int cores, int freq, int memory, int apiLevel, float refresh = 60.0f) {
    Judge::DeviceInfoBuilder b;
    b.gpuName = std::move(gpu);
    b.cpuCores = static_cast<uint8_t>(cores);
    b.cpuFreq = freq;
    b.memorySize = memory;
    b.screenRefreshRate = refresh;
    b.apiLevel = apiLevel;
    return b;
}

// An unknown chip takes the frequency score: 0.3*84 + 0.1*60 + 0.3*80 + 0.3*84 = 80.4 before the level factor.
INSTANTIATE_TEST_SUITE_P(
    DevicePerformanceJudge, RatingTable,
    ::testing::Values(
        RatingCase{"flagship", MakeDevice("Adreno (TM) 640", 8, 2400, 6000, 30),
                   "device performance judge score:total=100, cpuFreq=100, cpuCores=100, gpu=100, memory=100",
                   Level::Good},
        RatingCase{"api_0_unscaled", MakeDevice("Unknown GPU", 4, 1800, 3000, 0),
                   "device performance judge score:total=80, cpuFreq=84, cpuCores=60, gpu=84, memory=80", Level::Good},
        RatingCase{"api_23_scaled", MakeDevice("Unknown GPU", 4, 1800, 3000, 23),
                   "device performance judge score:total=61, cpuFreq=84, cpuCores=60, gpu=84, memory=80",
                   Level::Normal},
        RatingCase{"api_19_scaled", MakeDevice("Unknown GPU", 4, 1800, 3000, 19),
                   "device performance judge score:total=37, cpuFreq=84, cpuCores=60, gpu=84, memory=80", Level::Bad},
        RatingCase{"adreno_1000_stands_in", MakeDevice("Adreno (TM) 1000", 6, 1500, 4000, 24),
                   "device performance judge score:total=76, cpuFreq=60, cpuCores=100, gpu=60, memory=100",
                   Level::Normal},
        RatingCase{"fast_screen_bad_facts", MakeDevice("", 1, 500, 512, 14, 90.0f), nullptr, Level::Good},
        RatingCase{"70hz_is_not_above", MakeDevice("", 1, 500, 512, 0, 70.0f),
                   "device performance judge score:total=18, cpuFreq=20, cpuCores=15, gpu=20, memory=15", Level::Bad}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- settings that would make inf or NaN ----

TEST_F(DevicePerformanceJudgeTest, ZeroMiddleThresholdGivesADefinedScore) {
    Judge::CPU_MID_FREQ_THRESHOLD = 0;
    EXPECT_EQ(Judge::JudgeAndroidCpuFreqScore(-5), std::numeric_limits<int>::min()); // -5 / 0 * 60 = -inf
    // Zero meets a middle limit of 0, so it falls in the band above and nothing is divided by
    // zero: 60 + 0 * 40 / 2000.
    EXPECT_EQ(Judge::JudgeAndroidCpuFreqScore(0), 60);
    Judge::MID_SCORE_THRESHOLD = 0;
    EXPECT_EQ(Judge::JudgeAndroidCpuFreqScore(-5), 0); // -inf * 0 = NaN
    // The rating below relies on the default again: 4 cores must score 60 and 3000 of memory 80.
    Judge::MID_SCORE_THRESHOLD = 60;

    // The weighted sum of two saturated scores is a large negative total, rated Bad.
    LogCapture log;
    EXPECT_EQ(Judge::JudgeAndroid(MakeDevice("", 4, -5, 3000, 0)), Level::Bad);
    // Each saturated score times 0.3 is -644245120 as a float. Floats of that size are 64 apart,
    // so the 6 from the cores and the 24 from memory vanish in rounding, and the two large parts
    // add up to -1288490240.
    EXPECT_EQ(ScoreLine(log), "device performance judge score:total=-1288490240, cpuFreq=-2147483648, cpuCores=60, "
                              "gpu=-2147483648, memory=80");
}

TEST_F(DevicePerformanceJudgeTest, ApiThresholdAtOrBelowTheMinimumGivesADefinedScore) {
    // Level 10 lies below every limit set here and is not 0, so the factor is really computed
    // instead of being taken as 1.
    const auto good = MakeDevice("Adreno (TM) 640", 8, 2400, 6000, 10);
    const auto zero = MakeDevice("", 0, 0, 0, 10);
    struct Row {
        int threshold;
        int minimum;
        const Judge::DeviceInfoBuilder* device;
        int total;
    };
    // With both limits at 14 the ratio is (14 - 10) / 0, which is infinite and makes the factor
    // -inf. With 12 and 14 it is (12 - 10) / (12 - 14) = -1, which has no real root. An infinite
    // product must saturate and NaN must become 0, since converting either to int is undefined in
    // C++.
    const Row rows[] = {
        {14, 14, &good, std::numeric_limits<int>::min()}, // 100 * -inf
        {14, 14, &zero, 0},                                 // 0 * -inf = NaN
        {12, 14, &good, 0},                                 // sqrt of a negative ratio = NaN
    };
    for (const Row& row : rows) {
        Judge::ANDROID_APILEVEL_THRESHOLD = row.threshold;
        Judge::ANDROID_MIN_APILEVEL = row.minimum;
        LogCapture log;
        EXPECT_EQ(Judge::JudgeAndroid(*row.device), Level::Bad);
        // The comma closes the number, so an expected total of 0 cannot match a longer one that
        // merely starts with 0.
        EXPECT_TRUE(ScoreLine(log).starts_with("device performance judge score:total=" + std::to_string(row.total) + ","))
            << ScoreLine(log);
    }
}

TEST_F(DevicePerformanceJudgeTest, WideThresholdsDoNotOverflow) {
    // The value used below lies 3e9 above the start of a band that is 4e9 wide; neither distance
    // fits in an int.
    Judge::CPU_MID_FREQ_THRESHOLD = -2000000000;
    Judge::CPU_HIGH_FREQ_THRESHOLD = 2000000000;
    EXPECT_EQ(Judge::JudgeAndroidCpuFreqScore(1000000000), 90); // 60 + 3e9 * 40 / 4e9
    // The widest band times the widest middle score is beyond 64 bits.
    Judge::CPU_MID_FREQ_THRESHOLD = std::numeric_limits<int>::min();
    Judge::CPU_HIGH_FREQ_THRESHOLD = std::numeric_limits<int>::max();
    Judge::MID_SCORE_THRESHOLD = std::numeric_limits<int>::min();
    // -2^31 plus a rise of about 2^31, which saturates to INT_MAX.
    EXPECT_EQ(Judge::JudgeAndroidCpuFreqScore(std::numeric_limits<int>::max() - 1), -1);
}

// ---- device facts ----

TEST_F(DevicePerformanceJudgeTest, JudgePerformanceReadsTheDevice) {
    KilnEngine::DeviceSettings device;
    device.graphicsDeviceName = "Mali-G52";
    device.processorCount = 300; // more than a byte holds: saturates, never wraps to 44
    device.processorFrequency = 1800;
    device.systemMemorySize = 3000;
    device.displayRefreshRate = 60.0f;
    device.androidApiLevel = 23;
    SystemInfo::Configure(device);
    LogCapture log;
    EXPECT_EQ(Judge::JudgePerformance(), Level::Normal);
    // 0.3*84 + 0.1*100 + 0.3*80 + 0.3*100 = 89.2 -> 89 * 0.7628 = 67.9
    EXPECT_EQ(ScoreLine(log), "device performance judge score:total=67, cpuFreq=84, cpuCores=100, gpu=100, memory=80");

    float refresh = 0;
    int api = 0;
    Judge::GetAndroidDeviceInfo(refresh, api);
    EXPECT_EQ(refresh, 60.0f);
    EXPECT_EQ(api, 23);
    EXPECT_EQ(Judge::GetDeviceType(), 2);

    // An absent API level makes its query fail, and unlike a failed refresh rate query this
    // failure reaches the caller.
    SystemInfo::SetAndroidApiLevel(std::nullopt);
    EXPECT_THROW(Judge::JudgePerformance(), System::InvalidOperationException);
}

TEST_F(DevicePerformanceJudgeTest, RefreshRateIsAskedOnce) {
    SystemInfo::SetDisplayRefreshRate(90.0f);
    {
        // Limits the capture to the first call, the one that really asks the device and logs the
        // rate.
        LogCapture log;
        EXPECT_EQ(Judge::GetAndroidScreenRefreshRate(), 90.0f);
        EXPECT_TRUE(log.Contains("screen refresh rate:90"));
    }
    // The device now reports another rate, but the stored 90 is returned.
    SystemInfo::SetDisplayRefreshRate(60.0f);
    EXPECT_EQ(Judge::GetAndroidScreenRefreshRate(), 90.0f);
    EXPECT_EQ(Judge::_screenRefreshRate, 90.0f);
}

TEST_F(DevicePerformanceJudgeTest, AFailedRefreshRateQueryIsLoggedAndStaysZero) {
    SystemInfo::SetDisplayRefreshRate(std::nullopt);
    {
        LogCapture log;
        EXPECT_EQ(Judge::GetAndroidScreenRefreshRate(), 0.0f);
        EXPECT_EQ(log.Count(LogType::Error, "DevicePerformanceJudge.GetAndroidScreenRefreshRate> Error:SystemInfo."), 1u);
        EXPECT_TRUE(log.Contains("screen refresh rate:0"));
    }
    // The 0 from the failure is stored like a real answer, so the rate of 120 is not picked up.
    // The second call logs nothing either, so a broken query is reported once and not on every
    // call.
    SystemInfo::SetDisplayRefreshRate(120.0f);
    LogCapture log;
    EXPECT_EQ(Judge::GetAndroidScreenRefreshRate(), 0.0f);
    EXPECT_EQ(log.Entries().size(), 0u);
}

// ---- settings and presets ----

struct Setting {
    const char* name;
    int* value;
};

// Both tests below walk this list, so a preset's effect on an int setting is noticed only if the
// setting is listed. A new int setting needs an entry here and in the expected defaults.
std::vector<Setting> IntSettings() {
    return {{"CPU_HIGH_FREQ_THRESHOLD", &Judge::CPU_HIGH_FREQ_THRESHOLD},
            {"CPU_MID_FREQ_THRESHOLD", &Judge::CPU_MID_FREQ_THRESHOLD},
            {"CPU_CORES_HIGH_THRESHOLD", &Judge::CPU_CORES_HIGH_THRESHOLD},
            {"CPU_CORES_MID_THRESHOLD", &Judge::CPU_CORES_MID_THRESHOLD},
            {"MEMORY_HIGH_THRESHOLD", &Judge::MEMORY_HIGH_THRESHOLD},
            {"MEMORY_MID_THRESHOLD", &Judge::MEMORY_MID_THRESHOLD},
            {"SCREEN_REFRESH_RATE_THRESHOLD", &Judge::SCREEN_REFRESH_RATE_THRESHOLD},
            {"IPHONE_HIGH_THRESHOLD", &Judge::IPHONE_HIGH_THRESHOLD},
            {"IPAD_HIGH_THRESHOLD", &Judge::IPAD_HIGH_THRESHOLD},
            {"IPHONE_MID_THRESHOLD", &Judge::IPHONE_MID_THRESHOLD},
            {"IPAD_MID_THRESHOLD", &Judge::IPAD_MID_THRESHOLD},
            {"GPU_MALI_HIGH_THRESHOLD", &Judge::GPU_MALI_HIGH_THRESHOLD},
            {"GPU_MALI_MID_THRESHOLD", &Judge::GPU_MALI_MID_THRESHOLD},
            {"GPU_POWERVR_HIGH_THRESHOLD", &Judge::GPU_POWERVR_HIGH_THRESHOLD},
            {"GPU_POWERVR_MID_THRESHOLD", &Judge::GPU_POWERVR_MID_THRESHOLD},
            {"GPU_ADRENO_HIGH_THRESHOLD", &Judge::GPU_ADRENO_HIGH_THRESHOLD},
            {"GPU_ADRENO_MID_THRESHOLD", &Judge::GPU_ADRENO_MID_THRESHOLD},
            {"HIGHT_SCORE_THRESHOLD", &Judge::HIGHT_SCORE_THRESHOLD},
            {"MID_SCORE_THRESHOLD", &Judge::MID_SCORE_THRESHOLD},
            {"ANDROID_MIN_APILEVEL", &Judge::ANDROID_MIN_APILEVEL},
            {"ANDROID_APILEVEL_THRESHOLD", &Judge::ANDROID_APILEVEL_THRESHOLD}};
}

TEST_F(DevicePerformanceJudgeTest, Defaults) {
    const std::map<std::string, int> expected = {
        {"CPU_HIGH_FREQ_THRESHOLD", 2000}, {"CPU_MID_FREQ_THRESHOLD", 1500}, {"CPU_CORES_HIGH_THRESHOLD", 6},
        {"CPU_CORES_MID_THRESHOLD", 4},    {"MEMORY_HIGH_THRESHOLD", 4000},  {"MEMORY_MID_THRESHOLD", 2000},
        {"SCREEN_REFRESH_RATE_THRESHOLD", 70}, {"IPHONE_HIGH_THRESHOLD", 10}, {"IPAD_HIGH_THRESHOLD", 10},
        {"IPHONE_MID_THRESHOLD", 8},       {"IPAD_MID_THRESHOLD", 8},        {"GPU_MALI_HIGH_THRESHOLD", 10880},
        {"GPU_MALI_MID_THRESHOLD", 10760}, {"GPU_POWERVR_HIGH_THRESHOLD", 7000}, {"GPU_POWERVR_MID_THRESHOLD", 6000},
        {"GPU_ADRENO_HIGH_THRESHOLD", 506}, {"GPU_ADRENO_MID_THRESHOLD", 430}, {"HIGHT_SCORE_THRESHOLD", 80},
        {"MID_SCORE_THRESHOLD", 60},       {"ANDROID_MIN_APILEVEL", 14},     {"ANDROID_APILEVEL_THRESHOLD", 24},
    };
    // at() throws for a name without an expected value, so the list and the map have to grow
    // together.
    for (const Setting& s : IntSettings()) EXPECT_EQ(*s.value, expected.at(s.name)) << s.name;
    // The four weights add up to 1, which keeps the total on the same 0 to 100 scale as the single
    // scores.
    EXPECT_EQ(Judge::CPU_CORES_WEIGHT, 0.1f);
    EXPECT_EQ(Judge::CPU_FREQ_WEIGHT, 0.3f);
    EXPECT_EQ(Judge::MEMORY_WEIGHT, 0.3f);
    EXPECT_EQ(Judge::GPU_WEIGHT, 0.3f);
    EXPECT_EQ(Judge::_screenRefreshRate, -1.0f);
    EXPECT_EQ(Judge::MALI_GPU_PREFIX_VALUES, (std::map<std::string, int>{{"", 0}, {"t", 10}, {"g", 1000}}));
}

TEST_F(DevicePerformanceJudgeTest, PresetsSetOnlyTheirSettings) {
    using Preset = void (*)();
    // cpu high/mid, cores high/mid, memory high/mid, Mali high/mid, PowerVR high/mid (0: unchanged),
    // Adreno high/mid, iPhone high, iPad high, iPhone mid, iPad mid
    struct Row {
        const char* name;
        Preset apply;
        int values[18];
    };
    // By the Mali rule a limit of 100031 is the value of a G31. The last three presets thus ask
    // for at least that for the high score and lower a T880, at 10880, to the middle one.
    const Row rows[] = {
        {"SmallGames", Judge::BuildinForSmallGames,
         {2000, 1600, 6, 4, 4000, 3000, 10880, 10760, 6000, 5000, 512, 506, 9, 5, 8, 4}},
        {"MOBAGames", Judge::BuildinForMOBAGames, {2200, 1700, 8, 4, 4000, 3000, 100031, 10880, 0, 0, 510, 506, 10, 6, 9, 5}},
        {"3AGames", Judge::BuildinFor3AGames, {2500, 2000, 8, 4, 5000, 4000, 100031, 10880, 0, 0, 512, 506, 10, 6, 9, 5}},
        {"RPGGames", Judge::BuildinForRPGGames, {2000, 1600, 6, 4, 4000, 3000, 100031, 10880, 0, 0, 510, 506, 10, 6, 9, 5}},
    };
    // Position i names the setting that values[i] belongs to, so the two lists must be kept in the
    // same order.
    const char* order[] = {"CPU_HIGH_FREQ_THRESHOLD",   "CPU_MID_FREQ_THRESHOLD",    "CPU_CORES_HIGH_THRESHOLD",
                           "CPU_CORES_MID_THRESHOLD",   "MEMORY_HIGH_THRESHOLD",     "MEMORY_MID_THRESHOLD",
                           "GPU_MALI_HIGH_THRESHOLD",   "GPU_MALI_MID_THRESHOLD",    "GPU_POWERVR_HIGH_THRESHOLD",
                           "GPU_POWERVR_MID_THRESHOLD", "GPU_ADRENO_HIGH_THRESHOLD", "GPU_ADRENO_MID_THRESHOLD",
                           "IPHONE_HIGH_THRESHOLD",     "IPAD_HIGH_THRESHOLD",       "IPHONE_MID_THRESHOLD",
                           "IPAD_MID_THRESHOLD"};
    // No preset assigns this value, so finding it afterwards means that the setting was left
    // alone.
    constexpr int kUntouched = -7;
    // Every int setting is overwritten again for each row, so one preset's values cannot hide what
    // the next one fails to set.
    for (const Row& row : rows) {
        std::map<std::string, int> expected;
        for (const Setting& s : IntSettings()) {
            *s.value = kUntouched;
            expected[s.name] = kUntouched;
        }
        // Differs from the default of 0.3, so a preset that wrote the default back would be caught
        // too.
        Judge::CPU_FREQ_WEIGHT = 0.5f;
        for (size_t i = 0; i < std::size(order); ++i) {
            if (row.values[i] != 0) expected[order[i]] = row.values[i];
        }
        row.apply();
        // Settings missing from order, such as SCREEN_REFRESH_RATE_THRESHOLD, must still hold the
        // marker here.
        for (const Setting& s : IntSettings()) EXPECT_EQ(*s.value, expected.at(s.name)) << row.name << " " << s.name;
        EXPECT_EQ(Judge::CPU_FREQ_WEIGHT, 0.5f) << row.name;
    }
}

} // namespace
