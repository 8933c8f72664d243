// Parameter input, validation, dispatch and the post-pass of one run.
#include "kfn_frame.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kfn2_geometry.h"
#include "kfn_builders.h"
#include "kfn_records.h"
#include "kfn_shared_runs.h"

// Turns parameter data into a finished stitch buffer. Defaults are filled in first and the records
// of the data laid over them; the dispatch then checks the values, prepares the working copies in
// the context and hands over to the builder for the shape. When that succeeds, one pass over the
// buffer scales points, sets speeds and may move a knife drop to the end. Later stages run only
// while the status is good. The tables here translate the numbers used in the records into array
// positions.
const int16_t ParameterNumberTable[kPatternCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
    35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68};

// Positions do not follow the numbers: switch 1 sits at index 5 and switch 13 at index 17. The
// order must match MachineDefaults, whose entries from index 20 on cannot be reached by records.
const int16_t MemorySwitchNumberTable[20] = {23, 24, 25, 26, 27, 1,  2,  3,  4,  5,
                                             6,  7,  8,  10, 11, 12, 28, 13, 14, 15};

const int16_t MachineDefaults[kMemoryCount] = {140, 60, 0, 80, 50,   35,  35,  60, 800, 800,
                                               2000, 3000, 4000, 1, 30, 100, 25, 3200, 0, 1,
                                               0,   0,  100, 150, 1, 0, 0,   400};

namespace {

// Entry n - 1 holds parameter n. The row is copied whole before the differing columns are
// replaced, so it must stay complete.
const int16_t kRow0[kPatternCount] = {
    0,   1270, 10,  10,  170, 100, 350, 100, 100, 0,   0,   85,  85,   200, 3,   100, 300,
    200, 3,    0,   300, 150, 130, 1,   0,   0,   0,   400, 800, 80,   150, 150, 0,   0,
    0,   0,    2000, 0,  200, 200, 120, 120, 60,  60,  35,  35,  25,   80,  0,   0,   0,
    3,   0,    60,  0,   0,   60,  3,   0,   90,  1,   0,   0,   3600, 800, 170, 800, 170};

// Parameter numbers of the columns in which the rows differ from row 0.
const int kRowColumns[14] = {2, 5, 8, 21, 22, 23, 27, 41, 42, 45, 46, 55, 56, 60};

// Rows 0 to 33 in those columns; rows 34 to 49 repeat row 24.
const int16_t kRowValues[34][14] = {
    {1270, 170, 100, 300, 150, 130, 0, 120, 120, 35, 35, 0, 0, 90},
    {1270, 140, 100, 300, 150, 130, 0, 60, 60, 60, 60, 0, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 120, 120, 120, 35, 0, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 120, 120, 30, 120, 150, 0, 90},
    {1270, 140, 100, 300, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 120, 120, 35, 35, 150, 0, 90},
    {1270, 170, 100, 250, 150, 130, 0, 60, 60, 60, 60, 0, 0, 90},
    {1270, 170, 100, 250, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 60, 60, 60, 60, 0, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 150, 150, 60, 60, 0, 0, 0},
    {1270, 170, 100, 300, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 140, 100, 300, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 250, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 250, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 140, 100, 250, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 250, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 250, 150, 130, 0, 60, 60, 60, 60, 150, 0, 90},
    {1270, 170, 100, 300, 150, 130, 0, 150, 150, 60, 60, 0, 0, 0},
    {1270, 170, 150, 300, 150, 130, 0, 60, 60, 60, 60, 0, 0, 0},
    {1270, 140, 150, 300, 150, 130, 0, 60, 60, 60, 60, 0, 0, 0},
    {1270, 170, 150, 300, 150, 130, 0, 120, 120, 35, 35, 0, 0, 0},
    {1270, 170, 150, 250, 150, 130, 0, 60, 60, 60, 60, 0, 0, 0},
    {1270, 170, 100, 300, 150, 130, 0, 150, 150, 60, 60, 0, 0, 0},
    {1270, 170, 300, 300, 150, 130, 0, 60, 60, 60, 60, 0, 70, 70},
    {1270, 140, 300, 300, 150, 130, 0, 60, 60, 60, 60, 0, 70, 70},
    {1270, 170, 300, 300, 150, 130, 0, 120, 120, 35, 35, 0, 70, 70},
    {1270, 170, 300, 250, 150, 130, 0, 60, 60, 60, 60, 0, 70, 70},
    {1270, 170, 300, 300, 150, 130, 0, 150, 150, 60, 60, 0, 70, 70},
    {1910, 170, 100, 300, 200, 200, 2, 60, 60, 60, 60, 0, 0, 0},
    {1910, 170, 100, 300, 200, 200, 2, 60, 60, 60, 60, 0, 0, 0},
    {1910, 170, 100, 300, 200, 200, 2, 60, 60, 60, 60, 0, 0, 0},
    {1300, 170, 100, 300, 150, 130, 3, 60, 60, 60, 60, 0, 0, 0},
};

// Reads a signed word, low byte first. A read past the end gives 0 and clears `ok`, which is not
// raised again here, so one flag can cover several reads.
int16_t ReadWord(const unsigned char* data, std::size_t size, std::size_t offset, bool& ok) {
    if (offset + 2 > size) {
        ok = false;
        return 0;
    }
    return static_cast<int16_t>(static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)));
}

