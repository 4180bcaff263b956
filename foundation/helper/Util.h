#pragma once
// The client's static toolbox (scripts see it as Helper.Util): unix-time
// conversions and clock texts, byte-size texts, MD5 / HMAC-MD5 hex digests,
// JSON try-parse and try-save, folder and path helpers, URL queries, version
// comparison, component get-or-add, packaged-file URLs and the platform
// folder of the remote file layout.
//
// Time is read through System::Clock only. Every instant is counted in whole
// seconds (or milliseconds) since 1970-01-01 00:00:00 UTC; products of
// seconds by 1000 and sums with offsets are done in 64 bits and saturate
// instead of wrapping, and 32-bit results clamp to the int32 range.
//
// The time, digest, text, JSON and file operations are stateless and may be
// called from any thread; the scene-object operations are main-thread only.

#include "foundation/helper/WebGLPlatform.h"
#include "kiln/engine/render/Camera.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Component.h"
#include "kiln/engine/ComponentType.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/RuntimePlatform.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

#include <any>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Helper {

class Util {
public:
    static constexpr int32_t COMPUTER_CARRY_NUMBER = 1024;
    static constexpr const char* FILE_SCHEMA = "file://";
    // The epoch as the old client wrote it; s_UtcStartDateTime is that instant.
    static constexpr const char* UtcStartDateTimeText = "1970-01-01 00:00:00";
    static constexpr int64_t s_UtcStartDateTime = 0;

    static constexpr int64_t MillisPerSecond = 1000;
    static constexpr int64_t SecondsPerMinute = 60;
    static constexpr int64_t SecondsPerHour = 3600;
    static constexpr int64_t SecondsPerDay = 86400;
    static constexpr int64_t BytesPerMegabyte = int64_t{COMPUTER_CARRY_NUMBER} * COMPUTER_CARRY_NUMBER;
    // What the date texts show for an empty pattern (the invariant general form).
    static constexpr const char* DefaultDateTimePattern = "MM/dd/yyyy HH:mm:ss";
    static constexpr const char* SizeFormat = "0.00";
    static constexpr const char* MissingJsonFileError = "Util.TryFromJsonByFile>文件不存在:";

    // ---- Time ----

    // Now plus `seconds`, in seconds since the epoch, truncated.
    static int32_t GetUtcNow(int64_t seconds = 0);
    // Now plus `millis`, in milliseconds since the epoch. The offset is added
    // as whole milliseconds (a float division would lose precision).
    static int64_t GetUtcNowMillis(int64_t millis = 0);
    // `utc` plus the local zone's offset: the local wall-clock reading in seconds.
    static int32_t GetLocalTime(int64_t utc);
    // 00:00:00 UTC of the day `days` days after the instant `utc`.
    static int32_t GetUtc(int32_t utc, int32_t days);
    // The text as an instant (see ParseDateTime); 0 for an empty or unparsable text.
    static int32_t GetUtc(std::string_view timeZoneDate);
    static int64_t GetUtcMS(std::string_view timeZoneDate);
    // The text as a wall-clock time of the zone UTC+timezoneHour. A text that
    // names its own offset is that instant. 0 for an empty or unparsable text.
    static int32_t GetUtcFromSpecificTimezone(std::string_view dateStr, int32_t timezoneHour);
    // Seconds from now to the instant of the text (negative when past), truncated.
    static int32_t GetUtcSecondsSpan(std::string_view timeZoneDate);
    // Whole hours of the local UTC offset, truncated toward zero (+5:45 gives 5).
    static int32_t GetTimeZone();
    // The local date and time now, through a .NET custom date-time pattern
    // (System::FormatException for a malformed pattern).
    static std::string GetDateNow(std::string_view format);
    static std::string GetDateTimeNow(std::string_view format);
    static std::string GetTimeZone(std::string_view format);

