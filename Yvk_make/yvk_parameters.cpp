/*
 * Builds the parameter set of a run from a preset and, when a parameter file is used, from the
 * records laid over it. LoadYvkParameters reads the whole file, applies the preset named by its
 * parameter 1 and then the records; the other way round the preset would overwrite them. Sewing
 * values from both sources pass through SetYvkParameter, which chooses between raw and scaled
 * storage.
 */
#include "yvk_parameters.h"

#include "yvk_control_table.h"
#include "yvk_files.h"

#include <new>

namespace {

constexpr std::size_t kRecordsPerBlock = 500;

int ReadResult(sq5::ReadOutcome outcome)
{
    // The control file reader uses -10 for a stream error; -11 is the code that YvkResultStatus
    // maps to 12.
    return outcome == sq5::ReadOutcome::StreamError ? -11 : -2;
}

int ReadRecords(sq5::YvkFile& file, std::vector<ParameterRecord>& records)
{
    std::vector<std::int16_t> block;
    std::size_t done = 0;
    while (done < records.size()) {
        // 1200 records are read as 500, 500 and 200. The vector must already have its final size,
        // since that sets the end of the loop.
        const std::size_t step =
            records.size() - done < kRecordsPerBlock ? records.size() - done : kRecordsPerBlock;
        block.resize(step * 2);
        const sq5::ReadOutcome outcome = sq5::ReadInt16Run(file, block.data(), block.size(), block.size());
        if (outcome != sq5::ReadOutcome::Complete)
            return ReadResult(outcome);
        for (std::size_t i = 0; i < step; ++i)
            records[done + i] = ParameterRecord{block[i * 2], block[i * 2 + 1]};
        done += step;
    }
    return 1;
}

} // namespace

bool YvkParameterIsReal(int number)
{
    // Number 16 is a 0 or 1 switch between the two ranges of lengths, so it stays an integer, as
    // do 25 to 28.
    return (number >= 6 && number <= 15) || (number >= 17 && number <= 24);
}

void SetYvkParameter(YvkParameters& parameters, int number, std::int16_t raw)
{
    // Numbers 1 and 2 describe the preset itself and are not stored. The check also keeps numbers
    // read from a file inside the arrays of 29.
    if (number < 3 || number > 28)
        return;
    // Raw 32 for number 6 is divided by its Bairitu of 10 and becomes 3.2.
    if (YvkParameterIsReal(number))
        parameters.realValue[number] = static_cast<double>(raw) /
                                       static_cast<double>(YvkSewingDefinition(number).Bairitu);
    else
        parameters.intValue[number] = raw;
}

int ReadYvkParameterFile(const std::string& name, ParameterRecordList& list)
{
    sq5::YvkFile file;
    if (!file.OpenForReading(name))
        return -6;
    std::int16_t header[4] = {};
    const sq5::ReadOutcome outcome = sq5::ReadInt16Run(file, header, 4, 4);
    if (outcome != sq5::ReadOutcome::Complete)
        return ReadResult(outcome);
    list.headerWord0 = header[0];
    list.headerWord1 = header[1];
    list.sewingCount = header[2];
    list.machineCount = header[3];
    try {
        // The int16 count limits each list to 32767 records, and a negative count gives an empty
        // one.
        list.sewing.assign(list.sewingCount > 0 ? static_cast<std::size_t>(list.sewingCount) : 0,
                           ParameterRecord{0, 0});
        list.machine.assign(list.machineCount > 0 ? static_cast<std::size_t>(list.machineCount) : 0,
                            ParameterRecord{0, 0});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int result = ReadRecords(file, list.sewing);
    return result == 1 ? ReadRecords(file, list.machine) : result;
}

int ApplyPreset(std::int16_t presetNumber, YvkParameters& parameters, YvkMachineValues& machine)
{
    int row = 0;
    while (row < kYvkPresetCount && YvkPresetValue(row, 1) != presetNumber)
        ++row;
    // Refused before anything is stored, so a return of 0 leaves both outputs unchanged.
    if (row == kYvkPresetCount || YvkPresetValue(row, 2) == 0)
        return 0;
    for (int number = 3; number <= kYvkSewingCount; ++number)
        SetYvkParameter(parameters, number, YvkPresetValue(row, number));
    for (int number = 1; number <= kYvkMachineCount; ++number)
        machine.value[number - 1] = YvkBuiltInMachineValue(number);
    return 1;
}

void ApplyParameterRecords(const ParameterRecordList& list, YvkParameters& parameters,
                           YvkMachineValues& machine)
{
    // Records are applied in file order, so the last of several with the same number wins.
    for (const ParameterRecord& record : list.sewing)
        SetYvkParameter(parameters, record.number, record.value);
    for (const ParameterRecord& record : list.machine)
        if (record.number >= 1 && record.number <= kYvkMachineCount)
            machine.value[record.number - 1] = record.value;
}

int LoadYvkParameters(YvkParameters& parameters, YvkMachineValues& machine)
{
    ParameterRecordList list;
    const int result = ReadYvkParameterFile("Yvk514_prm.bin", list);
    if (result != 1)
        return result;
    for (const ParameterRecord& record : list.sewing) {
        // The first record numbered 1 decides the preset, wherever it stands among the sewing
        // records.
        if (record.number != 1)
            continue;
        // A missing or disabled preset becomes -3 here, while one chosen on the command line keeps
        // the 0 of ApplyPreset.
        if (ApplyPreset(record.value, parameters, machine) != 1)
            return -3;
        ApplyParameterRecords(list, parameters, machine);
        return 1;
    }
    return -3;
}