// Applies `count` records from `offset` to the array whose numbers are in
// `table`; stops at the end of the data.
void ApplyRecords(const unsigned char* data, std::size_t size, std::size_t offset, int count,
                  const int16_t* table, int tableSize, int16_t* target) {
    // Later records win over earlier ones with the same number, and a count of zero or less
    // applies nothing.
    for (int r = 0; r < count; ++r) {
        bool ok = true;
        const int16_t number = ReadWord(data, size, offset, ok);
        const int16_t value = ReadWord(data, size, offset + 2, ok);
        // A record cut off by the end of the data is dropped whole, so no value is stored from
        // half of it.
        if (!ok) return;
        // A number that is not in the table is skipped without an error, and reading goes on with
        // the next record.
        for (int k = 0; k < tableSize; ++k) {
            if (table[k] == number) {
                target[k] = value;
                break;
            }
        }
        offset += 4;
    }
}

bool IsRadialShape(int shape) {
    const auto first = sq5::FirstEndOf(shape);
    const auto second = sq5::SecondEndOf(shape);
    return first == sq5::FirstEnd::Radial || second == sq5::SecondEnd::Radial;
}

// Depends on either end: shapes 20 to 24 count because of their StraightBarTack second end,
// whatever their first end is.
bool UsesBarPitch36(int shape) {
    const auto first = sq5::FirstEndOf(shape);
    const auto second = sq5::SecondEndOf(shape);
    return first == sq5::FirstEnd::Square || second == sq5::SecondEnd::Square ||
           second == sq5::SecondEnd::StraightBarTack;
}

}  // namespace

void FillDefaultPatternRow(int row, int16_t* PatternData) {
    std::memcpy(PatternData, kRow0, sizeof(kRow0));
    // The row 0 values are already in place, so an unknown row leaves a complete set with shape
    // number 0.
    if (row < 0 || row > 49) return;
    const int16_t* values = kRowValues[row <= 33 ? row : 24];
    // kRowColumns holds parameter numbers, which start at 1, hence the - 1.
    for (int c = 0; c < 14; ++c) PatternData[kRowColumns[c] - 1] = values[c];
    PatternData[0] = static_cast<int16_t>(row);
}