    // Accepted texts: "yyyy-M-d" or "yyyy/M/d", optionally followed by ' ' or
    // 'T' and "H:mm", "H:mm:ss" or "H:mm:ss.fffffff", optionally followed by
    // 'Z' or an offset "+hh", "+hh:mm", "+hhmm" (also after a space).
    // Surrounding whitespace is ignored. Without a zone the text is local time.
    // The instant in milliseconds since the epoch, or nullopt.
    static std::optional<int64_t> ParseDateTime(std::string_view text);

    // Clock texts; a negative input counts as 0, hours are not capped.
    static std::string HMTimeFormat(int64_t seconds);
    static std::string LongTimeFormat(int64_t seconds);
    // "mm:ss" below an hour, "hh:mm:ss" from an hour on.
    static std::string ShortTimeFormat(int64_t seconds);

    // ---- Byte sizes (1 KB = 1024 bytes, two decimals) ----

    static std::string B2KB(int64_t B);
    static std::string B2MB(int64_t B);
    static std::string KB2MB(int64_t KB);
    // 1536 -> "1.50KB", 2048 -> "2KB", 1048576 -> "1.00MB".
    static std::string B2KBOrMB(int64_t B);

    // ---- Digests (lowercase hex, two digits per byte) ----

    static std::string GenMD5(std::string_view content);
    static std::string GenHmacMD5(std::string_view key, std::string_view content);
    // System::FileNotFoundException for a missing file, System::IOException
    // for one that cannot be read.
    static std::string GenFileMD5(const std::string& path);
    static std::string GenHashMD5(std::span<const uint8_t> bytes);

    // ---- JSON ----

    enum class Formatting { None = 0, Indented = 1 };

    // A type as the untyped TryFromJson form takes it: a name for messages
    // and a reader that boxes the record.
    struct JsonType {
        std::string Name;
        std::function<std::any(const System::Json::ordered_json&)> Read;

        template <System::Json::Convertible T>
        static JsonType Of(std::string name) {
            return JsonType{std::move(name),
                            [](const System::Json::ordered_json& json) { return std::any(System::Json::FromJson<T>(json)); }};
        }
    };

    // The text read as the type. False, with `obj` empty, for any failure,
    // including an empty text and a JSON null (there is no object to hand out).
    static bool TryFromJson(std::string_view json, const JsonType& type, std::any& obj);
    template <System::Json::Convertible T>
    static bool TryFromJson(std::string_view json, std::optional<T>& obj) {
        obj.reset();
        try {
            const System::Json::ordered_json value = System::Json::ParseValue(json);
            if (value.is_null()) return false;
            obj = System::Json::FromJson<T>(value);
            return true;
        } catch (...) {
            obj.reset();
            return false;
        }
    }
    // A missing file is logged and answers false; a file that exists but
    // cannot be read throws System::IOException.
    template <System::Json::Convertible T>
    static bool TryFromJsonByFile(const std::string& file, std::optional<T>& obj) {
        obj.reset();
        if (!FileExists(file)) {
            KilnEngine::Debug::LogError(std::string(MissingJsonFileError) + file);
            return false;
        }
        return TryFromJson<T>(ReadAllText(file), obj);
    }
    // The object as JSON over the file (UTF-8, through a temp file renamed
    // into place; the folder must exist). False for any failure.
    template <System::Json::Convertible T>
    static bool TrySaveJsonToFile(const std::string& file, const T& obj, Formatting formatting = Formatting::None) {
        try {
            return WriteJsonText(file, System::Json::Serialize(obj, formatting == Formatting::Indented));
        } catch (...) {
            return false;
        }
    }

    // ---- Files, paths and texts ----

