// CSV dump of a control or template file, for inspection.
#include "yvk_control_table.h"
#include "yvk_files.h"

#include <cstdio>

namespace {

// Eleven columns in the order of the format string in WriteValueLine; the two have to change
// together.
const char kHeaderLine[] = "Kind,Patan,PrmNo,Idata,Fdata,MinData,MaxData,Bairitu,Keta,Unit,Mode";

// A definition with Bairitu 0 scales nothing: its value is shown as it stands.
double ScaledValue(std::int16_t value, std::int16_t bairitu)
{
    // Value 32 with Bairitu 10 gives 3.2.
    return bairitu == 0 ? static_cast<double>(value)
                        : static_cast<double>(value) / static_cast<double>(bairitu);
}

// Lines end in carriage return and line feed.
void WriteLine(sq5::YvkFile& file, const std::string& text)
{
    file.Write(text.data(), text.size());
    file.Write("\r\n", 2);
}

void WriteValueLine(sq5::YvkFile& file, int kind, int row, int number, std::int16_t value,
                    const ParamDef& d)
{
    char line[256];
    // Ten integers and one scaled int16 stay well under 256 characters, so the line is not cut.
    std::snprintf(line, sizeof line, "%d,%d,%d,%d,%f,%d,%d,%d,%d,%d,%d", kind, row, number,
                  value, ScaledValue(value, d.Bairitu), d.MinData, d.MaxData, d.Bairitu, d.Keta,
                  d.Unit, d.Mode);
    WriteLine(file, line);
}

// Indexes the vectors without checks, so it needs a table for which ReadControlFile returned 1
// with numbers, definitions and values all requested.
void WriteTable(sq5::YvkFile& file, const ParamTable& t)
{
    const std::size_t s = t.sewingNumbers.size();
    const std::size_t p = t.P > 0 ? static_cast<std::size_t>(t.P) : 0;
    WriteLine(file, "Sewing Parameter");
    WriteLine(file, kHeaderLine);
    // With 28 parameters, row 2 and k 5 pick rows[61].
    for (std::size_t row = 0; row < p; ++row)
        for (std::size_t k = 0; k < s; ++k)
            WriteValueLine(file, 1, static_cast<int>(row), t.sewingNumbers[k],
                           t.rows[row * s + k], t.sewingDefinitions[k]);
    WriteLine(file, "Machine Parameter");
    WriteLine(file, kHeaderLine);
    // Machine values belong to no pattern row, so the row column is 0, and kind 2 tells them from
    // the sewing lines.
    for (std::size_t k = 0; k < t.machineNumbers.size(); ++k)
        WriteValueLine(file, 2, 0, t.machineNumbers[k], t.machineValues[k],
                       t.machineDefinitions[k]);
}

} // namespace

int DumpControlFileCsv(const std::string& name, bool templateFile, const std::string& outputName)
{
    int mask = kSectionCounts | kSectionNumbers | kSectionDefinitions | kSectionValues;
    if (templateFile)
        mask |= kSectionHeader;
    ParamTable table;
    // The input is read whole before the output is opened, so a failed read leaves an existing CSV
    // as it was.
    const int result = ReadControlFile(name, mask, table);
    if (result != 1)
        return result;

    sq5::YvkFile file;
    if (!file.OpenForWriting(outputName))
        return -999;
    WriteTable(file, table);
    // WriteLine drops the result of its writes; a failure among them shows up here.
    if (!file.Finish()) {
        std::remove(outputName.c_str());
        return -999;
    }
    return 1;
}
