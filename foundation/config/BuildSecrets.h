#pragma once
// The secrets of the build: the bundle key material (the two codes whose
// first eight characters each make the bundle decryption key, AppConst::
// AbSxsd) and the eight-digit constant of AppConst::GetRealKey.
//
// Where they live: the defaults are compile definitions of BuildSecrets.cpp,
// KILN_BUNDLE_KEY_CODE1 (38 lowercase letters and digits),
// KILN_BUNDLE_KEY_CODE_BACKUP (35) and KILN_REAL_KEY_DIGITS (8 digits), each a
// quoted string; a release build passes its own with -D (they must match the
// key the content bundles were encrypted with and whatever encoded the keys
// the Lua game decodes). A host can also install values from its own
// settings at start-up with Set. Nothing here is exported to Lua, and no log
// line or error message ever contains a value.

#include <string>

struct BundleKeySettings {
    static constexpr size_t kCode1Length = 38;
    static constexpr size_t kCodeBackupLength = 35;
    static constexpr size_t kRealKeyDigitCount = 8;

    std::string Code1;
    std::string CodeBackup;
    std::string RealKeyDigits;
};

class BuildSecrets {
public:
    static const BundleKeySettings& Current();
    // Refuses (System::ArgumentException naming the field and its expected
    // form, never the value) settings of the wrong form; the current ones stay.
    static void Set(BundleKeySettings settings);
    // Back to the compiled values.
    static void Reset();
    // The compiled values.
    static BundleKeySettings Compiled();
};
