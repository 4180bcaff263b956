/*
 * Checks the key settings held in static state: Set takes only values of the compiled form, and
 * Reset brings the compiled ones back. Each check compares Current with Compiled or with what was
 * just set. The fixture resets in its destructor, so a replaced value does not reach the next
 * test.
 */
#include "foundation/config/BuildSecrets.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>


namespace {

class BuildSecretsTest : public ::testing::Test {
protected:
    ~BuildSecretsTest() override { BuildSecrets::Reset(); }
};

TEST_F(BuildSecretsTest, CompiledValuesHaveTheirForm) {
    const BundleKeySettings compiled = BuildSecrets::Compiled();
    EXPECT_EQ(compiled.Code1.size(), 38u);
    EXPECT_EQ(compiled.CodeBackup.size(), 35u);
    EXPECT_EQ(compiled.RealKeyDigits.size(), 8u);
    EXPECT_EQ(BuildSecrets::Current().Code1, compiled.Code1);
}

struct BadCase {
    const char* name;
    BundleKeySettings settings;
    const char* field;
};

TEST_F(BuildSecretsTest, SettingsOfTheWrongFormAreRefusedWithoutShowingThem) {
    // With one repeated letter, four in a row inside a message can only come from the value
    // itself.
    const std::string code1(38, 'k');
    const std::string backup(35, 'q');
    // Each row breaks one field and keeps the other two valid, so the message can blame only that
    // one. 37 'k' plus 'K' has the right length of 38 and fails on the case alone.
    const BadCase cases[] = {
        {"short first code", {std::string(37, 'k'), backup, "12345678"}, "Code1"},
        {"upper case", {std::string(37, 'k') + "K", backup, "12345678"}, "Code1"},
        {"long backup", {code1, std::string(36, 'q'), "12345678"}, "CodeBackup"},
        {"symbol in backup", {code1, std::string(34, 'q') + "-", "12345678"}, "CodeBackup"},
        {"letters in the digits", {code1, backup, "1234567x"}, "RealKeyDigits"},
        {"nine digits", {code1, backup, "123456789"}, "RealKeyDigits"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            BuildSecrets::Set(c.settings);
            ADD_FAILURE() << "accepted";
        } catch (const System::ArgumentException& e) {
            EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find("kkkk"), std::string::npos);
            EXPECT_EQ(e.Message().find("qqqq"), std::string::npos);
            EXPECT_EQ(e.Message().find("1234"), std::string::npos);
        }
        // A refused Set must leave the earlier settings in place.
        EXPECT_EQ(BuildSecrets::Current().Code1, BuildSecrets::Compiled().Code1);
    }
    BuildSecrets::Set({code1, backup, "00000000"});
    EXPECT_EQ(BuildSecrets::Current().CodeBackup, backup);
    BuildSecrets::Reset();
    EXPECT_EQ(BuildSecrets::Current().RealKeyDigits, BuildSecrets::Compiled().RealKeyDigits);
}

} // namespace