void ParsePatternParameters(const unsigned char* data, std::size_t size, int16_t* PatternData,
                            int16_t* MemoryData) {
    bool ok = true;
    const int16_t format = ReadWord(data, size, 10, ok);
    // A shape number without a default row gets the values of row 0 and
    // keeps its own number; it is refused by the dispatch.
    FillDefaultPatternRow((format >= 0 && format <= 49) ? format : 0, PatternData);
    PatternData[0] = format;
    std::memcpy(MemoryData, MachineDefaults, sizeof(MachineDefaults));

    // Raised again because data too short for the shape word has cleared the flag, while the
    // counts before it may still be readable.
    ok = true;
    const int16_t Psu = ReadWord(data, size, 4, ok);
    const int16_t Msu = ReadWord(data, size, 6, ok);
    if (ok) {
        // The count includes the shape's own record at offset 8, so the others start at 12 and
        // number Psu - 1. With Psu = 3 they lie at 12 and 16, and the switch records begin at 8 +
        // 4 * 3 = 20.
        ApplyRecords(data, size, 12, Psu - 1, ParameterNumberTable, kPatternCount, PatternData);
        // A negative count would wrap when converted to the unsigned offset.
        if (Psu >= 0)
            ApplyRecords(data, size, 8 + 4 * static_cast<std::size_t>(Psu), Msu,
                         MemorySwitchNumberTable, 20, MemoryData);
    }
    // Set after the records so that no value for switch 14 can replace it; the knife size test
    // therefore applies to all parsed data.
    MemoryData[18] = 1;
}

bool ReadPatternParameterFile(int16_t* PatternData, int16_t* MemoryData) {
    std::FILE* f = std::fopen("Kfn2630_prm.bin", "rb");
    // Both arrays are left untouched here. A file that opens but is empty or too short still
    // returns true, with defaults for whatever it does not supply.
    if (!f) return false;
    std::vector<unsigned char> data;
    unsigned char chunk[4096];
    std::size_t n = 0;
    // Announced counts are at most 2 x 32767 records of 4 bytes.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() < (1u << 20))
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    ParsePatternParameters(data.data(), data.size(), PatternData, MemoryData);
    return true;
}

int16_t CheckPatternParameters(const int16_t* PatternData, const int16_t* MemoryData) {
    const int shape = PatternData[0];
    // The default knife value of 3200 exceeds P2 in every default row, so unless the data brings a
    // smaller switch 13 or a larger P2, shapes other than 33 are refused here.
    if (MemoryData[17] > PatternData[1] && MemoryData[18] != 0 && shape != 33)
        return kStatusKnifeTooLarge;
    if (shape >= 25 && shape <= 29) {
        // The height each 60 degree taper needs, sqrt(3) times its offset. Against P8 = 300 an
        // offset of 173 needs 299 and passes, while 174 needs 301 and is refused.
        const float a = static_cast<float>(PatternData[11] * 1.7320504188537598);
        const float b = static_cast<float>(PatternData[12] * 1.7320504188537598);
        // Through int first: a product beyond the int16 range wraps instead
        // of being an undefined conversion.
        const auto big = static_cast<int16_t>(static_cast<int>(a > b ? a : b));
        // The fraction is already cut off: offset 70 against P8 = 121 compares as 121 and passes,
        // though the exact need is 121.24. FitOffset lowers such an offset, here to 60.
        if (big > PatternData[7]) return kStatusOffsetsDoNotFit;
    }
    return kStatusOk;
}

int16_t CheckParameterRanges(const int16_t* PatternData, const int16_t* MemoryData) {
    auto P = [&](int n) { return static_cast<int>(PatternData[n - 1]); };
    const int shape = P(1);
    // Shapes 34 to 49 do have a default row but end here.
    if (shape < 0 || shape > 33) return kStatusNoBuilder;
    // Rounds down to tens before comparing: 209 counts as 200 and is refused, 210 is accepted.
    if ((MemoryData[17] / 10) * 10 <= 200) return kStatusBadParameter;  // knife list
    const bool underlay = P(27) > 0;
    // P28 is the step of the underlay loops, which would not end with a step of zero.
    if (underlay && P(28) <= 0) return kStatusBadParameter;
    if ((underlay || P(38) == 1) && P(30) <= 0) return kStatusBadParameter;
    // Generic shapes need only these two pitches besides the common checks, so they leave before
    // the tests for the ends.
    if (sq5::IsGenericShape(shape)) {
        if (P(65) <= 0 || P(67) <= 0) return kStatusBadParameter;
        return kStatusOk;
    }
    // These become pitches by which builders divide and step, so zero must not get through.
    if (P(7) <= 0 || P(21) <= 0) return kStatusBadParameter;
    if (P(38) == 1 && P(40) <= 0) return kStatusBadParameter;
    if (IsRadialShape(shape) && (P(19) < 0 || P(19) > 8)) return kStatusBadParameter;
    if (sq5::FirstEndOf(shape) == sq5::FirstEnd::Eyelet && (P(15) < 0 || P(15) > 8))
        return kStatusBadParameter;
    if (UsesBarPitch36(shape) && P(36) < 0) return kStatusBadParameter;
    return kStatusOk;
}

