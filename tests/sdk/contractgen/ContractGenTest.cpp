// kiln-contractgen run in-process on small tables: faults stop the build
// with "<file>:<line>: <reason>" and write nothing; an unchanged table
// rewrites nothing, a changed operation only its own files.

#include "sdk/contractgen/ContractGen.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace ContractGen = Sdk::ContractGen;

// Out and Err are kept apart so a test can require a silent Out while using Err as the text shown
// when a check fails.
struct RunResult {
    int ExitCode = 0;
    std::string Out;
    std::string Err;
};

class ContractGenTest : public ::testing::Test {
protected:
    // Each call writes the table under the same name and points at the same output folder. A
    // second call in one test therefore runs over the files the first one left, which the rewrite
    // test needs in order to tell kept files from new ones.
    RunResult Generate(const std::string& table) {
        m_Scratch.Write("services.table", table);
        std::ostringstream out;
        std::ostringstream err;
        int code = ContractGen::Run({TablePath(), OutputPath()}, out, err);
        return {code, out.str(), err.str()};
    }

    std::string TablePath() const { return m_Scratch.File("services.table"); }
    std::string OutputPath() const { return m_Scratch.File("out"); }

    // A faulty run may leave no output folder at all, and recursive_directory_iterator throws on a
    // missing path, so that case is answered with an empty list first. Folders are skipped, so the
    // size of the result is the number of files written.
    std::vector<std::filesystem::path> OutputFiles() const {
        std::vector<std::filesystem::path> files;
        if (!std::filesystem::exists(OutputPath())) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(OutputPath())) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    // Googletest builds a new fixture for each TEST_F, so this member is built anew per test, but
    // it is shared by all Generate calls inside one test.
    KilnTests::ScratchFolder m_Scratch{"contractgen"};
};

struct FaultCase {
    const char* Label;
    const char* Table;
    int Line;
    const char* Reason; // part of the message
};

const FaultCase FaultCases[] = {
    {"unknown type", "service IFoo\n  Bar(Strin name)\n", 2, "unknown type 'Strin'"},
    {"unknown result type", "service IFoo\n  Bar() -> IAwaitable<Nothing>\n", 2, "unknown type 'Nothing'"},
    {"malformed type", "service IFoo\n  Bar(List<string name)\n", 2, "malformed type"},
    {"duplicate interface", "service IFoo\n  A()\n\nservice IFoo\n  B()\n", 4, "duplicate interface IFoo (first at line 1)"},
    {"duplicate operation", "service IFoo\n  A()\n  A(int x)\n", 3, "duplicate operation A in IFoo (first at line 2)"},
    {"duplicate parameter", "service IFoo\n  A(int x, string x)\n", 2, "duplicate parameter x"},
    {"native name on a listener", "listener IBar\n  onX()  native=onx\n", 2, "take no native name"},
    {"bare on a listener", "listener IBar\n  onX()  bare\n", 2, "take no native name"},
    {"native name on an internal interface", "internal IBar\n  Go()  native=run\n", 2, "never bridged"},
    {"native name equal to the rule", "service IFoo\n  Bar()  native=bar\n", 2, "is the default name"},
    {"native name and bare", "service IFoo\n  Bar()  native=run bare\n", 2, "exclude each other"},
    {"unknown mark", "service IFoo\n  Bar()  natve=x\n", 2, "unknown mark"},
    {"operation outside an interface", "# no header yet\n  Bar()\n", 2, "operation outside an interface"},
    {"unknown interface kind", "servce IFoo\n  Bar()\n", 1, "expected an interface header"},
    {"interface name without I", "service Foo\n  Bar()\n", 1, "starts with I"},
    {"parameter without a name", "service IFoo\n  Bar(string)\n", 2, "expected a parameter"},
    {"keyword as a name", "service IFoo\n  Bar(int class)\n", 2, "C++ keyword"},
    {"awaitable parameter", "service IFoo\n  Bar(IAwaitable<int> later)\n", 2, "only as an operation's result"},
    {"dictionary key not a string", "service IFoo\n  Bar(Dictionary<int,string> map)\n", 2, "keys are strings"},
    {"wrong argument count", "service IFoo\n  Bar(List<string,int> list)\n", 2, "takes 1 type argument"},
    {"void result", "service IFoo\n  Bar() -> void\n", 2, "write no result"},
    {"interface without operations", "service IFoo\n\nservice IBar\n  Go()\n", 1, "has no operations"},
    {"unknown base", "internal IFoo : IMissing\n  Go()\n", 1, "is not defined above"},
    {"unterminated obsolete text", "service IFoo\n  Bar()  obsolete=\"never ends\n", 2, "obsolete="},
};

