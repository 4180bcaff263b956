#pragma once
// DevicePerformanceJudge: rates the device Good, Normal or Bad. On Android
// from processor frequency and cores, memory and graphics chip, scaled by the
// OS level, with a fast screen rated Good at once; on iOS from the model
// generation. Every threshold and weight is a public setting the Lua game
// may tune, or set at once from a preset. Device facts come from
// KilnEngine::SystemInfo. Main thread (the settings are plain statics).
//
// Scores never turn inf or NaN into integers: a middle threshold of 0 or an
// API-level threshold at or below ANDROID_MIN_APILEVEL still give a defined
// score, through saturating conversions (NaN reads as 0).

#include <cstdint>
#include <map>
#include <string>

class DevicePerformanceJudge {
public:
    enum class PerformanceLevel { Good = 0, Normal = 1, Bad = 2 };

    struct DeviceInfoBuilder {
        std::string gpuName;
        uint8_t cpuCores = 0;
        int cpuFreq = 0;      // MHz
        int memorySize = 0;   // MB
        float screenRefreshRate = 0.0f; // Hz
        int apiLevel = 0;     // Android API level
    };

    // Every setting's default, written once: the settings start from these
    // and ResetForTests goes back to them.
    struct Defaults {
        static constexpr int CPU_HIGH_FREQ_THRESHOLD = 2000;
        static constexpr int CPU_MID_FREQ_THRESHOLD = 1500;
        static constexpr int CPU_CORES_HIGH_THRESHOLD = 6;
        static constexpr int CPU_CORES_MID_THRESHOLD = 4;
        static constexpr int MEMORY_HIGH_THRESHOLD = 4000;
        static constexpr int MEMORY_MID_THRESHOLD = 2000;
        static constexpr int SCREEN_REFRESH_RATE_THRESHOLD = 70;
        static constexpr float CPU_CORES_WEIGHT = 0.1f;
        static constexpr float CPU_FREQ_WEIGHT = 0.3f;
        static constexpr float MEMORY_WEIGHT = 0.3f;
        static constexpr float GPU_WEIGHT = 0.3f;
        static constexpr int IPHONE_HIGH_THRESHOLD = 10;
        static constexpr int IPAD_HIGH_THRESHOLD = 10;
        static constexpr int IPHONE_MID_THRESHOLD = 8;
        static constexpr int IPAD_MID_THRESHOLD = 8;
        static constexpr float _screenRefreshRate = -1.0f;
        static std::map<std::string, int> MALI_GPU_PREFIX_VALUES() { return {{"", 0}, {"t", 10}, {"g", 1000}}; }
        static constexpr int GPU_MALI_HIGH_THRESHOLD = 10880;
        static constexpr int GPU_MALI_MID_THRESHOLD = 10760;
        static constexpr int GPU_POWERVR_HIGH_THRESHOLD = 7000;
        static constexpr int GPU_POWERVR_MID_THRESHOLD = 6000;
        static constexpr int GPU_ADRENO_HIGH_THRESHOLD = 506;
        static constexpr int GPU_ADRENO_MID_THRESHOLD = 430;
        static constexpr int HIGHT_SCORE_THRESHOLD = 80;
        static constexpr int MID_SCORE_THRESHOLD = 60;
        static constexpr int ANDROID_MIN_APILEVEL = 14;
        static constexpr int ANDROID_APILEVEL_THRESHOLD = 24;
    };

