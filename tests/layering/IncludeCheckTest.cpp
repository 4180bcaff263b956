// The include check on a scratch copy of the tree: the copy passes as the
// tree does, each planted upward include or circle fails it (as a finding,
// and as the program's exit code), completing includes are no circle, the
// configuration's units stay out of circles, and the table's rules read as
// written.

#include "IncludeCheck.h"

#include "support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The top folders that are no part of the sources.
bool Skipped(const std::string& name) {
    // The first test is for a prefix, so "build", "build-debug" and the like all match, while the
    // other three names must match exactly.
    return name.rfind("build", 0) == 0 || name == ".git" || name == "run" || name == "content";
}

// The fixture is built anew for each test, so a test may plant faults or replace whole files in
// its copy without touching the checkout or the next test.
class IncludeCheckTest : public ::testing::Test {
protected:
    IncludeCheckTest() : scratch("include-check") {
        const fs::path source(KILN_SOURCE_DIR);
        // The walk covers the whole checkout but copies only headers, sources and the layer table,
        // so a folder holding none of these does not appear in the copy.
        for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
            // Only folders at the top are left out: depth 0 is the checkout's own level, so a
            // deeper folder named "run" is still copied. Skipping the entry alone would not keep
            // the walk from going into it, hence disable_recursion_pending.
            if (it.depth() == 0 && it->is_directory() && Skipped(it->path().filename().string())) {
                it.disable_recursion_pending();
                continue;
            }
            const fs::path relative = it->path().lexically_relative(source);
            const std::string extension = it->path().extension().string();
            const bool wanted = extension == ".h" || extension == ".cpp" || relative == "docs/ARCHITECTURE.md";
            if (!it->is_regular_file() || !wanted) continue;
            // copy_file makes no folders, so the parent must be there first. A parent that already
            // exists is no error here.
            fs::create_directories(Root() / relative.parent_path());
            fs::copy_file(it->path(), Root() / relative);
        }
    }

    fs::path Root() const { return scratch.Path(); }

    // Puts the line after the file's first line (its "#pragma once" or its own header).
    void Insert(const std::string& relative, const std::string& line) const {
        std::string text = KilnTests::ScratchFolder::Read((Root() / relative).string());
        ASSERT_FALSE(text.empty()) << relative;
        text.insert(text.find('\n') + 1, line + "\n");
        scratch.Write(relative, text);
    }

    // A table error is reported without stopping, so Check still runs and the test shows both the
    // table's fault and the findings that come of it.
    std::vector<std::string> Findings() const {
        const IncludeCheck::LayerTable table = IncludeCheck::ReadLayerTable(Root());
        EXPECT_EQ(table.error, "");
        std::vector<std::string> texts;
        for (const IncludeCheck::Finding& finding : IncludeCheck::Check(Root(), table))
            texts.push_back(IncludeCheck::Describe(finding));
        return texts;
    }

    KilnTests::ScratchFolder scratch;
};

// This is the ground the other tests stand on: they expect exact lists of findings, which holds
// only while the untouched copy yields none.
TEST_F(IncludeCheckTest, TheTreeAsItStandsPasses) { EXPECT_THAT(Findings(), IsEmpty()); }

