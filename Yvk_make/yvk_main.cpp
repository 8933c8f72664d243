// Yvk_make: stitch generator of the button-sewing model. Without arguments it
// reads "Yvk514_prm.bin" and writes "Yvk514_outdt.bin" in the current folder;
// options export the built-in control table, dump a control or template file
// as CSV, or run a built-in preset. It prints nothing.
#include "yvk_control_table.h"
#include "yvk_parameters.h"
#include "yvk_result_file.h"
#include "yvk_stitch_list.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Filled completely before main acts on it, so the order of different options does not matter; a
// later -k, -v or -C replaces an earlier one.
struct CommandLine {
    bool exportRequest = false;
    bool modelRejected = false;
    bool versionRejected = false;
    bool presetSelected = false;
    std::int16_t presetNumber = 0;
    std::string dumpName;
    bool templateFile = false;
};

bool StartsWith(const std::string& text, const char* prefix)
{
    // rfind with position 0 tests only the start of the text instead of searching all of it.
    return text.rfind(prefix, 0) == 0;
}

// Leading white space, an optional sign, then the leading digits; 0 when
// there are none.
int LeadingDecimal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int value = 0;
    // ReadPresetArgument passes at most two characters, so value cannot overflow; "7x" gives 7.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

void ReadPresetArgument(const std::string& argument, CommandLine& line)
{
    // Bare -p selects preset 0 and -p14 selects 14. An argument longer than four characters, such
    // as -p123, is ignored and leaves an earlier choice in place.
    if (argument.size() == 2) {
        line.presetSelected = true;
        line.presetNumber = 0;
    } else if (argument.size() <= 4) {
        line.presetSelected = true;
        line.presetNumber = static_cast<std::int16_t>(LeadingDecimal(argument.substr(2)));
    }
}

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o")
            line.exportRequest = true;
        else if (StartsWith(argument, "-k"))
            line.modelRejected = !(argument == "-k514" || argument == "-k");
        else if (StartsWith(argument, "-v"))
            line.versionRejected = !(argument == "-v0100" || argument == "-v");
        else if (StartsWith(argument, "-p"))
            ReadPresetArgument(argument, line);
        else if (StartsWith(argument, "-C"))
            line.dumpName = argument.substr(2);
        else if (argument == "-E")
            line.templateFile = true;
    }
    return line;
}

int RunGeneration(const CommandLine& line)
{
    YvkParameters parameters;
    YvkMachineValues machine;
    // A negative number, as from -p-3, falls back to the parameter file.
    int result = line.presetSelected && line.presetNumber >= 0
                     ? ApplyPreset(line.presetNumber, parameters, machine)
                     : LoadYvkParameters(parameters, machine);
    std::vector<StitchPoint> list;
    if (result == 1)
        result = BuildStitchList(parameters, machine, list);
    // A failed load or build is written too, as the status word of the result file, so exit code 0
    // means only that the file was written.
    return WriteYvkResultFile(result, list, parameters, machine) == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(argc, argv);
    const bool rejected = line.modelRejected || line.versionRejected;
    // When -o comes with a dump name, the table is exported, no dump is made and the exit code is
    // 1.
    if (line.exportRequest && !rejected) {
        if (ExportControlTable() != 1)
            return 1;
        return line.dumpName.empty() ? 0 : 1;
    }
    // Placed ahead of the rejection check, so a dump runs even for a rejected model or version.
    if (!line.dumpName.empty())
        return DumpControlFileCsv(line.dumpName, line.templateFile, "ctl_dump.csv") == 1 ? 0 : 1;
    // A rejected model or version ends with exit code 0 and no result file is written.
    if (rejected)
        return 0;
    return RunGeneration(line);
}