    // Settings, in the order the game knows them.
    static inline int CPU_HIGH_FREQ_THRESHOLD = Defaults::CPU_HIGH_FREQ_THRESHOLD;
    static inline int CPU_MID_FREQ_THRESHOLD = Defaults::CPU_MID_FREQ_THRESHOLD;
    static inline int CPU_CORES_HIGH_THRESHOLD = Defaults::CPU_CORES_HIGH_THRESHOLD;
    static inline int CPU_CORES_MID_THRESHOLD = Defaults::CPU_CORES_MID_THRESHOLD;
    static inline int MEMORY_HIGH_THRESHOLD = Defaults::MEMORY_HIGH_THRESHOLD;
    static inline int MEMORY_MID_THRESHOLD = Defaults::MEMORY_MID_THRESHOLD;
    static inline int SCREEN_REFRESH_RATE_THRESHOLD = Defaults::SCREEN_REFRESH_RATE_THRESHOLD;
    static inline float CPU_CORES_WEIGHT = Defaults::CPU_CORES_WEIGHT;
    static inline float CPU_FREQ_WEIGHT = Defaults::CPU_FREQ_WEIGHT;
    static inline float MEMORY_WEIGHT = Defaults::MEMORY_WEIGHT;
    static inline float GPU_WEIGHT = Defaults::GPU_WEIGHT;
    static inline int IPHONE_HIGH_THRESHOLD = Defaults::IPHONE_HIGH_THRESHOLD;
    static inline int IPAD_HIGH_THRESHOLD = Defaults::IPAD_HIGH_THRESHOLD;
    static inline int IPHONE_MID_THRESHOLD = Defaults::IPHONE_MID_THRESHOLD;
    static inline int IPAD_MID_THRESHOLD = Defaults::IPAD_MID_THRESHOLD;
    // Cached refresh rate; -1 until asked.
    static inline float _screenRefreshRate = Defaults::_screenRefreshRate;
    // Number put in front of a Mali model number by its series letters.
    static inline std::map<std::string, int> MALI_GPU_PREFIX_VALUES = Defaults::MALI_GPU_PREFIX_VALUES();
    static inline int GPU_MALI_HIGH_THRESHOLD = Defaults::GPU_MALI_HIGH_THRESHOLD;
    static inline int GPU_MALI_MID_THRESHOLD = Defaults::GPU_MALI_MID_THRESHOLD;
    static inline int GPU_POWERVR_HIGH_THRESHOLD = Defaults::GPU_POWERVR_HIGH_THRESHOLD;
    static inline int GPU_POWERVR_MID_THRESHOLD = Defaults::GPU_POWERVR_MID_THRESHOLD;
    static inline int GPU_ADRENO_HIGH_THRESHOLD = Defaults::GPU_ADRENO_HIGH_THRESHOLD;
    static inline int GPU_ADRENO_MID_THRESHOLD = Defaults::GPU_ADRENO_MID_THRESHOLD;
    static inline int HIGHT_SCORE_THRESHOLD = Defaults::HIGHT_SCORE_THRESHOLD;
    static inline int MID_SCORE_THRESHOLD = Defaults::MID_SCORE_THRESHOLD;
    static inline int ANDROID_MIN_APILEVEL = Defaults::ANDROID_MIN_APILEVEL;
    static inline int ANDROID_APILEVEL_THRESHOLD = Defaults::ANDROID_APILEVEL_THRESHOLD;

    // Rates this Android device from its facts.
    static PerformanceLevel JudgePerformance();
    static PerformanceLevel JudgeAndroid(const DeviceInfoBuilder& builder);
    // Band scores 0..100 with the default middle score.
    static int JudgeAndroidCpuFreqScore(int cpuFreq);
    static int JudgeAndroidCpuCoreScore(uint8_t cpuCores);
    static int JudgeAndroidMemoryScore(int totalMemory);
    // -1 when the chip is not recognised.
    static int JudgeAndroidGPUScore(const std::string& gpuModel);
    static float AndroidAPILevelFactor(int apiLevel);
    static PerformanceLevel JudgeIOS();

    // Asks the display once per process; a failure is logged and reads as 0.
    static float GetAndroidScreenRefreshRate();
    // Throws when the device has no Android build version.
    static int GetAndroidApiLevel();
    static void GetAndroidDeviceInfo(float& screenRefreshRate, int& apiLevel);
    static void GetIOSDeviceInfo(std::string& deviceInfo);
    static int GetDeviceType() { return kDeviceType; }

    static void BuildinForSmallGames();
    static void BuildinForMOBAGames();
    static void BuildinFor3AGames();
    static void BuildinForRPGGames();

    // Every setting back to its default, the refresh rate not asked yet.
    static void ResetForTests();

private:
    static constexpr int kDeviceType = 2;
};
