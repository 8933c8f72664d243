// The exported control file and the CSV dump of control and template files.
#include "yvk_test_support.h"

#include <sstream>

using namespace yvktest;

namespace {

// The six numbers that describe one parameter, in file order. The defaulted comparison lets a
// whole definition be checked with one EXPECT_EQ.
struct Definition {
    int min, max, bairitu, keta, unit, mode;
    bool operator==(const Definition&) const = default;
};

// Entry i belongs to parameter i + 1. Bairitu is the divisor between the stored integer and the
// real value: parameter 6 is {20, 50, 10, 1, 1, 0}, so its range is 2.0 to 5.0 and a stored 32
// means 3.2.
const Definition kSewing[28] = {
    {0, 25, 1, 0, 1, 0},    {0, 1, 1, 0, 1, 0},     {0, 1, 1, 0, 1, 0},
    {0, 12, 1, 0, 1, 0},    {2, 32, 1, 0, 1, 0},    {20, 50, 10, 1, 1, 0},
    {20, 50, 10, 1, 1, 0},  {-10, 30, 10, 1, 1, 0}, {-10, 30, 10, 1, 1, 0},
    {-10, 10, 10, 1, 1, 0}, {0, 30, 10, 1, 1, 0},   {5, 50, 10, 1, 1, 0},
    {-20, 20, 10, 1, 1, 0}, {0, 50, 10, 1, 1, 0},   {0, 50, 10, 1, 1, 0},
    {0, 1, 1, 0, 1, 1},     {0, 20, 10, 1, 1, 0},   {0, 20, 10, 1, 1, 0},
    {0, 30, 10, 1, 1, 0},   {2, 20, 10, 1, 1, 0},   {0, 50, 10, 1, 1, 0},
    {2, 20, 10, 1, 1, 0},   {0, 30, 10, 1, 1, 0},   {2, 20, 10, 1, 1, 0},
    {0, 200, 1, 1, 1, 0},   {0, 200, 1, 1, 1, 0},   {200, 1800, 1, 1, 100, 0},
    {200, 2500, 1, 1, 100, 0},
};

const Definition kMachine[7] = {
    {50, 300, 1, 0, 1, 0},   {50, 300, 1, 0, 1, 0},   {0, 2500, 1, 0, 100, 0},
    {0, 2500, 1, 0, 100, 0}, {0, 2500, 1, 0, 100, 0}, {0, 2500, 1, 0, 100, 0},
    {0, 2500, 1, 0, 100, 0},
};

// Reads the control layout back: counts, numbers, definitions, rows, values.
struct Table {
    // S counts sewing parameters, M machine parameters and P presets. Each entry of rows has S
    // values, while the machine values exist once for all presets.
    int S = 0, M = 0, P = 0;
    std::vector<int> sewingNumbers, machineNumbers;
    std::vector<Definition> sewing, machine;
    std::vector<std::vector<int>> rows;
    std::vector<int> machineValues;
};

Table ReadBack(const Bytes& bytes)
{
    Table t;
    std::size_t at = 0;
    // Takes the next 16-bit number and moves on two bytes. All reads share this position, so their
    // order below is the file layout itself.
    auto next = [&] {
        const int v = Get16(bytes, at);
        at += 2;
        return v;
    };
    auto definition = [&] {
        // One statement per member, because each next() call advances the position; swapping two
        // would swap the fields.
        Definition d{};
        d.min = next(); d.max = next(); d.bairitu = next();
        d.keta = next(); d.unit = next(); d.mode = next();
        return d;
    };
    // The counts must come first, since they bound every loop that follows.
    t.S = next(); t.M = next(); t.P = next();
    for (int i = 0; i < t.S; ++i) t.sewingNumbers.push_back(next());
    for (int i = 0; i < t.M; ++i) t.machineNumbers.push_back(next());
    for (int i = 0; i < t.S; ++i) t.sewing.push_back(definition());
    for (int i = 0; i < t.M; ++i) t.machine.push_back(definition());
    for (int p = 0; p < t.P; ++p) {
        t.rows.emplace_back();
        for (int i = 0; i < t.S; ++i) t.rows.back().push_back(next());
    }
    for (int i = 0; i < t.M; ++i) t.machineValues.push_back(next());
    // Nothing may be left over: the counts in the header have to account for the file to the last
    // byte.
    EXPECT_EQ(at, bytes.size());
    return t;
}

std::vector<std::string> Lines(const std::string& text)
{
    // Splits at CR LF only, so a lone LF stays inside its line and makes the comparison with the
    // expected text fail.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // Marks a last line without CR LF, which would otherwise look the same as a properly
            // ended one.
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

Bytes Exported(TempFolder& folder)
{
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // The exported file stays in the folder, and the dump test reads it from there.
    EXPECT_EQ(folder.Run({"-o"}), 0);
    return folder.Read("Yvk514_ctl.bin");
}

} // namespace

TEST(YvkControlTable, ExportHasTheLayoutSizeAndValuesOfTheBuiltInTable)
{
    TempFolder folder;
    const Bytes bytes = Exported(folder);
    // 3 counts, 28 + 7 numbers, 35 definitions of 6, 26 rows of 28 and 7 machine values make 983
    // numbers of two bytes, or 1966 bytes.
    ASSERT_EQ(bytes.size(), 1966u);
    const Table t = ReadBack(bytes);
    EXPECT_EQ(t.S, 28);
    EXPECT_EQ(t.M, 7);
    EXPECT_EQ(t.P, 26);
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(t.sewingNumbers[i], i + 1);
        EXPECT_EQ(t.sewing[i], kSewing[i]) << "sewing parameter " << i + 1;
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.machineNumbers[i], i + 1);
        EXPECT_EQ(t.machine[i], kMachine[i]) << "machine parameter " << i + 1;
    }
    // Each built-in machine value equals the maximum of its definition in kMachine.
    EXPECT_EQ(t.machineValues, (std::vector<int>{300, 300, 2500, 2500, 2500, 2500, 2500}));

    // Preset rows worked out from the preset rule.
    const std::vector<int> tail = {10, 0, 9, 3, 10, 5, 9, 3, 100, 100, 1800, 2500};
    // Completes a row: the head gives parameters 1 to 16, and the shared tail adds 17 to 28. Index
    // i of a row is parameter i + 1.
    auto row = [&](std::vector<int> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    EXPECT_EQ(t.rows[0], row({0, 1, 0, 0, 10, 0, 0, 0, 0, 0, 10, 29, 0, 0, 0, 1}));
    EXPECT_EQ(t.rows[1], row({1, 1, 0, 1, 10, 32, 32, 16, 16, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(t.rows[2], row({2, 0, 0, 2, 10, 32, 32, 16, 16, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.rows[6], row({6, 1, 0, 6, 10, 0, 32, 0, 16, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(t.rows[13], row({13, 0, 1, 0, 10, 0, 0, 0, 0, 0, 10, 29, 0, 0, 0, 0}));
    EXPECT_EQ(t.rows[23], row({23, 1, 1, 10, 10, 32, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.rows[24], row({24, 1, 1, 11, 10, 32, 0, 0, 17, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.rows[25], row({25, 1, 1, 12, 10, 32, 0, 16, 10, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<int> enabled = {1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0,
                                      0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int p = 0; p < 26; ++p) {
        // Parameter 2 is the enabled flag; presets 2, 5 and 7 to 13 are disabled.
        EXPECT_EQ(t.rows[p][1], enabled[p]) << "preset " << p;
        // Parameter 4 is the connection type, which runs from 0 to 12 twice: preset 12 has type
        // 12, preset 13 starts again at 0 and preset 25 ends at 12.
        EXPECT_EQ(t.rows[p][3], p <= 12 ? p : p - 13) << "preset " << p;
    }
}

TEST(YvkControlTable, DumpOfTheExportedFile)
{
    TempFolder folder;
    Exported(folder);
    ASSERT_EQ(folder.Run({"-CYvk514_ctl.bin"}), 0);
    const std::vector<std::string> lines = Lines(folder.ReadText("ctl_dump.csv"));
    // Two heading lines, 26 * 28 = 728 sewing lines, two more headings and 7 machine lines give
    // 739.
    ASSERT_EQ(lines.size(), 739u);
    const std::string header = "Kind,Patan,PrmNo,Idata,Fdata,MinData,MaxData,Bairitu,Keta,Unit,Mode";
    EXPECT_EQ(lines[0], "Sewing Parameter");
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[2], "1,0,1,0,0.000000,0,25,1,0,1,0");
    EXPECT_EQ(lines[2 + 28 + 5], "1,1,6,32,3.200000,20,50,10,1,1,0");
    EXPECT_EQ(lines[2 + 28 * 24 + 8], "1,24,9,17,1.700000,-10,30,10,1,1,0");
    EXPECT_EQ(lines[729], "1,25,28,2500,2500.000000,200,2500,1,1,100,0");
    EXPECT_EQ(lines[730], "Machine Parameter");
    EXPECT_EQ(lines[731], header);
    EXPECT_EQ(lines[732], "2,0,1,300,300.000000,50,300,1,0,1,0");
    EXPECT_EQ(lines[738], "2,0,7,2500,2500.000000,0,2500,1,0,100,0");
}

namespace {

// A small control layout: S = 2 (numbers 5 and 8), M = 1, P rows.
Bytes SmallTable(const std::vector<std::vector<int>>& rows, int machineBairitu)
{
    Bytes out;
    // The counts, then the parameter numbers. 5 and 8 differ from their positions 1 and 2, so a
    // dump that printed positions would be noticed.
    for (int v : {2, 1, static_cast<int>(rows.size()), 5, 8, 1})
        Put16(out, v);
    // Two sewing definitions and one machine definition; each row passed in must therefore hold
    // exactly two values.
    for (int v : {2, 32, 1, 0, 1, 0, -10, 30, 10, 1, 1, 0, 50, 300, machineBairitu, 0, 1, 0})
        Put16(out, v);
    for (const std::vector<int>& row : rows)
        for (int v : row)
            Put16(out, v);
    Put16(out, 250);
    return out;
}

} // namespace

TEST(YvkControlTable, DumpOfATableWithoutRows)
{
    // Bairitu 0 shows the value unscaled instead of dividing by zero.
    TempFolder folder;
    folder.Write("empty.bin", SmallTable({}, 0));
    ASSERT_EQ(folder.Run({"-Cempty.bin"}), 0);
    const std::string header = "Kind,Patan,PrmNo,Idata,Fdata,MinData,MaxData,Bairitu,Keta,Unit,Mode";
    EXPECT_EQ(Lines(folder.ReadText("ctl_dump.csv")),
              (std::vector<std::string>{"Sewing Parameter", header, "Machine Parameter", header,
                                        "2,0,1,250,250.000000,50,300,0,0,1,0"}));
}

TEST(YvkControlTable, TemplateFileIsDumpedWithItsModelHeader)
{
    // The model header takes 100 bytes, zero after the model text, and the control layout starts
    // right behind it.
    Bytes file(100, 0);
    const std::string model = "YVK       YVK-514";
    std::copy(model.begin(), model.end(), file.begin());
    const Bytes table = SmallTable({{12, -5}}, 1);
    file.insert(file.end(), table.begin(), table.end());

    TempFolder folder;
    folder.Write("button.tp", file);
    ASSERT_EQ(folder.Run({"-E", "-Cbutton.tp"}), 0);
    EXPECT_EQ(Lines(folder.ReadText("ctl_dump.csv")),
              (std::vector<std::string>{
                  "Sewing Parameter",
                  "Kind,Patan,PrmNo,Idata,Fdata,MinData,MaxData,Bairitu,Keta,Unit,Mode",
                  "1,0,5,12,12.000000,2,32,1,0,1,0",
                  "1,0,8,-5,-0.500000,-10,30,10,1,1,0",
                  "Machine Parameter",
                  "Kind,Patan,PrmNo,Idata,Fdata,MinData,MaxData,Bairitu,Keta,Unit,Mode",
                  "2,0,1,250,250.000000,50,300,1,0,1,0"}));

    // Without "-E" the header is taken for the counts and the file is refused.
    std::filesystem::remove(folder.File("ctl_dump.csv"));
    // The old dump had to be removed first, or the check below would find it. Read as a count, the
    // letters "YV" exceed 22000 in either byte order, far more than this file can hold.
    EXPECT_EQ(folder.Run({"-Cbutton.tp"}), 1);
    EXPECT_FALSE(folder.Has("ctl_dump.csv"));
}

TEST(YvkControlTable, DamagedOrUnreadableFilesAreNotDumped)
{
    TempFolder folder;
    Bytes cut = SmallTable({{12, -5}, {3, 4}}, 1);
    // Drops the machine value and half of the last row value, so the counts promise more than the
    // file has.
    cut.resize(cut.size() - 3);
    Bytes huge;
    for (int v : {32000, 1, 32000})  // announces 2 GB of rows in a few bytes
        Put16(huge, v);
    folder.Write("cut.bin", cut);
    folder.Write("huge.bin", huge);
    folder.Write("empty.bin", {});
    std::filesystem::create_directory(folder.File("folder.bin"));
    // The names share one folder, so a dump written for any of them would also fail the checks
    // after it.
    for (const char* name : {"cut.bin", "huge.bin", "empty.bin", "folder.bin"}) {
        EXPECT_EQ(folder.Run({std::string("-C") + name}), 1) << name;
        EXPECT_FALSE(folder.Has("ctl_dump.csv")) << name;
    }
}

// A control file read from a pipe has no size to check its counts against:
// what the header claims must not be allocated before it has arrived. The
// run is held to 64 MB per allocation (in the sanitizer build) while the
// header claims 2 GB of rows.
TEST(YvkControlTable, CountsFromAPipeAreBoundedByWhatArrives)
{
    TempFolder folder;
    Bytes huge;
    for (int v : {32000, 1, 32000})
        Put16(huge, v);
    for (int i = 0; i < 100; ++i)
        Put16(huge, i);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The 206 bytes fit into the pipe's buffer, so writing before a reader exists doesn't block.
    // The write end is closed before the run, so that the reader meets the end of the data.
    ASSERT_EQ(::write(pipeFds[1], huge.data(), huge.size()), static_cast<ssize_t>(huge.size()));
    ::close(pipeFds[1]);
    // Kept so that standard input can be put back; the ASSERTs come before the switch, so an early
    // return leaves it untouched.
    const int savedStdin = ::dup(0);
    ::dup2(pipeFds[0], 0);
    ::close(pipeFds[0]);
    const char* old = std::getenv("ASAN_OPTIONS");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer only
    // tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    ::setenv("ASAN_OPTIONS", (saved + ":max_allocation_size_mb=64:exitcode=86").c_str(), 1);

    const int code = folder.Run({"-C/dev/stdin"});

    if (old) ::setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else ::unsetenv("ASAN_OPTIONS");
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    // The sanitizer's exit code is set to 86, so an oversized allocation can't pass for the
    // ordinary refusal with 1.
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(folder.Has("ctl_dump.csv"));
}
