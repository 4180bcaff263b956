/*
 * Keeps the key settings in one object that starts as the compiled values and is replaced as a
 * whole. The same two predicates check the compiled texts while building and the host's texts in
 * Set, so both sources obey one set of rules. Current reads the object, and Set and Reset assign
 * to it in place. Nothing here locks it, so a host must install its values before other threads
 * read them.
 */
#include "foundation/config/BuildSecrets.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <string_view>

// Development values; release builds override them (see the header).
#ifndef KILN_BUNDLE_KEY_CODE1
#define KILN_BUNDLE_KEY_CODE1 "g0kbyhnjyvoxwc4r3toch95n8ldpgzqyun8t0w"
#endif
#ifndef KILN_BUNDLE_KEY_CODE_BACKUP
#define KILN_BUNDLE_KEY_CODE_BACKUP "xh4zln4do3fhhkgxdfptt71qxmm3n8tf3ao"
#endif
#ifndef KILN_REAL_KEY_DIGITS
// A text and not a number, so leading zeros survive and count towards the length.
#define KILN_REAL_KEY_DIGITS "05177817"
#endif

namespace {

// Plain range tests work in constant expressions and don't depend on the locale; an uppercase
// letter fails.
constexpr bool IsLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// True for an empty text, so each use pairs it with a length check.
template <class Pred>
constexpr bool AllOf(std::string_view text, Pred pred) {
    for (char c : text) {
        if (!pred(c)) return false;
    }
    return true;
}

constexpr std::string_view kCompiledCode1 = KILN_BUNDLE_KEY_CODE1;
constexpr std::string_view kCompiledCodeBackup = KILN_BUNDLE_KEY_CODE_BACKUP;
constexpr std::string_view kCompiledDigits = KILN_REAL_KEY_DIGITS;

// A wrong override fails the build instead of giving a wrong key at run time.
static_assert(kCompiledCode1.size() == BundleKeySettings::kCode1Length && AllOf(kCompiledCode1, IsLowerAlnum),
              "KILN_BUNDLE_KEY_CODE1 must be 38 lowercase letters and digits");
// The two codes differ in length, 38 against 35, so overrides passed the wrong way round stop the
// build too.
static_assert(kCompiledCodeBackup.size() == BundleKeySettings::kCodeBackupLength &&
                  AllOf(kCompiledCodeBackup, IsLowerAlnum),
              "KILN_BUNDLE_KEY_CODE_BACKUP must be 35 lowercase letters and digits");
static_assert(kCompiledDigits.size() == BundleKeySettings::kRealKeyDigitCount && AllOf(kCompiledDigits, IsDigit),
              "KILN_REAL_KEY_DIGITS must be 8 decimal digits");

void Check(bool ok, const char* what) {
    if (!ok) throw System::ArgumentException(std::string("BuildSecrets.Set: ") + what);
}

// The first call copies the compiled values in; later calls return the same object, which lets Set
// and Reset assign through the reference.
BundleKeySettings& Installed() {
    static BundleKeySettings s_Settings = BuildSecrets::Compiled();
    return s_Settings;
}

} // namespace

BundleKeySettings BuildSecrets::Compiled() {
    return BundleKeySettings{std::string(kCompiledCode1), std::string(kCompiledCodeBackup),
                             std::string(kCompiledDigits)};
}

// The reference follows later changes: after Set or Reset it shows the new values, so copy the
// settings to keep a fixed state.
const BundleKeySettings& BuildSecrets::Current() {
    return Installed();
}

void BuildSecrets::Set(BundleKeySettings settings) {
    Check(settings.Code1.size() == BundleKeySettings::kCode1Length && AllOf(settings.Code1, IsLowerAlnum),
          "Code1 must be 38 lowercase letters and digits");
    Check(settings.CodeBackup.size() == BundleKeySettings::kCodeBackupLength &&
              AllOf(settings.CodeBackup, IsLowerAlnum),
          "CodeBackup must be 35 lowercase letters and digits");
    Check(settings.RealKeyDigits.size() == BundleKeySettings::kRealKeyDigitCount &&
              AllOf(settings.RealKeyDigits, IsDigit),
          "RealKeyDigits must be 8 decimal digits");
    // Reached only after all three checks, so a refused call changes no field.
    Installed() = std::move(settings);
}

void BuildSecrets::Reset() {
    Installed() = Compiled();
}
