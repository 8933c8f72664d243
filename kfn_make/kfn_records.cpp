// Record emitters, point shifts, the changed-parameter list and the writer
// of Kfn2630_outdt.bin.
#include "kfn_records.h"

#include <cstdio>
#include <vector>

namespace {

// Returns true when the record must not be written. Two tests apply: the start may not lie past
// the limit word, and the whole record must fit in the buffer. The write position stays as it was,
// so a refused record leaves no partial words.
bool Refuse(KfnContext& ctx, std::size_t words) {
    if (ctx.pPatternData_Now > kBufferLimitWord ||
        ctx.pPatternData_Now + words > static_cast<std::size_t>(kBufferWords)) {
        ctx.Status() = kStatusBufferFull;
        return true;
    }
    return false;
}

// Writes a fixed record of six words: code, Y, X, kind and two zeros. ShiftPoints and PutStream
// rely on this size and order.
void AppendPoint(KfnContext& ctx, uint16_t code) {
    if (Refuse(ctx, 6)) return;
    int16_t* w = ctx.Buffer + ctx.pPatternData_Now;
    w[0] = static_cast<int16_t>(code);
    w[1] = ctx.CurrentPoint.Y;
    w[2] = ctx.CurrentPoint.X;
    w[3] = static_cast<int16_t>(ctx.CurrentPoint.Kind);  // byte 5 stays 0
    w[4] = 0;
    w[5] = 0;
    ctx.pPatternData_Now += 6;
}

void AppendWord(KfnContext& ctx, uint16_t code) {
    if (Refuse(ctx, 1)) return;
    ctx.Buffer[ctx.pPatternData_Now++] = static_cast<int16_t>(code);
}

// The offset is a length, while the records hold result units, so it is divided by 2.5 and
// truncated: 26 becomes 10. The field is 1 for Y and 2 for X.
void ShiftPoints(KfnContext& ctx, std::size_t first, int16_t offset, int field) {
    const auto delta = static_cast<int16_t>(offset / 2.5);  // |offset / 2.5| < 2^15
    std::size_t pos = first;
    const std::size_t end = ctx.pPatternData_Now;
    // Steps by whole records, so that a coordinate or a knife operand that happens to equal a code
    // is not taken for one. Unknown words advance by one.
    while (pos < end) {
        const auto code = static_cast<uint16_t>(ctx.Buffer[pos]);
        if ((code == kCodeSewPoint || code == kCodeMovePoint) && pos + 6 <= end) {
            ctx.Buffer[pos + field] = sq5::StoreCoord(ctx, ctx.Buffer[pos + field] + delta);
            pos += 6;
        } else if (code == kCodeKnifeDrop) {
            pos += 2;
        } else {
            pos += 1;
        }
    }
}

// Low byte first whatever the host's byte order: 0x1234 is written as 34 12.
void PutWord(std::vector<unsigned char>& out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>(u >> 8));
}

// Appends the record stream from StartMark to EndMark; words marked as
// dropped (and any stray word) are skipped. Never reads past the buffer.
void PutStream(std::vector<unsigned char>& out, const int16_t* buf) {
    // Word 0 is left out because WriteResultFile has already written it.
    std::size_t pos = 1;
    while (pos < static_cast<std::size_t>(kBufferWords)) {
        const auto code = static_cast<uint16_t>(buf[pos]);
        std::size_t size = 0;
        if (code == kCodeStartMark || code == kCodeTrimMark || code == kCodeEndMark) size = 1;
        else if (code == kCodeKnifeDrop) size = 2;
        else if (code == kCodeSewPoint || code == kCodeMovePoint) size = 6;
        // A word with no known code, or a record that would run past the buffer, is passed over
        // one word at a time.
        if (size == 0 || pos + size > static_cast<std::size_t>(kBufferWords)) {
            ++pos;
            continue;
        }
        for (std::size_t i = 0; i < size; ++i) PutWord(out, buf[pos + i]);
        // Tested after the copy, so the end mark itself reaches the file.
        if (code == kCodeEndMark) return;
        pos += size;
    }
}

}  // namespace

void AppendSewPoint(KfnContext& ctx) { AppendPoint(ctx, kCodeSewPoint); }
void AppendMovePoint(KfnContext& ctx) { AppendPoint(ctx, kCodeMovePoint); }

void AppendKnifeDrop(KfnContext& ctx, int16_t operand) {
    if (Refuse(ctx, 2)) return;
    ctx.Buffer[ctx.pPatternData_Now] = static_cast<int16_t>(kCodeKnifeDrop);
    ctx.Buffer[ctx.pPatternData_Now + 1] = operand;
    ctx.pPatternData_Now += 2;
}

