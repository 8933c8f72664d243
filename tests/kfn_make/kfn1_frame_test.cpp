// The program frame: missing input, validation statuses and refused values.
#include <gtest/gtest.h>

#include "kfn_make/kfn_test_util.h"

using namespace kfntest;

TEST(KfnFrame, MissingParameterFileGivesExitOneAndNoResult) {
    TempDir dir;
    const RunResult r = RunIn(dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.hasResult);
}

TEST(KfnFrame, ResultFileThatCannotBeCreatedGivesExitOne) {
    TempDir dir;
    WriteFile(dir.path() / "Kfn2630_prm.bin", MakeParamFile(33));
    fs::create_directory(dir.path() / "Kfn2630_outdt.bin");
    const RunResult r = RunIn(dir.path());
    EXPECT_EQ(r.exitCode, 1);
}

TEST(KfnFrame, DefaultKnifeLargerThanCutGives497AsTwoByteFile) {
    const RunResult r = RunKfn(MakeParamFile(0));
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.hasResult);
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{0xF1, 0x01}));
}

TEST(KfnFrame, KnifeEqualToCutPassesAndOneMoreFails) {
    // Shape 0 default cut length 1270.
    EXPECT_EQ(RunKfn(MakeParamFile(0, {}, {{13, 1270}})).status, 0);
    EXPECT_EQ(RunKfn(MakeParamFile(0, {}, {{13, 1271}})).status, 497);
    // Shape 33 skips the knife test.
    EXPECT_EQ(RunKfn(MakeParamFile(33, {}, {{13, 3200}})).status, 0);
}

TEST(KfnFrame, FlowingBarTackOffsetsCheckGives496) {
    const RunResult fail = RunKfn(MakeParamFile(25, {{12, 85}, {13, 85}, {8, 146}}, SmallKnife()));
    EXPECT_EQ(fail.bytes, (std::vector<uint8_t>{0xF0, 0x01}));
    const RunResult pass = RunKfn(MakeParamFile(25, {{12, 85}, {13, 85}, {8, 147}}, SmallKnife()));
    EXPECT_NE(pass.status, 496);
}

// Values that would make a run loop for ever or index past a table are
// refused with status 498 instead of hanging the waiting main program.
TEST(KfnFrame, ValuesThatCannotBeSewnAreRefused) {
    const struct {
        int shape;
        Pairs pattern;
        Pairs memory;
    } cases[] = {
        {0, {{7, 0}}, SmallKnife()},              // side pitch zero
        {0, {{21, -10}}, SmallKnife()},           // bar-tack pitch negative
        {2, {{19, 9}}, SmallKnife()},             // radial needle count beyond the table
        {3, {{19, -1}}, SmallKnife()},
        {0, {{27, 1}, {28, 0}}, SmallKnife()},    // underlay pitch zero
        {0, {{38, 1}, {40, 0}}, SmallKnife()},    // joining underlay pitch zero
        {0, {{36, -5}}, SmallKnife()},            // cross bar running left
        {30, {{65, 0}}, SmallKnife()},            // generic pitches
        {30, {{67, -800}}, SmallKnife()},
        {0, {}, {{13, 200}}},                     // knife too short for the overlap
        {0, {{2, 30000}}, {{13, 210}}},           // more than 100 knife positions
    };
    for (const auto& c : cases) {
        const RunResult r = RunKfn(MakeParamFile(c.shape, c.pattern, c.memory));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.status, 498) << "shape " << c.shape;
        EXPECT_EQ(r.bytes.size(), 2u);
    }
}

TEST(KfnFrame, ShapeWithoutBuilderIsRefused) {
    for (int shape : {34, 49, 50, -1}) {
        const RunResult r = RunKfn(MakeParamFile(shape, {}, SmallKnife()));
        EXPECT_EQ(r.status, 499) << shape;
        EXPECT_EQ(r.bytes.size(), 2u);
    }
}

TEST(KfnFrame, TruncatedFileKeepsDefaultsAndDoesNotCrash) {
    // Announces five pattern records but holds only the shape record.
    std::vector<uint8_t> bytes = MakeParamFile(30, {}, {});
    bytes[4] = 5;
    bytes[6] = 3;
    const RunResult r = RunKfn(bytes);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.hasResult);
    // Shape 30 with its defaults and the default knife: 3200 > 1910.
    EXPECT_EQ(r.status, 497);
    // A file shorter than its header.
    const RunResult tiny = RunKfn({0, 0, 1});
    EXPECT_EQ(tiny.exitCode, 0);
    EXPECT_TRUE(tiny.hasResult);
}

// Records apply in file order (the later of two equal numbers wins);
// numbers found in neither table are ignored.
TEST(KfnFrame, LaterRecordWinsAndUnknownNumbersAreIgnored) {
    EXPECT_EQ(RunKfn(MakeParamFile(0, {{7, 0}, {7, 350}}, SmallKnife())).status, 0);
    EXPECT_EQ(RunKfn(MakeParamFile(0, {{7, 350}, {7, 0}}, SmallKnife())).status, 498);
    EXPECT_EQ(RunKfn(MakeParamFile(0, {{99, 0}, {0, 0}}, {{9, 0}, {13, 500}})).status, 0);
    // Memory switch 13 is the knife size; a later one overrides.
    EXPECT_EQ(RunKfn(MakeParamFile(0, {}, {{13, 500}, {13, 1300}})).status, 497);
    // A later record numbered 1 changes the shape (33 skips the knife test).
    EXPECT_EQ(RunKfn(MakeParamFile(0, {{1, 33}}, {})).status, 0);
}

// A coordinate that does not fit the record's 16 bits is not sewn at a
// wrapped position: the run is refused with status 498.
TEST(KfnFrame, CoordinateBeyondTheRecordIsRefused) {
    // Cloth-cut length 32512 on a square first end: the left overcast ends
    // at length 32816, past the largest 16-bit value.
    const std::vector<uint8_t> squareEnd = {
        0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x17,
        0x00, 0x06, 0x00, 0x02, 0x00, 0x00, 0x7f, 0xff, 0x67, 0x61, 0xb2, 0x34, 0x00,
        0xc8, 0x00, 0x06, 0x00, 0x00, 0x00, 0x34, 0x00, 0x00, 0x00, 0x00};
    const RunResult r = RunKfn(squareEnd);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.status, 498);
    EXPECT_EQ(r.bytes.size(), 2u);

    // Every shape with the longest cut: refused, or sewn without a point
    // that wrapped round to the far side of the hole.
    for (int shape = 0; shape <= 33; ++shape) {
        const RunResult run = RunKfn(MakeParamFile(shape, {{2, 32000}}, {{13, 3200}}));
        EXPECT_EQ(run.exitCode, 0) << "shape " << shape;
        if (run.status != 0) continue;
        for (const Record& p : Points(run)) {
            EXPECT_GT(p.y, -2000) << "shape " << shape;
            if (p.y <= -2000) break;
        }
    }
}