// One fault to plant. `name` becomes part of the test's name, so it must be unique and made of
// letters and digits; `finding` is the message without the "file:2: " in front, which the test
// adds.
struct Plant {
    const char* name;
    const char* file;
    const char* line;
    const char* finding;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// four pointers.
void PrintTo(const Plant& plant, std::ostream* out) { *out << plant.name; }

class PlantedFault : public IncludeCheckTest, public ::testing::WithParamInterface<Plant> {};

// ElementsAre asks for exactly one finding, so a fault reported twice fails as well. The first
// case must give "foundation/config/AppConst.cpp:2: foundation may not include startup
// (startup/lua/LuaManager.h)".
TEST_P(PlantedFault, FailsTheCheckNamingFileLineAndRule) {
    const Plant& plant = GetParam();
    Insert(plant.file, plant.line);
    EXPECT_THAT(Findings(), ElementsAre(std::string(plant.file) + ":2: " + plant.finding));
}

// Each row takes another road to a forbidden file. The relative path is resolved against the
// including file's folder: from client/report, "../../app/ClientMain.h" climbs to the root and
// names app/ClientMain.h. A layer's code including its own tests gets a message of its own, as no
// layer boundary is crossed.
INSTANTIATE_TEST_SUITE_P(
    Layers, PlantedFault,
    ::testing::Values(
        Plant{"ConfigurationReachesTheHost", "foundation/config/AppConst.cpp", "#include \"startup/lua/LuaManager.h\"",
              "foundation may not include startup (startup/lua/LuaManager.h)"},
        Plant{"HostReachesTheRegistry", "startup/lua/LuaManager.cpp", "#include \"luabind/LuaBinder.h\"",
              "startup may not include luabind (luabind/LuaBinder.h)"},
        Plant{"HostTestsReachTheRegistry", "tests/startup/lua/LuaManagerTest.cpp", "#include \"luabind/LuaBinder.h\"",
              "tests of startup may not include luabind (luabind/LuaBinder.h)"},
        Plant{"HostTestsReachTheRegistrysTests", "tests/startup/lua/LuaManagerTest.cpp",
              "#include \"luabind/BindingTestSupport.h\"",
              "tests of startup may not include luabind (tests/luabind/BindingTestSupport.h)"},
        Plant{"BaseReachesMoreOfTheEngineThanItsLog", "kiln/base/ThreadPool.cpp", "#include \"kiln/engine/Time.h\"",
              "kiln/base may not include kiln/engine (kiln/engine/Time.h)"},
        Plant{"ARelativePathClimbsIntoALayerAbove", "client/report/ReportManager.cpp",
              "#include \"../../app/ClientMain.h\"", "client may not include app (app/ClientMain.h)"},
        Plant{"AnAngleIncludeOfATreeFile", "luart/LuaState.cpp", "#include <foundation/config/AppConst.h>",
              "luart may not include foundation (foundation/config/AppConst.h)"},
        Plant{"CodeIncludesATestHelper", "client/report/ReportManager.cpp",
              "#include \"tests/support/StepFramesUntil.h\"",
              "client may not include tests/support (tests/support/StepFramesUntil.h)"},
        Plant{"ALayerIncludesItsOwnTests", "client/report/ReportManager.cpp",
              "#include \"tests/client/report/ReportTestSupport.h\"",
              "includes the test file tests/client/report/ReportTestSupport.h"}),
    [](const ::testing::TestParamInfo<Plant>& info) { return std::string(info.param.name); });

TEST_F(IncludeCheckTest, AFacadeReachingThePlatformFailsThoughTheClientMay) {
    scratch.Write("sdk/facades/Probe.h", "#pragma once\n#include \"client/report/ReportManager.h\"\n"
                                         "#include \"platform/android/AndroidJavaClass.h\"\n");
    EXPECT_THAT(Findings(), ElementsAre("sdk/facades/Probe.h:3: sdk/facades may not include platform "
                                        "(platform/android/AndroidJavaClass.h)"));
}

TEST_F(IncludeCheckTest, AnIncludeCircleFailsAndACompletingIncludeIsNone) {
    // Two headers completing each other: B ends with A after its own code.
    scratch.Write("foundation/config/PairA.h", "#pragma once\n#include \"foundation/config/PairB.h\"\nstruct A {};\n");
    // The include stands after the last line of B's own code, so it is a completing one and is not
    // followed; the path from A to B ends there.
    scratch.Write("foundation/config/PairB.h", "#pragma once\nstruct B {};\n\n// A's code uses B.\n"
                                               "#include \"foundation/config/PairA.h\"\n");
    EXPECT_THAT(Findings(), IsEmpty());

    // Moved above B's code, the same include closes a circle.
    scratch.Write("foundation/config/PairB.h", "#pragma once\n#include \"foundation/config/PairA.h\"\nstruct B {};\n");
    // The circle is reported once, at the include in PairA.h that enters it, and not a second time
    // from PairB.h.
    EXPECT_THAT(Findings(), ElementsAre("foundation/config/PairA.h:2: include circle: foundation/config/PairA.h -> "
                                        "foundation/config/PairB.h -> foundation/config/PairA.h"));
}

TEST_F(IncludeCheckTest, IncludesInCommentsDoNotCount) {
    // Taken by itself, the middle line of the block comment is an ordinary include, so the check
    // has to carry the comment's state from line to line to pass this.
    Insert("foundation/config/AppConst.cpp", "// #include \"app/ClientMain.h\"\n/*\n#include \"app/ClientMain.h\"\n*/");
    EXPECT_THAT(Findings(), IsEmpty());
}

TEST_F(IncludeCheckTest, UnitCirclesFindTwoUnitsThatNeedEachOthersHeaders) {
    // Keeps only the units under foundation/config/, so circles elsewhere in the tree do not
    // disturb the test.
    const auto configUnits = [this] {
        std::vector<std::string> found;
        for (const auto& circle : IncludeCheck::UnitCircles(Root(), IncludeCheck::ReadLayerTable(Root()))) {
            for (const std::string& unit : circle) {
                if (unit.rfind("foundation/config/", 0) == 0) found.push_back(unit);
            }
        }
        return found;
    };
    // The configuration and its records are clear of each other.
    EXPECT_THAT(configUnits(), IsEmpty());
    // What AppConst and RemoteConfig were: X's header needs Y's, Y's source needs X's header.
    scratch.Write("foundation/config/UnitX.h", "#pragma once\n#include \"foundation/config/UnitY.h\"\n");
    scratch.Write("foundation/config/UnitY.h", "#pragma once\nstruct Y {};\n");
    // UnitX.h needs UnitY.h and UnitY.cpp needs UnitX.h, which closes the circle of units. Between
    // files there is none: UnitX.h leads to UnitY.h, which includes nothing, and no file includes
    // UnitY.cpp.
    scratch.Write("foundation/config/UnitY.cpp", "#include \"foundation/config/UnitY.h\"\n"
                                                 "#include \"foundation/config/UnitX.h\"\n");
    EXPECT_THAT(configUnits(), ElementsAre("foundation/config/UnitX", "foundation/config/UnitY"));
    EXPECT_THAT(Findings(), IsEmpty()) << "no file reaches itself";
}

// Runs the built program and returns what it wrote to both streams, since 2>&1 joins the error
// stream to the pipe. `code` is the exit code, or -1 when the pipe could not be opened or the
// program did not end by itself.
std::string RunCheck(const fs::path& root, int& code) {
    const std::string command = std::string(KILN_INCLUDE_CHECK_EXE) + " '" + root.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    // fgets takes at most 511 characters and a closing zero at a time; a longer line arrives in
    // pieces that are joined again in `output`.
    std::array<char, 512> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    // pclose waits for the program and gives its wait status, not its exit code, so the code has
    // to be taken out with the macros below.
    const int status = pipe ? ::pclose(pipe) : -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST_F(IncludeCheckTest, TheProgramFailsOnAPlantedIncludeAndPassesWithout) {
    int code = -1;
    // The first run shows the program silent with code 0, so the code 1 below comes from the
    // planted include alone.
    EXPECT_EQ(RunCheck(Root(), code), "");
    EXPECT_EQ(code, 0);
    Insert("startup/lua/LuaManager.cpp", "#include \"luabind/LuaBindServices.h\"");
    const std::string output = RunCheck(Root(), code);
    EXPECT_EQ(code, 1);
    EXPECT_THAT(output, HasSubstr("startup/lua/LuaManager.cpp:2: startup may not include luabind"));
}

TEST_F(IncludeCheckTest, AnUnreadableTableStopsTheProgram) {
    scratch.Write("docs/ARCHITECTURE.md", "# Architecture\n\nNo table.\n");
    int code = -1;
    EXPECT_THAT(RunCheck(Root(), code), HasSubstr("no table with the columns"));
    // Code 2 keeps an unreadable table apart from code 1, which means that findings were made.
    EXPECT_EQ(code, 2);
}

// A table on its own, for the rules' reading.
IncludeCheck::LayerTable Table(const std::string& rows) {
    // The rows get a heading in front and a line of plain text behind, which ends the table. The
    // checkout serves as root because file entries such as `kiln/engine/Debug.h` must exist there.
    return IncludeCheck::ReadLayerTable("| layer | may include | holds |\n|---|---|---|\n" + rows + "\nAfter.\n",
                                        KILN_SOURCE_DIR);
}

// `low` has no row of its own and stands for both layers below it, so mid gets low/a and low/b.
// top gets mid and all that mid may include, less low/a; that low/b may include low/a does not
// bring it back.
TEST(LayerTable, RowsAllowWhatTheyListAndWhatThoseAllowButNothingAfterNot) {
    const IncludeCheck::LayerTable table = Table("| `low/a/` | | |\n"
                                                 "| `low/b/` | `low/a` | |\n"
                                                 "| `mid/` | `low` | |\n"
                                                 "| `top/` | `mid`; not `low/a` | |\n"
                                                 "| `log/` | `kiln/engine/Debug.h` only | |");
    ASSERT_EQ(table.error, "");
    EXPECT_THAT(table.allowed.at("low/a"), IsEmpty());
    EXPECT_EQ(table.allowed.at("mid"), (std::set<std::string>{"low/a", "low/b"}));
    EXPECT_EQ(table.allowed.at("top"), (std::set<std::string>{"low/b", "mid"}));
    EXPECT_EQ(table.allowed.at("log"), (std::set<std::string>{"kiln/engine/Debug.h"}));
}

TEST(LayerTable, FaultyTablesAreRefusedWithTheReason) {
    // Each case pairs the rows with a part of the error. A part is enough for the circle of a and
    // b, where the test leaves open which layer the message names.
    const std::pair<const char*, const char*> cases[] = {
        {"| `a/` | `b` | |", "the row of a names b, which is no layer and no file"},
        {"| `a/` | | |\n| `a/` | | |", "the layer table lists a twice"},
        {"| `a/` | `b` | |\n| `b/` | `a` | |", "the layer table goes round through"},
        {"| a | | |", "names no single layer"},
    };
    for (const auto& [rows, error] : cases) {
        SCOPED_TRACE(rows);
        EXPECT_THAT(Table(rows).error, HasSubstr(error));
    }
    EXPECT_THAT(IncludeCheck::ReadLayerTable("no table", KILN_SOURCE_DIR).error, HasSubstr("no table"));
}

} // namespace
