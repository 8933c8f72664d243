// Reading "Yvk514_prm.bin" over the preset it names, and the statuses of the
// runs that produce no stitches.
#include "yvk_test_support.h"

#include <filesystem>

using namespace yvktest;

namespace {

Result RunWith(TempFolder& folder, const Bytes& parameterFile)
{
    folder.Write("Yvk514_prm.bin", parameterFile);
    EXPECT_EQ(folder.Run(), 0);
    return ParseResult(folder.Read("Yvk514_outdt.bin"));
}

int SewPoints(const Result& result)
{
    int count = 0;
    for (const Rec& r : result.records)
        count += r.code == 0x803F;
    return count;
}

} // namespace

TEST(YvkParameterFile, MissingFileGivesTheShortFailureResult)
{
    TempFolder folder;
    EXPECT_EQ(folder.Run(), 0);
    EXPECT_EQ(folder.Read("Yvk514_outdt.bin"),
              (Bytes{0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7D, 0x80, 0xFD, 0x80}));
}

TEST(YvkParameterFile, RecordsOverrideThePresetNamedByParameterOne)
{
    TempFolder folder;
    // (5, 12) comes before (1, 3): preset 3 (type 3, joined, with wrap) is
    // applied first, then twelve stitches.
    const Result result = RunWith(folder, ParameterFile({{5, 12}, {1, 3}}));
    ASSERT_EQ(result.status, 0);
    // Pass A: 2 + 12 stitches ending on H0; pass B: one point on H2,
    // 13 stitches, trailing point on H1; wrap: 2 + 20 + 2.
    EXPECT_EQ(SewPoints(result), 14 + 15 + 24);
    EXPECT_EQ(result.records[13], Sew(32, -32, 1, 1800));
    EXPECT_EQ(result.records[14], Sew(-32, 32, 1, 1800));
    EXPECT_EQ(result.records[28], Sew(-32, -32, 1, 1800));
    EXPECT_EQ(result.records[29], Trim());
    EXPECT_EQ(result.records[30], Output());
    EXPECT_EQ(result.records[31], Move(-32, -32, 1));
}

TEST(YvkParameterFile, ManyRecordsAreReadInBlocksAndTheLastOneWins)
{
    TempFolder folder;
    // 1200 sewing records: preset 14, then 1197 times (5, 20), then (5, 4)
    // and (6, 45) in the third block. Machine records: (9, 100) is skipped,
    // (3, 600) caps the first stitch.
    Records sewing = {{1, 14}};
    sewing.insert(sewing.end(), 1197, {5, 20});
    sewing.push_back({5, 4});
    sewing.push_back({6, 45});
    ASSERT_EQ(sewing.size(), 1200u);
    const Result result = RunWith(folder, ParameterFile(sewing, {{9, 100}, {3, 600}}));
    ASSERT_EQ(result.status, 0);
    // Four stitches per pass; H1 at 1.6 - 4.5 = -2.9 mm.
    const Rec h0 = Sew(32, -32, 1, 1800), h3 = Sew(32, 32, 1, 1800);
    const std::vector<Rec> passA = {Sew(32, -32, 1, 600), h0, h3, h0, h3, h0, h0, Trim(),
                                    Move(32, -32, 1)};
    ASSERT_EQ(result.records.size(), passA.size() + 8);
    EXPECT_EQ(std::vector<Rec>(result.records.begin(), result.records.begin() + 9), passA);
    EXPECT_EQ(result.records[9], Sew(-58, -32, 2, 600));
    EXPECT_EQ(result.records[11], Sew(-58, 32, 2, 1800));
}

TEST(YvkParameterFile, RunsWithoutStitchesGiveTheirStatus)
{
    struct Case {
        const char* what;
        Bytes file;
        int status;
    };
    Bytes truncated = ParameterFile({{1, 14}, {5, 8}});
    truncated.resize(truncated.size() - 1);
    const std::vector<Case> cases = {
        {"empty file", {}, 3},
        {"header only half there", {0x01, 0x00, 0x02}, 3},
        {"records announced but cut short", truncated, 3},
        {"no record for parameter 1", ParameterFile({{5, 8}}), 4},
        {"preset that does not exist", ParameterFile({{1, 26}}), 4},
        {"disabled preset", ParameterFile({{1, 2}}), 4},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.Write("Yvk514_prm.bin", c.file);
        EXPECT_EQ(folder.Run(), 0) << c.what;
        EXPECT_EQ(folder.Read("Yvk514_outdt.bin"), EmptyResult(c.status)) << c.what;
    }
}

TEST(YvkParameterFile, ReadErrorIsReportedAsInputOutputError)
{
    // A parameter "file" that opens but cannot be read must not give the
    // success status with an empty stream.
    TempFolder folder;
    std::filesystem::create_directory(folder.File("Yvk514_prm.bin"));
    EXPECT_EQ(folder.Run(), 0);
    EXPECT_EQ(folder.Read("Yvk514_outdt.bin"), EmptyResult(12));
}

TEST(YvkParameterFile, ValuesTheStitchListCannotHoldAreRefused)
{
    struct Case {
        const char* what;
        Records sewing;
    };
    const std::vector<Case> cases = {
        {"connection type above 12", {{1, 14}, {4, 13}}},
        {"negative connection type", {{1, 14}, {4, -1}}},
        {"negative stitch count", {{1, 14}, {5, -3}}},
        {"negative round count", {{1, 24}, {5, -2}}},
        {"stitch count beyond 16 bits", {{1, 15}, {5, 32767}}},
        {"round count beyond 16 bits", {{1, 24}, {5, 20000}}},
        {"wrap pitch 0", {{1, 1}, {20, 0}}},
        {"negative wrap pitch", {{1, 1}, {22, -5}}},
        {"negative wrap height", {{1, 1}, {19, -9}}},
        {"wrap count beyond 16 bits", {{1, 1}, {21, 32000}, {22, 1}}},
        {"wrap on a type without base points", {{1, 1}, {4, 2}}},
        {"coordinate beyond the file's 16 bits", {{1, 14}, {8, 20000}}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.Write("Yvk514_prm.bin", ParameterFile(c.sewing));
        EXPECT_EQ(folder.Run(), 0) << c.what;
        EXPECT_EQ(folder.Read("Yvk514_outdt.bin"), EmptyResult(5)) << c.what;
    }
}

TEST(YvkParameterFile, ValuesOutsideTheDefinitionsAreUsedUnchanged)
{
    // Ranges are the main program's business: 40 stitches (maximum 32) and
    // a hole spacing of 6.0 mm (maximum 5.0) are sewn as given, and the
    // largest coordinate that fits the file is still written.
    TempFolder folder;
    Result result = RunWith(folder, ParameterFile({{1, 19}, {5, 40}, {7, 60}}));
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(SewPoints(result), 43);
    EXPECT_EQ(result.records[2], Sew(0, 88, 1, 1800));  // 6.0 - 1.6 mm

    result = RunWith(folder, ParameterFile({{1, 19}, {8, 16383}, {9, 0}}));
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.records[0], Sew(32766, 0, 1, 1800));
}