void DispatchShape(KfnContext& ctx) {
    int16_t status = CheckPatternParameters(ctx.PatternData, ctx.MemoryData);
    if (status == kStatusOk) status = CheckParameterRanges(ctx.PatternData, ctx.MemoryData);
    if (status != kStatusOk) {
        // Only the status word is written on refusal; the rest of the buffer keeps its former
        // contents.
        ctx.Buffer[0] = status;
        return;
    }
    ctx.pPatternData_Now = 1;
    SeedChangedParameters(ctx);
    ctx.M_PD.w = ctx.P(5);
    // The parameters hold tenths of a pitch unit: P21 = 300 becomes 30.0. Builders read these
    // copies, so a later change to P7 or P21 does not reach them by itself.
    ctx.M_PD.p7 = static_cast<float>(ctx.P(7) / 10.0);
    ctx.M_PD.p21 = static_cast<float>(ctx.P(21) / 10.0);
    ctx.M_PD.p65 = static_cast<float>(ctx.P(65) / 10.0);
    ctx.M_PD.p67 = static_cast<float>(ctx.P(67) / 10.0);
    ctx.MeanSlotWidth = static_cast<int16_t>((ctx.P(3) + ctx.P(4)) / 2);
    if (ctx.MeanSlotWidth < 0) ctx.MeanSlotWidth = 5;
    // Has to come before the first step that can fail, or a status set in the buffer would be
    // wiped out.
    std::memset(ctx.Buffer, 0, sizeof(int16_t) * kBufferWords);

    const int shape = ctx.Shape();
    // The end builders start from the first end's start: a hole so long
    // that it does not fit a coordinate is refused before any of them runs.
    if (shape >= 0 && shape <= 29) sq5::StoreCoord(ctx, sq5::kfn2::FirstEndStartYWide(ctx));
    // Stops before any builder when the start height was refused above.
    if (ctx.Failed()) return;
    if (shape >= 0 && shape <= 29) GenerateShape(ctx);
    else if (shape == 32) BuildDoubleShape(ctx);
    else BuildGenericShape(ctx);  // 30, 31, 33
}