void AppendStartMark(KfnContext& ctx) { AppendWord(ctx, kCodeStartMark); }
void AppendTrimMark(KfnContext& ctx) { AppendWord(ctx, kCodeTrimMark); }
void AppendEndMark(KfnContext& ctx) { AppendWord(ctx, kCodeEndMark); }

void ShiftPointsX(KfnContext& ctx, std::size_t first, int16_t offset) {
    ShiftPoints(ctx, first, offset, 2);
}

void ShiftPointsY(KfnContext& ctx, std::size_t first, int16_t offset) {
    ShiftPoints(ctx, first, offset, 1);
}

// Clears the list and puts element 1 with its present value in the first pair.
void SeedChangedParameters(KfnContext& ctx) {
    ctx.Changed = ChangedParameterList{};
    ctx.Changed.Pairs[0][0] = 1;
    ctx.Changed.Pairs[0][1] = ctx.P(1);
}

void ReportChangedParameter(KfnContext& ctx, int index, int16_t value) {
    auto& list = ctx.Changed;
    if (index < 0 || index >= kPatternCount) return;
    // Keeps the first pair for the seeded element, so the first report lands in the second pair.
    // Index 4 is stored as number 5.
    if (list.pKosu == 0) list.pKosu = 1;
    // A full list drops further reports silently; the status is not touched.
    if (list.pKosu >= kChangedPairsMax) return;
    ++list.pKosu;
    list.Pairs[list.pKosu - 1][0] = static_cast<int16_t>(index + 1);
    list.Pairs[list.pKosu - 1][1] = value;
}

bool WriteResultFile(const KfnContext& ctx) {
    std::vector<unsigned char> out;
    PutWord(out, ctx.Buffer[0]);
    // A nonzero first word means failure, and the file then holds that one word only. On success
    // the counts, the pairs and the record stream follow.
    if (ctx.Buffer[0] == 0) {
        const auto& list = ctx.Changed;
        PutWord(out, list.pKosu);
        PutWord(out, list.mKosu);
        const int pairs = list.pKosu + list.mKosu;
        for (int i = 0; i < pairs && i < kChangedPairsMax; ++i) {
            PutWord(out, list.Pairs[i][0]);
            PutWord(out, list.Pairs[i][1]);
        }
        PutStream(out, ctx.Buffer);
    }
    std::FILE* f = std::fopen("Kfn2630_outdt.bin", "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the expression, so the file is closed even after a short write, and an
    // error on the final flush also yields false.
    return std::fclose(f) == 0 && ok;
}

namespace sq5 {

int16_t ToResultUnits(int value) { return static_cast<int16_t>(value / 2.5); }

int16_t StoreCoord(KfnContext& ctx, double value) {
    // The open bounds match truncation: 32767.9 still fits as 32767 and -32768.9 as -32768. NaN
    // fails both comparisons and falls through to the refusal.
    if (value > -32769.0 && value < 32768.0) return static_cast<int16_t>(value);
    if (ctx.Status() == kStatusOk) ctx.Status() = kStatusBadParameter;
    return 0;
}

namespace {
// Keeps two forms of the point: Zahyou in length units for the builders, CurrentPoint in result
// units for the record. The second is derived from the truncated first, so 12.6 becomes 12 and
// then 4, not 5. Zahyou moves even if the record is refused afterwards.
void SetPoint(KfnContext& ctx, double y, double x, int kind) {
    ctx.Zahyou_Y = StoreCoord(ctx, y);
    ctx.Zahyou_X = StoreCoord(ctx, x);
    ctx.CurrentPoint.Y = ToResultUnits(ctx.Zahyou_Y);
    ctx.CurrentPoint.X = ToResultUnits(ctx.Zahyou_X);
    ctx.CurrentPoint.Kind = static_cast<uint8_t>(kind);
}
}  // namespace

void PutSew(KfnContext& ctx, int y, int x, int kind) {
    SetPoint(ctx, y, x, kind);
    AppendSewPoint(ctx);
}

void PutSewF(KfnContext& ctx, double y, int x, int kind) {
    SetPoint(ctx, y, x, kind);
    AppendSewPoint(ctx);
}

void PutMove(KfnContext& ctx, int y, int x, int kind) {
    SetPoint(ctx, y, x, kind);
    AppendMovePoint(ctx);
}

void PutKnife(KfnContext& ctx) { AppendKnifeDrop(ctx, ctx.MemoryData[17]); }

}  // namespace sq5
