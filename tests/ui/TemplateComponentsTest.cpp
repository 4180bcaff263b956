// The boot scene's one registration step: each family of components is
// placeable by templates and the settings assets they read can be loaded.

#include "ui/TemplateComponents.h"

#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/ComponentSerialization.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TemplateComponentsTest : public ::testing::Test {
protected:
    ~TemplateComponentsTest() override {
        KilnEngine::ComponentSerialization::ResetForTests();
        KilnEngine::AssetTypeRegistry::ResetForTests();
    }
};

TEST_F(TemplateComponentsTest, EveryFamilyAndTheSettingsAssetsAreRegistered) {
    UC::RegisterTemplateComponents();
    for (const std::string name : {"GameKits.UICanvas", "UC.EasyMask.EasyMask", "UC.ScrollTabRedPointNotify"}) {
        EXPECT_TRUE(KilnEngine::ComponentSerialization::Find(name)) << name;
    }
    for (const std::string name : {"UC.Com.ColorSettings", "UC.Button_.CommonButtonSetting"}) {
        EXPECT_TRUE(KilnEngine::AssetTypeRegistry::HasDecoder(name)) << name;
    }
    // Twice (a second boot scene in one process) replaces, never throws.
    EXPECT_NO_THROW(UC::RegisterTemplateComponents());
}

} // namespace