// All cases run in one fixture and one output folder, so a file written by one case would also
// fail the cases after it; the first failing label is the one to look at. The checks are EXPECTs
// so that one bad case does not hide the rest.
TEST_F(ContractGenTest, FaultyTablesFailWithFileAndLineAndWriteNothing) {
    for (const FaultCase& fault : FaultCases) {
        SCOPED_TRACE(fault.Label);
        RunResult result = Generate(fault.Table);
        EXPECT_EQ(result.ExitCode, Sdk::ContractGen::ExitTableFault);
        std::string location = TablePath() + ":" + std::to_string(fault.Line) + ": ";
        EXPECT_NE(result.Err.find(location), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find(fault.Reason), std::string::npos) << result.Err;
        EXPECT_TRUE(OutputFiles().empty());
    }
}

TEST_F(ContractGenTest, EveryFaultOfATableIsReportedInLineOrder) {
    RunResult result = Generate("service IFoo\n  A(Strin x)\n  B(int class)\n  A()\n");
    EXPECT_EQ(result.ExitCode, Sdk::ContractGen::ExitTableFault);
    // The syntax faults first (types are checked once the table reads well).
    size_t keyword = result.Err.find(TablePath() + ":3: ");
    size_t duplicate = result.Err.find(TablePath() + ":4: ");
    ASSERT_NE(keyword, std::string::npos) << result.Err;
    ASSERT_NE(duplicate, std::string::npos) << result.Err;
    EXPECT_LT(keyword, duplicate);
}

// The table gives three files: IFoo.h, IFooListener.h and the shared ServiceContracts.cpp. The
// first run creates them, the second must leave them alone, and the third changes IFoo only.
TEST_F(ContractGenTest, UnchangedTableRewritesNothingAndAnEditOnlyItsFiles) {
    const std::string table = "service IFoo\n  Bar(string name) -> IAwaitable<UserInfo>\n\n"
                              "listener IFooListener\n  onBar(int code)\n";
    RunResult first = Generate(table);
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_NE(first.Out.find("3 files written"), std::string::npos) << first.Out;
    ASSERT_EQ(OutputFiles().size(), 3u);

    // Older times than any write could give, so a rewrite always shows.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& file : OutputFiles()) std::filesystem::last_write_time(file, old);
    // Reads the times afresh on each call, keyed by bare file name so that the checks below need
    // no paths.
    auto times = [&] {
        std::map<std::string, std::filesystem::file_time_type> stamps;
        for (const auto& file : OutputFiles()) stamps[file.filename().string()] = std::filesystem::last_write_time(file);
        return stamps;
    };

    RunResult again = Generate(table);
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(again.Out, "") << "nothing to report when nothing was written";
    for (const auto& [name, stamp] : times()) EXPECT_EQ(stamp, old) << name << " was rewritten";

    // Only Bar gains a parameter; the listener block is the same text as before. IFoo.h and the
    // shared source must change, while the listener's header keeps the old time.
    RunResult edited = Generate("service IFoo\n  Bar(string name, int retries) -> IAwaitable<UserInfo>\n\n"
                                "listener IFooListener\n  onBar(int code)\n");
    EXPECT_EQ(edited.ExitCode, 0) << edited.Err;
    auto stamps = times();
    EXPECT_NE(stamps["IFoo.h"], old);
    EXPECT_NE(stamps["ServiceContracts.cpp"], old);
    EXPECT_EQ(stamps["IFooListener.h"], old) << "an untouched interface keeps its file";
}

// Both runs append to the same err stream, so each check searches for a text of its own. The first
// call passes one argument instead of two; the second has the right count and gets as far as
// opening the table.
TEST_F(ContractGenTest, WrongArgumentsOrAMissingTableAreUsageFaults) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ContractGen::Run({TablePath()}, out, err), Sdk::ContractGen::ExitUsage);
    EXPECT_NE(err.str().find("usage: kiln-contractgen"), std::string::npos);
    EXPECT_EQ(ContractGen::Run({m_Scratch.File("missing.table"), OutputPath()}, out, err), Sdk::ContractGen::ExitUsage);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos);
}

} // namespace
