// Helpers for the kfn_make tests: a temporary working folder, parameter
// files, running the real program there and reading its result file back.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/run_program.h"

namespace kfntest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() : path_(sq5test::MakeTempFolder("kfn_test")) {}
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

using Pairs = std::vector<std::pair<int, int>>;

inline void PutWord(std::vector<uint8_t>& out, int v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

// A parameter file in the main program's layout: the shape record first,
// then the given pattern records, then the memory-switch records.
inline std::vector<uint8_t> MakeParamFile(int shape, const Pairs& pattern = {},
                                          const Pairs& memory = {}) {
    std::vector<uint8_t> out;
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, static_cast<int>(pattern.size()) + 1);
    PutWord(out, static_cast<int>(memory.size()));
    PutWord(out, 1);
    PutWord(out, shape);
    for (const auto& [n, v] : pattern) {
        PutWord(out, n);
        PutWord(out, v);
    }
    for (const auto& [n, v] : memory) {
        PutWord(out, n);
        PutWord(out, v);
    }
    return out;
}

struct Record {
    uint16_t code = 0;
    int16_t y = 0;
    int16_t x = 0;
    uint8_t kind = 0;
    int16_t speed = 0;
    int16_t operand = 0;  // knife drops
};

constexpr uint16_t kStart = 0x807D, kSew = 0x803F, kMove = 0x807E, kKnife = 0x80E2,
                   kTrim = 0x80E0, kEnd = 0x80FD;

struct RunResult {
    int exitCode = -1;
    bool hasResult = false;
    std::vector<uint8_t> bytes;
    int16_t status = 0;
    Pairs changed;             // (number, value) pattern pairs
    std::vector<Record> records;
    bool parsedOk = false;     // the stream ran from StartMark to EndMark
};

inline int16_t WordAt(const std::vector<uint8_t>& b, std::size_t off) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[off] | (b[off + 1] << 8)));
}

inline void ParseResult(RunResult& r) {
    const auto& b = r.bytes;
    if (b.size() < 2) return;
    r.status = WordAt(b, 0);
    if (r.status != 0 || b.size() < 6) return;
    const int pk = WordAt(b, 2), mk = WordAt(b, 4);
    std::size_t off = 6;
    for (int i = 0; i < pk + mk && off + 4 <= b.size(); ++i, off += 4)
        if (i < pk) r.changed.emplace_back(WordAt(b, off), WordAt(b, off + 2));
    while (off + 2 <= b.size()) {
        Record rec;
        rec.code = static_cast<uint16_t>(WordAt(b, off));
        if (rec.code == kSew || rec.code == kMove) {
            if (off + 12 > b.size()) return;
            rec.y = WordAt(b, off + 2);
            rec.x = WordAt(b, off + 4);
            rec.kind = b[off + 6];
            rec.speed = WordAt(b, off + 8);
            off += 12;
        } else if (rec.code == kKnife) {
            if (off + 4 > b.size()) return;
            rec.operand = WordAt(b, off + 2);
            off += 4;
        } else {
            off += 2;
        }
        r.records.push_back(rec);
    }
    r.parsedOk = !r.records.empty() && r.records.front().code == kStart &&
                 r.records.back().code == kEnd;
}

inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs the program in `dir` (with the parameter file already there, or
// none) and reads Kfn2630_outdt.bin back.
inline RunResult RunIn(const fs::path& dir) {
    RunResult r;
    r.exitCode = sq5test::RunProgramIn(dir, PROGRAM_PATH);
    const fs::path out = dir / "Kfn2630_outdt.bin";
    if (fs::is_regular_file(out)) {
        r.hasResult = true;
        std::ifstream f(out, std::ios::binary);
        r.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        ParseResult(r);
    }
    return r;
}

// Writes `param` as Kfn2630_prm.bin into a fresh folder and runs the program.
inline RunResult RunKfn(const std::vector<uint8_t>& param) {
    TempDir dir;
    WriteFile(dir.path() / "Kfn2630_prm.bin", param);
    return RunIn(dir.path());
}

// Memory switch 13 (knife size) small enough for every default cut length.
inline Pairs SmallKnife(int size = 500) { return {{13, size}}; }

// Only the point records (sew and move), in order.
inline std::vector<Record> Points(const RunResult& r) {
    std::vector<Record> pts;
    for (const auto& rec : r.records)
        if (rec.code == kSew || rec.code == kMove) pts.push_back(rec);
    return pts;
}

// Stored coordinate of a length value (value / 2.5, truncated toward zero).
inline int16_t Units(int lengthValue) { return static_cast<int16_t>(lengthValue / 2.5); }

inline Record SewRec(int y, int x, int kind) {
    Record r;
    r.code = kSew;
    r.y = static_cast<int16_t>(y);
    r.x = static_cast<int16_t>(x);
    r.kind = static_cast<uint8_t>(kind);
    return r;
}
inline Record MoveRec(int y, int x, int kind) {
    Record r = SewRec(y, x, kind);
    r.code = kMove;
    return r;
}
inline Record KnifeRec(int operand) {
    Record r;
    r.code = kKnife;
    r.operand = static_cast<int16_t>(operand);
    return r;
}
inline Record MarkRec(uint16_t code) {
    Record r;
    r.code = code;
    return r;
}

inline std::string Describe(const Record& r) {
    std::string s;
    switch (r.code) {
        case kSew: s = "Sew"; break;
        case kMove: s = "Move"; break;
        case kKnife: return "Knife(" + std::to_string(r.operand) + ")";
        case kStart: return "Start";
        case kTrim: return "Trim";
        case kEnd: return "End";
        default: return "word " + std::to_string(r.code);
    }
    return s + "(" + std::to_string(r.y) + ", " + std::to_string(r.x) + ", kind " +
           std::to_string(r.kind) + ")";
}

// Compares code, Y, X and kind of point records and the operand of knife
// drops (speeds are not compared); empty when the streams agree.
inline std::string DiffStream(const std::vector<Record>& got, const std::vector<Record>& want) {
    const std::size_t n = got.size() < want.size() ? got.size() : want.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Record& g = got[i];
        const Record& w = want[i];
        bool same = g.code == w.code;
        if (same && (g.code == kSew || g.code == kMove))
            same = g.y == w.y && g.x == w.x && g.kind == w.kind;
        if (same && g.code == kKnife) same = g.operand == w.operand;
        if (!same)
            return "record " + std::to_string(i) + ": got " + Describe(g) + ", want " + Describe(w);
    }
    if (got.size() != want.size())
        return "length: got " + std::to_string(got.size()) + ", want " + std::to_string(want.size()) +
               (got.size() > n ? "; first extra " + Describe(got[n]) : "; first missing " + Describe(want[n]));
    return {};
}

}  // namespace kfntest