namespace {

// Positions are word indexes into the buffer, with 0 meaning none yet; this works because word 0
// is never the start of a record. R is the stitch count at the last knife drop.
struct PostPassState {
    int sew = 0;
    int R = 0;
    std::size_t movDat = 0;    // body of the last point record
    std::size_t lastSew = 0;   // body of the last sew record
    std::size_t lastTrim = 0;
    std::size_t closeKnife = 0;
    std::size_t closeMov = 0;
};

int16_t SpeedOf(const KfnContext& ctx, int kind) {
    // Kinds 1 and 14 slow down only if there is underlay: with the default values they run at P37
    // = 2000, otherwise at P64 = 3600.
    if (kind == 1 || kind == 14) return ctx.P(27) != 0 ? ctx.P(37) : ctx.P(64);
    if (kind == 10 || kind == 11) return ctx.P(37);
    return ctx.P(64);
}

void FinishPoint(KfnContext& ctx, std::size_t pos) {
    int16_t* w = ctx.Buffer + pos;
    // P6 is a percentage applied to positive values only: 1270 at P6 = 110 becomes 1397. The
    // product is formed as int and StoreCoord takes the result, so it is not narrowed before that.
    if (w[2] > 0) w[2] = sq5::StoreCoord(ctx, w[2] * ctx.P(6) / 100);
    w[4] = SpeedOf(ctx, w[3] & 0xFF);
}

void CopyBody(int16_t* to, const int16_t* from) {
    for (int i = 0; i < 5; ++i) to[i] = from[i];
}

// Moves the last close knife behind the sewing: a feed from the last stitch
// to the point before that knife, the knife, and a feed back.
void RewriteTail(KfnContext& ctx, const PostPassState& s, std::size_t endPos) {
    // The new tail takes 6 + 2 + 6 + 1 + 1 = 16 words, starting on the old end mark.
    if (endPos + 16 > static_cast<std::size_t>(kBufferWords) || endPos > kBufferLimitWord) {
        ctx.Status() = kStatusBufferFull;
        return;
    }
    // Without a sewn point there is nothing to feed back to, so the knife stays where it is.
    if (s.lastSew == 0) return;
    int16_t saved[5];
    int16_t lastSew[5];
    // The bodies have already been scaled and given their speed, so they are copied as they are
    // and must not go through FinishPoint again.
    CopyBody(saved, ctx.Buffer + s.closeMov);
    CopyBody(lastSew, ctx.Buffer + s.lastSew);
    int16_t* b = ctx.Buffer;
    // Both words of the old knife record are marked as dropped instead of closing the gap, so all
    // other positions stay valid.
    b[s.closeKnife] = b[s.closeKnife + 1] = static_cast<int16_t>(kDroppedWord);
    // The tail brings its own trim mark, so the earlier one has to go.
    if (s.lastTrim != 0) b[s.lastTrim] = static_cast<int16_t>(kDroppedWord);
    std::size_t p = endPos;
    b[p] = static_cast<int16_t>(kCodeMovePoint);
    CopyBody(b + p + 1, saved);
    p += 6;
    b[p] = static_cast<int16_t>(kCodeKnifeDrop);
    b[p + 1] = 0;
    p += 2;
    b[p] = static_cast<int16_t>(kCodeMovePoint);
    CopyBody(b + p + 1, lastSew);
    p += 6;
    b[p++] = static_cast<int16_t>(kCodeTrimMark);
    b[p] = static_cast<int16_t>(kCodeEndMark);
}

}  // namespace

void PostProcessStitches(KfnContext& ctx) {
    PostPassState s;
    // Word 0 holds the status, so the records start at 1.
    std::size_t pos = 1;
    const auto words = static_cast<std::size_t>(kBufferWords);
    while (pos < words) {
        const auto code = static_cast<uint16_t>(ctx.Buffer[pos]);
        if (code == kCodeStartMark) {
            ++pos;
        } else if (code == kCodeSewPoint || code == kCodeMovePoint) {
            // A point record cut off by the end of the buffer is not touched.
            if (pos + 6 > words) break;
            if (code == kCodeSewPoint) {
                ++s.sew;
                s.lastSew = pos + 1;
            } else {
                // After a feed the next knife is measured against all stitches so far, so once 7
                // have been sewn it does not count as close.
                s.R = 0;
            }
            s.movDat = pos + 1;
            FinishPoint(ctx, pos);
            pos += 6;
        } else if (code == kCodeTrimMark) {
            s.lastTrim = pos;
            ++pos;
        } else if (code == kCodeKnifeDrop) {
            // Close means fewer than 7 stitches since the previous knife: drops at 20 and 24
            // stitches differ by 4, so the second is noted. A later close one replaces it, so only
            // the last is moved.
            if (s.sew - s.R < 7 && s.movDat != 0) {
                s.closeKnife = pos;
                s.closeMov = s.movDat;
            }
            s.R = s.sew;
            pos += 2;
        } else {
            // The end mark stops the walk here, and so does any unknown word, since its length
            // cannot be told.
            break;
        }
    }
    // The tail is written only over a real end mark; if the walk stopped elsewhere, the points
    // stay finished but no knife is moved.
    if (s.closeKnife != 0 && pos < words && static_cast<uint16_t>(ctx.Buffer[pos]) == kCodeEndMark)
        RewriteTail(ctx, s, pos);
}

// The post-pass must run just once per generated buffer, because a second pass would apply the P6
// percentage again.
void GenerateButtonhole(KfnContext& ctx) {
    DispatchShape(ctx);
    if (ctx.Status() == kStatusOk) PostProcessStitches(ctx);
}
