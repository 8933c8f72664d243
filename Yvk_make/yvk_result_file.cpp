/*
 * Turns a stitch list, or the code of the failure that prevented one, into the result file. A
 * positive result is the number of points to write; otherwise the file holds just a status word,
 * two zero words and the two marks, so its reader can still tell what happened. Each point becomes
 * a marked record followed by entries for its codes. The index u into the speed table is carried
 * from point to point, which makes the speed climb after a start or a feed.
 */
#include "yvk_result_file.h"

#include "yvk_files.h"
#include "yvk_result_units.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Each mark has the top bit set and is negative as an int16; 0x807D is stored as the bytes 7D 80.
constexpr std::int16_t kStartMark = static_cast<std::int16_t>(0x807D);
constexpr std::int16_t kSewPoint = static_cast<std::int16_t>(0x803F);
constexpr std::int16_t kMovePoint = static_cast<std::int16_t>(0x807E);
constexpr std::int16_t kEndMark = static_cast<std::int16_t>(0x80FD);

constexpr int kWrapSpeedBase = 6;
constexpr int kButtonLastSpeed = 5;
constexpr int kWrapLastSpeed = 11;

using SpeedTable = std::array<std::int16_t, 12>;

// Capped speeds for the first five stitches after a start or a feed, then the
// full speed: indexes 0 to 5 for the button passes, 6 to 11 for the wrap.
SpeedTable BuildSpeedTable(const YvkParameters& s, const YvkMachineValues& m)
{
    SpeedTable table{};
    for (int i = 0; i < 5; ++i) {
        // With a button speed of 1800, a cap of 600 gives 600, and a cap of 2500 leaves 1800.
        table[static_cast<std::size_t>(i)] = std::min(s.I(27), m.M(3 + i));
        table[static_cast<std::size_t>(6 + i)] = std::min(s.I(28), m.M(3 + i));
    }
    table[5] = s.I(27);
    table[11] = s.I(28);
    return table;
}

void AppendBody(std::vector<std::uint8_t>& out, const StitchPoint& point, std::int16_t speed)
{
    // Y goes before X. The body takes 10 bytes, or 12 with the mark in front of it.
    sq5::AppendInt16(out, static_cast<std::int16_t>(sq5::ToYvkResultUnits(point.Y)));
    sq5::AppendInt16(out, static_cast<std::int16_t>(sq5::ToYvkResultUnits(point.X)));
    out.push_back(point.kind);
    out.push_back(0);
    sq5::AppendInt16(out, speed);
    sq5::AppendInt16(out, 0);
}

// Returns the speed at u, then advances u until it reaches the full-speed entry of its group.
// Seven button stitches after a move use entries 0, 1, 2, 3, 4, 5 and 5. A move itself has speed 0
// and restarts the climb.
std::int16_t NextSpeed(const StitchPoint& point, const SpeedTable& table, int& u)
{
    if (point.kind == kKindShankWrap) {
        if (point.move != 0) {
            u = kWrapSpeedBase;
            return 0;
        }
        // When the wrap follows button stitches without a move, u may still be below 6 and is
        // raised to the first wrap entry.
        u = std::max(u, kWrapSpeedBase);
        const std::int16_t speed = table[static_cast<std::size_t>(u)];
        if (u < kWrapLastSpeed)
            ++u;
        return speed;
    }
    if (point.move != 0) {
        u = 0;
        return 0;
    }
    const std::int16_t speed = table[static_cast<std::size_t>(u)];
    if (u < kButtonLastSpeed)
        ++u;
    return speed;
}

void AppendPoint(std::vector<std::uint8_t>& out, const StitchPoint& point,
                 const SpeedTable& table, int& u)
{
    const std::int16_t speed = NextSpeed(point, table, u);
    sq5::AppendInt16(out, point.move != 0 ? kMovePoint : kSewPoint);
    AppendBody(out, point, speed);
    for (int i = 0; i < point.codeCount && i < 4; ++i) {
        const std::uint8_t code = point.codes[i];
        // A feed adds a move record at the same position with speed 0 and restarts the climb for
        // what follows. Another code takes a single word: code 5 becomes 0x8005.
        if (code == kCodeFeed) {
            sq5::AppendInt16(out, kMovePoint);
            AppendBody(out, point, 0);
            u = point.kind == kKindShankWrap ? kWrapSpeedBase : 0;
        } else {
            sq5::AppendInt16(out, static_cast<std::int16_t>(0x8000 + code));
        }
    }
}

// A coordinate outside the file's 16 bits would be stored as a different
// position: such a list is refused rather than written.
bool ListFitsResultFile(const std::vector<StitchPoint>& list, int count)
{
    for (int i = 0; i < count; ++i) {
        const StitchPoint& point = list[static_cast<std::size_t>(i)];
        if (!sq5::FitsYvkResultUnits(point.X) || !sq5::FitsYvkResultUnits(point.Y))
            return false;
    }
    return true;
}

} // namespace

std::int16_t YvkResultStatus(int result)
{
    // A positive result is a point count and means success. Codes without a case share status 2
    // with -1.
    if (result > 0)
        return 0;
    switch (result) {
    case 0: return 1;
    case -1: return 2;
    case -2: return 3;
    case -3: return 4;
    case kYvkRefusedParameters: return 5;
    case -6: return 12;
    case -11: return 12;  // a stream error while reading is an I/O error
    default: return 2;
    }
}

int WriteYvkResultFile(int result, const std::vector<StitchPoint>& list,
                       const YvkParameters& parameters, const YvkMachineValues& machine)
{
    // The count is compared with the list size first, because ListFitsResultFile indexes that many
    // points.
    if (result > 0 && (static_cast<std::size_t>(result) > list.size() ||
                       !ListFitsResultFile(list, result)))
        result = kYvkRefusedParameters;

    std::vector<std::uint8_t> out;
    sq5::AppendInt16(out, YvkResultStatus(result));
    sq5::AppendInt16(out, 0);
    sq5::AppendInt16(out, 0);
    sq5::AppendInt16(out, kStartMark);
    if (result > 0) {
        const SpeedTable table = BuildSpeedTable(parameters, machine);
        // A list may begin without a move, so u starts in the group of the first point. The call
        // to front is valid because result is positive and no larger than the list.
        int u = list.front().kind == kKindShankWrap ? kWrapSpeedBase : 0;
        for (int i = 0; i < result; ++i)
            AppendPoint(out, list[static_cast<std::size_t>(i)], table, u);
    }
    sq5::AppendInt16(out, kEndMark);

    sq5::YvkFile file;
    if (!file.OpenForWriting("Yvk514_outdt.bin"))
        return -101;
    file.Write(out.data(), out.size());
    if (!file.Finish()) {
        // A partly written result must not be taken for a whole one.
        std::remove("Yvk514_outdt.bin");
        return -101;
    }
    return 1;
}
