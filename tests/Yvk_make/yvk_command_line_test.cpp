// The command line: accepted, ignored and refused options, and the order in
// which export, dump and generation run.
#include "yvk_test_support.h"

using namespace yvktest;

namespace {

const Bytes kOldResult = {'o', 'l', 'd'};

struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    int status;           // status word of the result file; -1: no result file
    bool controlFile;     // "Yvk514_ctl.bin" written
    bool csvFile;         // "ctl_dump.csv" written
};

std::string Describe(const std::vector<std::string>& arguments)
{
    std::string text = "Yvk_make";
    for (const std::string& a : arguments)
        text += " '" + a + "'";
    return text;
}

void Check(const Case& c)
{
    TempFolder folder;
    const int exitCode = folder.Run(c.arguments);
    const std::string what = Describe(c.arguments);
    EXPECT_EQ(exitCode, c.exitCode) << what;
    if (c.status < 0)
        EXPECT_FALSE(folder.Has("Yvk514_outdt.bin")) << what;
    else
        EXPECT_EQ(ParseResult(folder.Read("Yvk514_outdt.bin")).status, c.status) << what;
    EXPECT_EQ(folder.Has("Yvk514_ctl.bin"), c.controlFile) << what;
    EXPECT_EQ(folder.Has("ctl_dump.csv"), c.csvFile) << what;
}

} // namespace

TEST(YvkCommandLine, GenerationAndPresetOptions)
{
    // No parameter file in the folder: a generation that reads it gives
    // status 12; a preset run does not read it.
    const std::vector<Case> cases = {
        {{}, 0, 12, false, false},
        {{"-p25"}, 0, 0, false, false},
        {{"-p"}, 0, 0, false, false},             // preset 0
        {{"-p100"}, 0, 12, false, false},         // too long: ignored
        {{"-p14", "-p100"}, 0, 0, false, false},  // the ignored one overrides nothing
        {{"-p2"}, 0, 1, false, false},            // disabled preset
        {{"-p99"}, 0, 1, false, false},           // no such preset
        {{"-p 5"}, 0, 1, false, false},           // white space skipped: preset 5, disabled
        {{"-p-1"}, 0, 12, false, false},          // negative: the parameter file is read
        {{"-pxy"}, 0, 0, false, false},           // no digits: preset 0
        {{"-p3", "-p-1"}, 0, 12, false, false},   // the later one counts
        {{"-k514", "-v0100", "-p14"}, 0, 0, false, false},
        {{"-k", "-v", "-p14"}, 0, 0, false, false},
        {{"-kX", "-k514", "-p14"}, 0, 0, false, false},  // later model argument counts
        {{"-K514", "-V", "-x", "-O", "-e", "-E"}, 0, 12, false, false},  // all ignored
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(YvkCommandLine, ExportAndDumpOptions)
{
    const std::vector<Case> cases = {
        {{"-o"}, 0, -1, true, false},
        {{"-o", "-C"}, 0, -1, true, false},                  // empty dump name
        {{"-o", "-Cfoo.bin"}, 1, -1, true, false},           // export only, exit 1
        {{"-o", "-kX"}, 0, -1, false, false},                // rejected model: nothing
        {{"-o", "-v0101"}, 0, -1, false, false},             // rejected version: nothing
        {{"-Cmissing.bin"}, 1, -1, false, false},            // dump source missing
        {{"-kX", "-Cmissing.bin"}, 1, -1, false, false},     // the dump runs regardless
        {{"-o", "-k514", "-v0100", "-p14"}, 0, -1, true, false},  // export ends the run
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(YvkCommandLine, RejectedModelOrVersionLeavesTheFolderAsItWas)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-k515"}, {"-v0200"}, {"-k514x"}, {"-p14", "-v1"}}) {
        TempFolder folder;
        folder.Write("Yvk514_outdt.bin", kOldResult);
        folder.Write("Yvk514_prm.bin", ParameterFile({{1, 14}}));
        EXPECT_EQ(folder.Run(arguments), 0) << Describe(arguments);
        EXPECT_EQ(folder.Read("Yvk514_outdt.bin"), kOldResult) << Describe(arguments);
        EXPECT_FALSE(folder.Has("Yvk514_ctl.bin")) << Describe(arguments);
    }
}

TEST(YvkCommandLine, DumpRunsWhenARejectedModelSetsTheExportAside)
{
    TempFolder folder;
    ASSERT_EQ(folder.Run({"-o"}), 0);
    ASSERT_TRUE(folder.Has("Yvk514_ctl.bin"));
    EXPECT_EQ(folder.Run({"-o", "-kX", "-CYvk514_ctl.bin"}), 0);
    EXPECT_TRUE(folder.Has("ctl_dump.csv"));
    EXPECT_FALSE(folder.Has("Yvk514_outdt.bin"));
}

TEST(YvkCommandLine, ResultFileThatCannotBeCreatedExitsWithOne)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.File("Yvk514_outdt.bin"));
    EXPECT_EQ(folder.Run({"-p14"}), 1);
    std::filesystem::create_directory(folder.File("Yvk514_ctl.bin"));
    EXPECT_EQ(folder.Run({"-o"}), 1);
}
