/*
 * Holds the built-in parameter definitions and presets, turns them into the control file, and
 * reads such files back section by section. The export gathers the bytes in memory in the order
 * counts, numbers, definitions, preset rows, machine values. ReadSections walks the same order,
 * with an optional 100-byte header in front, and reads or skips each section after it; the sizes
 * follow from the counts S, M and P. A change of layout therefore has to be made on both sides.
 * The first failure ends a read, and its negative code is passed up to the caller.
 */
#include "yvk_control_table.h"

#include "yvk_files.h"

#include <algorithm>
#include <array>

namespace {

// Entry i belongs to parameter i + 1, so the order is part of the data. The fields follow
// ParamDef: MinData, MaxData, Bairitu, Keta, Unit, Mode. The limits are raw values, so 20 to 50
// with Bairitu 10 spans 2.0 to 5.0 once divided.
constexpr std::array<ParamDef, kYvkSewingCount> kSewingDefinitions = {{
    {0, 25, 1, 0, 1, 0},      // 1 preset number
    {0, 1, 1, 0, 1, 0},       // 2 preset enabled
    {0, 1, 1, 0, 1, 0},       // 3 pattern variant
    {0, 12, 1, 0, 1, 0},      // 4 connection type
    {2, 32, 1, 0, 1, 0},      // 5 number of stitches
    {20, 50, 10, 1, 1, 0},    // 6 hole spacing, horizontal
    {20, 50, 10, 1, 1, 0},    // 7 hole spacing, vertical
    {-10, 30, 10, 1, 1, 0},   // 8 first stitch, horizontal
    {-10, 30, 10, 1, 1, 0},   // 9 first stitch, vertical
    {-10, 10, 10, 1, 1, 0},   // 10 lower-left hole correction
    {0, 30, 10, 1, 1, 0},     // 11 shank width
    {5, 50, 10, 1, 1, 0},     // 12 needle drop on the button, vertical
    {-20, 20, 10, 1, 1, 0},   // 13 needle drop, horizontal correction
    {0, 50, 10, 1, 1, 0},     // 14 scoop position, right
    {0, 50, 10, 1, 1, 0},     // 15 scoop position, left
    {0, 1, 1, 0, 1, 1},       // 16 shank wrapping
    {0, 20, 10, 1, 1, 0},     // 17 wrap swing width
    {0, 20, 10, 1, 1, 0},     // 18 wrap start position
    {0, 30, 10, 1, 1, 0},     // 19 area 1 height
    {2, 20, 10, 1, 1, 0},     // 20 area 1 pitch
    {0, 50, 10, 1, 1, 0},     // 21 area 2 height
    {2, 20, 10, 1, 1, 0},     // 22 area 2 pitch
    {0, 30, 10, 1, 1, 0},     // 23 area 3 height
    {2, 20, 10, 1, 1, 0},     // 24 area 3 pitch
    {0, 200, 1, 1, 1, 0},     // 25 carried
    {0, 200, 1, 1, 1, 0},     // 26 carried
    {200, 1800, 1, 1, 100, 0},  // 27 button-sewing speed
    {200, 2500, 1, 1, 100, 0},  // 28 shank-wrap speed
}};

constexpr std::array<ParamDef, kYvkMachineCount> kMachineDefinitions = {{
    {50, 300, 1, 0, 1, 0},
    {50, 300, 1, 0, 1, 0},
    {0, 2500, 1, 0, 100, 0},
    {0, 2500, 1, 0, 100, 0},
    {0, 2500, 1, 0, 100, 0},
    {0, 2500, 1, 0, 100, 0},
    {0, 2500, 1, 0, 100, 0},
}};

// Values 3 to 7 cap the first five stitches after a start or a feed in the result file. At 2500
// they leave the preset speeds of 1800 and 2500 unchanged.
constexpr std::array<std::int16_t, kYvkMachineCount> kMachineValues = {
    300, 300, 2500, 2500, 2500, 2500, 2500};

// Hole spacing and first-stitch position (parameters 6 to 9) by connection type.
constexpr std::array<std::array<std::int16_t, 4>, 13> kHoleValuesByType = {{
    {0, 0, 0, 0},      // 0 no holes
    {32, 32, 16, 16},  // 1
    {32, 32, 16, 16},  // 2
    {32, 32, 16, 16},  // 3
    {32, 32, 16, 16},  // 4
    {32, 32, 16, 16},  // 5
    {0, 32, 0, 16},    // 6
    {32, 32, 16, 16},  // 7
    {32, 32, 16, 16},  // 8
    {32, 32, 16, 16},  // 9
    {32, 0, 16, 0},    // 10
    {32, 0, 0, 17},    // 11
    {32, 0, 16, 10},   // 12
}};

// Parameters 17 to 24 in order, the same for each preset row: number 19 is index 2, raw value 9.
constexpr std::array<std::int16_t, 8> kWrapValues = {10, 0, 9, 3, 10, 5, 9, 3};

bool IsWrapPreset(int row)
{
    return row == 0 || row == 1 || row == 3 || row == 4 || row == 6;
}

// Rows 2, 5 and 7 to 13 come out disabled, and ApplyPreset refuses them.
bool IsEnabledPreset(int row)
{
    return IsWrapPreset(row) || row >= 14;
}

constexpr std::size_t kRunBlock = 1000;  // int16 values per read or write block

int ReadResult(sq5::ReadOutcome outcome)
{
    return outcome == sq5::ReadOutcome::StreamError ? -10 : -2;
}

// A section that the rest of the file cannot hold is too short: refused
// before anything is allocated for it.
bool FileCanHold(sq5::YvkFile& file, std::int64_t bytes)
{
    // An unknown length, reported as -1, passes the check; the read itself then notices a section
    // that ends early.
    const std::int64_t left = file.BytesLeft();
    return left < 0 || bytes <= left;
}

// A negative count from the file is treated as an empty section, which keeps the size products
// below from turning negative.
std::int64_t Positive(std::int16_t count)
{
    return count > 0 ? count : 0;
}

void AppendDefinition(std::vector<std::uint8_t>& out, const ParamDef& d)
{
    for (std::int16_t v : {d.MinData, d.MaxData, d.Bairitu, d.Keta, d.Unit, d.Mode})
        sq5::AppendInt16(out, v);
}

int ReadInt16Section(sq5::YvkFile& file, std::vector<std::int16_t>& target, std::int64_t count)
{
    // A count of 0 or less reads nothing and leaves target as it was.
    if (count <= 0)
        return 1;
    if (!FileCanHold(file, count * 2))
        return -2;
    // The count comes from the file: where its size cannot be told (a pipe)
    // the section grows block by block with what was actually read, so a
    // header that claims more than arrives costs no memory for it.
    target.clear();
    std::int16_t block[kRunBlock];
    try {
        // A count of 2500 is read as 1000, 1000 and 500 values. A failure midway leaves the
        // earlier blocks in target, so its contents count only when 1 is returned.
        while (static_cast<std::int64_t>(target.size()) < count) {
            const std::size_t step = static_cast<std::size_t>(
                std::min<std::int64_t>(count - static_cast<std::int64_t>(target.size()),
                                       static_cast<std::int64_t>(kRunBlock)));
            const sq5::ReadOutcome outcome = sq5::ReadInt16Run(file, block, step, kRunBlock);
            if (outcome != sq5::ReadOutcome::Complete)
                return ReadResult(outcome);
            target.insert(target.end(), block, block + step);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 1;
}

int ReadDefinitionSection(sq5::YvkFile& file, std::vector<ParamDef>& target, std::int64_t count)
{
    std::vector<std::int16_t> values;
    const int result = ReadInt16Section(file, values, count * 6);
    if (result != 1)
        return result;
    try {
        target.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The read above returned 1, so values holds six entries for each definition; the one at index
    // 2 starts at values[12].
    for (std::size_t i = 0; i < target.size(); ++i) {
        const std::int16_t* v = &values[i * 6];
        target[i] = ParamDef{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    return 1;
}

// A stream error also comes back as -2 here, unlike in the reading helpers, which return -10 for
// it.
int SkipSection(sq5::YvkFile& file, std::int64_t bytes)
{
    if (bytes <= 0)
        return 1;
    return file.Skip(bytes) == sq5::ReadOutcome::Complete ? 1 : -2;
}

// Consumes the sections in file order, since even an unwanted section has to be passed to reach
// the next one. With 28 sewing parameters, 7 machine parameters and 26 rows there are 6 bytes of
// counts, 70 of numbers, 420 of definitions, 1456 of rows and 14 of machine values.
int ReadSections(sq5::YvkFile& file, int mask, ParamTable& t)
{
    // Without this bit no header is skipped, so the bit has to match the kind of file; otherwise
    // the counts are taken from the wrong place.
    if (mask & kSectionHeader) {
        const sq5::ReadOutcome outcome = file.ReadBlock(t.header, sizeof t.header);
        if (outcome != sq5::ReadOutcome::Complete)
            return ReadResult(outcome);
    }
    // When the counts are not requested, their 6 bytes are passed over and the sizes below come
    // from the S, M and P already in t.
    if (mask & kSectionCounts) {
        std::int16_t counts[3] = {};
        const sq5::ReadOutcome outcome = sq5::ReadInt16Run(file, counts, 3, kRunBlock);
        if (outcome != sq5::ReadOutcome::Complete)
            return ReadResult(outcome);
        t.S = counts[0];
        t.M = counts[1];
        t.P = counts[2];
    } else if (SkipSection(file, 6) != 1) {
        return -2;
    }
    // Widened to 64 bits, so that s * p * 2 cannot overflow even with counts of 32767.
    const std::int64_t s = Positive(t.S), m = Positive(t.M), p = Positive(t.P);
    int result = 1;
    if (mask & kSectionNumbers) {
        result = ReadInt16Section(file, t.sewingNumbers, s);
        if (result == 1)
            result = ReadInt16Section(file, t.machineNumbers, m);
    } else {
        result = SkipSection(file, (s + m) * 2);
    }
    if (result != 1)
        return result;
    if (mask & kSectionDefinitions) {
        result = ReadDefinitionSection(file, t.sewingDefinitions, s);
        if (result == 1)
            result = ReadDefinitionSection(file, t.machineDefinitions, m);
    } else {
        result = SkipSection(file, (s + m) * 12);
    }
    if (result != 1)
        return result;
    if (mask & kSectionValues) {
        result = ReadInt16Section(file, t.rows, s * p);
        if (result == 1)
            result = ReadInt16Section(file, t.machineValues, m);
        return result;
    }
    return SkipSection(file, (s * p + m) * 2);
}

} // namespace

const ParamDef& YvkSewingDefinition(int number)
{
    // A number of 0 or less turns into a huge index, so at throws std::out_of_range for it just as
    // for a number above the count. The reference points into static data and stays valid.
    return kSewingDefinitions.at(static_cast<std::size_t>(number - 1));
}

const ParamDef& YvkMachineDefinition(int number)
{
    return kMachineDefinitions.at(static_cast<std::size_t>(number - 1));
}

std::int16_t YvkBuiltInMachineValue(int number)
{
    return kMachineValues.at(static_cast<std::size_t>(number - 1));
}

std::int16_t YvkPresetValue(int row, int number)
{
    // Rows 0 to 12 and 13 to 25 run through the same connection types 0 to 12, the second group
    // with parameter 3 set to 1. Row 19 gives type 6, so its parameters 6 to 9 are 0, 32, 0 and
    // 16. The row has to be 0 to 25, as the type indexes the hole table unchecked.
    const int type = row <= 12 ? row : row - 13;
    switch (number) {
    case 1: return static_cast<std::int16_t>(row);
    case 2: return IsEnabledPreset(row) ? 1 : 0;
    case 3: return row <= 12 ? 0 : 1;
    case 4: return static_cast<std::int16_t>(type);
    case 5: return 10;
    case 6: case 7: case 8: case 9:
        return kHoleValuesByType[static_cast<std::size_t>(type)][static_cast<std::size_t>(number - 6)];
    case 11: return type == 0 ? 10 : 0;
    case 12: return type == 0 ? 29 : 0;
    case 10: case 13: case 14: case 15: return 0;
    case 16: return IsWrapPreset(row) ? 1 : 0;
    case 25: case 26: return 100;
    case 27: return 1800;
    case 28: return 2500;
    default:
        // A number that has no case and lies outside 17 to 24 ends in std::out_of_range from at.
        return kWrapValues.at(static_cast<std::size_t>(number - 17));  // 17 to 24
    }
}

int ExportControlTable()
{
    std::vector<std::uint8_t> out;
    for (int count : {kYvkSewingCount, kYvkMachineCount, kYvkPresetCount})
        sq5::AppendInt16(out, static_cast<std::int16_t>(count));
    for (int n = 1; n <= kYvkSewingCount; ++n)
        sq5::AppendInt16(out, static_cast<std::int16_t>(n));
    for (int n = 1; n <= kYvkMachineCount; ++n)
        sq5::AppendInt16(out, static_cast<std::int16_t>(n));
    for (const ParamDef& d : kSewingDefinitions)
        AppendDefinition(out, d);
    for (const ParamDef& d : kMachineDefinitions)
        AppendDefinition(out, d);
    // The parameter number runs fastest, which matches the lookup rows[row * s + k] in the CSV
    // dump.
    for (int row = 0; row < kYvkPresetCount; ++row)
        for (int n = 1; n <= kYvkSewingCount; ++n)
            sq5::AppendInt16(out, YvkPresetValue(row, n));
    for (std::int16_t v : kMachineValues)
        sq5::AppendInt16(out, v);

    sq5::YvkFile file;
    if (!file.OpenForWriting("Yvk514_ctl.bin"))
        return -100;
    // The result of Write needs no check here, because Finish also reports an earlier failed
    // write. Finish closes the file before the partial output is removed.
    file.Write(out.data(), out.size());
    if (!file.Finish()) {
        std::remove("Yvk514_ctl.bin");
        return -100;
    }
    return 1;
}

int ReadControlFile(const std::string& name, int sectionMask, ParamTable& table)
{
    sq5::YvkFile file;
    if (!file.OpenForReading(name))
        return -4;
    // After a failure the table may be partly filled, so it is meaningful only when 1 is returned.
    return ReadSections(file, sectionMask, table);
}
