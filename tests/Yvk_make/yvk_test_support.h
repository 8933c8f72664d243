// Runs the real Yvk_make in a temporary folder and reads what it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/run_program.h"

namespace yvktest {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    TempFolder() : path_(sq5test::MakeTempFolder("yvk_test"))
    {
        if (path_.empty())
            throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File(const std::string& name) const { return path_ / name; }
    bool Has(const std::string& name) const { return std::filesystem::exists(File(name)); }

    void Write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string ReadText(const std::string& name) const
    {
        const Bytes bytes = Read(name);
        return std::string(bytes.begin(), bytes.end());
    }

    // Runs the program with the folder as its current folder; its exit code,
    // or -1 when it did not end normally.
    int Run(const std::vector<std::string>& arguments = {}) const
    {
        return sq5test::RunProgramIn(path_, PROGRAM_PATH, arguments);
    }

private:
    std::filesystem::path path_;
};

inline void Put16(Bytes& out, int value)
{
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

inline std::int16_t Get16(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8)));
}

using Records = std::vector<std::pair<int, int>>;

// A parameter file in the main program's layout: two header words, the two
// counts, the sewing records, then the machine records.
inline Bytes ParameterFile(const Records& sewing, const Records& machine = {})
{
    Bytes out;
    Put16(out, 0x1234);
    Put16(out, 0x0201);
    Put16(out, static_cast<int>(sewing.size()));
    Put16(out, static_cast<int>(machine.size()));
    for (const auto& [number, value] : sewing) {
        Put16(out, number);
        Put16(out, value);
    }
    for (const auto& [number, value] : machine) {
        Put16(out, number);
        Put16(out, value);
    }
    return out;
}

// One record of the result stream. Points carry their body; marks only a code.
struct Rec {
    int code = 0;
    int y = 0;
    int x = 0;
    int kind = 0;
    int speed = 0;

    bool operator==(const Rec&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    os << std::hex << "0x" << r.code << std::dec;
    if (r.code == 0x803F || r.code == 0x807E)
        os << " (x " << r.x << ", y " << r.y << ", kind " << r.kind << ", speed " << r.speed << ")";
    return os;
}

inline Rec Sew(int x, int y, int kind, int speed) { return {0x803F, y, x, kind, speed}; }
inline Rec Move(int x, int y, int kind) { return {0x807E, y, x, kind, 0}; }
inline Rec Trim() { return {0x80E0}; }
inline Rec Output() { return {0x8060}; }

struct Result {
    int status = -1;
    int patternPairs = -1;
    int machinePairs = -1;
    std::vector<Rec> records;  // between the start and end marks
    bool wellFormed = false;   // start mark first, end mark last, nothing after
};

inline Result ParseResult(const Bytes& bytes)
{
    Result result;
    if (bytes.size() < 10)
        return result;
    result.status = Get16(bytes, 0);
    result.patternPairs = Get16(bytes, 2);
    result.machinePairs = Get16(bytes, 4);
    if (static_cast<std::uint16_t>(Get16(bytes, 6)) != 0x807D)
        return result;
    std::size_t at = 8;
    while (at + 2 <= bytes.size()) {
        const int code = static_cast<std::uint16_t>(Get16(bytes, at));
        at += 2;
        if (code == 0x80FD) {
            result.wellFormed = at == bytes.size();
            return result;
        }
        Rec rec{code};
        if (code == 0x803F || code == 0x807E) {
            if (at + 10 > bytes.size())
                return result;
            rec.y = Get16(bytes, at);
            rec.x = Get16(bytes, at + 2);
            rec.kind = bytes[at + 4];
            if (bytes[at + 5] != 0 || Get16(bytes, at + 8) != 0)
                return result;
            rec.speed = Get16(bytes, at + 6);
            at += 10;
        }
        result.records.push_back(rec);
    }
    return result;
}

// The 10-byte file of a run that produced no stitches.
inline Bytes EmptyResult(int status)
{
    Bytes out;
    for (int word : {status, 0, 0, 0x807D, 0x80FD})
        Put16(out, word);
    return out;
}

// Appends count sew points alternating between a and b, beginning with a.
inline void Alternate(std::vector<Rec>& out, Rec a, Rec b, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(i % 2 == 0 ? a : b);
}

} // namespace yvktest