    // Existing folder: nothing, or with `forced` deleted with its contents
    // and made again. Missing folder: made with its parents.
    // System::ArgumentException for an empty path, System::IOException when
    // the file system refuses.
    static void CreateDirectory(const std::string& path, bool forced);
    // The non-empty parts joined with "/", every backslash turned into "/".
    static std::string PathCombine(const std::vector<std::string>& paths);
    static std::string GetFileNameWithoutExtension(std::string_view path);
    // The packaged streaming-assets folder as a URL ("file://" + folder,
    // unless a mobile folder is already a file URL).
    static std::string GetStreamingAssetsPath();
    // GetStreamingAssetsPath() + "/" + file. A file name that is absolute or
    // climbs out of the folder is refused with System::ArgumentException.
    static std::string GetStreamingAssetsURL(std::string_view file);
    // Every U+0020 turned into U+00A0.
    static std::string NoBreakingSpace(std::string_view s);
    // .NET Regex.Escape / Regex.Unescape rules. Unescape throws
    // System::ArgumentException for a malformed escape (a dangling '\',
    // short \x / \u digits, a bad \c).
    static std::string RegexEscape(std::string_view content);
    static std::string RegexUnescape(std::string_view content);

    // A URL query value: nullopt is a missing value.
    using UrlParameter = std::pair<std::string, std::optional<std::string>>;
    // linkParameters, then "&key=value" for every pair with a key and a
    // non-empty value, in order, without URL encoding.
    static std::string ToUrlParameters(const std::vector<UrlParameter>& parameters, std::string_view linkParameters);
    // A new version 4 UUID, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" lowercase.
    static std::string GenGuid();

    // ---- Versions: two to four dot-separated integers of 0..2147483647 ----

    static bool IsVersionValid(std::string_view ver);
    // result 1 (ver1 newer), -1 (older) or 0; false with -2 when either is
    // not a version. A missing component is older than any present one.
    static bool TryCompareVersion(std::string_view ver1, std::string_view ver2, int32_t& result);

    // ---- Scene objects (main thread) ----

    // The object's component of the type, added when missing; empty for an
    // empty object or a type that cannot be added.
    static KilnEngine::Ref<KilnEngine::Component> GetOrAddComponent(const KilnEngine::Ref<KilnEngine::SceneObject>& go,
                                                                     const KilnEngine::ComponentType& type);
    static KilnEngine::Ref<KilnEngine::Component> GetOrAddComponent(const KilnEngine::Ref<KilnEngine::Transform>& t,
                                                                     const KilnEngine::ComponentType& type);
    template <class T>
    static KilnEngine::Ref<T> GetOrAddComponent(const KilnEngine::Ref<KilnEngine::SceneObject>& go) {
        if (!go) return {};
        if (KilnEngine::Ref<T> found = go->GetComponent<T>()) return found;
        return go->AddComponent<T>();
    }
    // Names from `t` up to, not including, `parent` (or to the top when
    // `parent` is not above it), each inserted at the front of `paths`.
    static void GetChildPath(const KilnEngine::Ref<KilnEngine::Transform>& t, std::vector<std::string>& paths,
                             const KilnEngine::Ref<KilnEngine::Transform>& parent);
    static std::string GetChildPath(const KilnEngine::Ref<KilnEngine::Transform>& t,
                                    const KilnEngine::Ref<KilnEngine::Transform>& parent);
    // Size of the camera's view at the plane z = 0; 0 and 0 for an empty camera.
    static void GetCameraFrustumSize(const KilnEngine::Ref<KilnEngine::Camera>& camera,
                                     float& frustumWidth, float& frustumHeight);

    // ---- Remote folder ----

    // "<platform folder>/<second part>": the web host's name for WebGL, the
    // packaged channel's bucket otherwise ("Android/default").
    static std::string GetOssBuncketPlatformName(KilnEngine::RuntimePlatform platform, WebGLPlatform webglPlatform);
    // The platform folder alone ("iOS", "OSX", "Windows", "Android", "WebGL", else the platform's name).
    static std::string GetOssPlatformFolder(KilnEngine::RuntimePlatform platform);

private:
    static bool FileExists(const std::string& path);
    // System::IOException when the file cannot be read whole.
    static std::string ReadAllText(const std::string& path);
    static bool WriteJsonText(const std::string& path, const std::string& text);
};

} // namespace Helper
