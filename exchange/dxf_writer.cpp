/*
 * Writes a document's sewing list as DXF text, built up in one string. WriteDxf lays down a table
 * section declaring layer 0, then the entities section, where WriteDxfPolylines adds one polyline
 * per sewing element other than feeds. All output passes through WriteDxfPair, so numbers are
 * formatted to text beforehand.
 */
#include <charconv>
#include <string>

#include "exchange/dxf_format.h"

namespace sq5 {
namespace {

// A group code and its value take a line each; callers pass the code already padded to three
// characters.
void WriteDxfPair(std::string& out, std::string_view code, std::string_view value) {
  out.append(code).append("\r\n").append(value).append("\r\n");
}

// "%.6f" without regard to the process locale.
std::string Fixed6(double v) {
  // The largest double needs 309 digits, a point, six decimals and a sign, so 400 characters are
  // enough.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return "0.000000";
  std::string text(buf, r.ptr);
  // For example, -0.0000001 rounds to "-0.000000" and loses its sign, while "-0.000001" has
  // another digit and keeps it.
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);  // no "-0.000000"
  return text;
}

std::string Int6(int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6d", v);
  return buf;
}

void WriteDxfPolylines(std::string& out, const CVRD42KDoc& doc, int resolution) {
  const double r = resolution * 0.001;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind == kSewFeed) continue;
    const bool closed = s->startPoint.x == s->endPoint.x && s->startPoint.y == s->endPoint.y;
    WriteDxfPair(out, "  0", "POLYLINE");
    WriteDxfPair(out, "  8", "0");
    WriteDxfPair(out, " 66", Int6(1));
    WriteDxfPair(out, " 10", "0.000000");
    WriteDxfPair(out, " 20", "0.000000");
    WriteDxfPair(out, " 30", "0.000000");
    WriteDxfPair(out, " 70", Int6(closed ? 1 : 0));
    // Never past the step list, whatever the needle count says.
    const size_t n = s->needleCount > 0
                         ? std::min(static_cast<size_t>(s->needleCount), std::max<size_t>(s->steps.size(), 1))
                         : 0;
    // Steps are relative, so a running sum gives each vertex: at resolution 100, r is 0.1, and a
    // start x of 50 followed by a step of 20 gives 5.0, then 7.0.
    double x = s->startPoint.x * r, y = s->startPoint.y * r;
    // The first vertex is the start point and steps[0] is not read, so an element without steps
    // still yields one vertex if its needle count is positive.
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) {
        x += s->steps[i].x * r;
        y += s->steps[i].y * r;
      }
      WriteDxfPair(out, "  0", "VERTEX");
      WriteDxfPair(out, "  8", "0");
      WriteDxfPair(out, " 10", Fixed6(x));
      WriteDxfPair(out, " 20", Fixed6(y));
      WriteDxfPair(out, " 30", "0.000000");
    }
    WriteDxfPair(out, "  0", "SEQEND");
  }
}

}  // namespace

std::string WriteDxf(const CVRD42KDoc& doc, int resolution) {
  std::string out;
  WriteDxfPair(out, "  0", "SECTION");
  WriteDxfPair(out, "  2", "TABLES");
  WriteDxfPair(out, "  0", "TABLE");
  WriteDxfPair(out, "  2", "LAYER");
  WriteDxfPair(out, " 70", "1");
  WriteDxfPair(out, "  0", "LAYER");
  WriteDxfPair(out, "  2", "0");
  WriteDxfPair(out, " 70", "         0");
  WriteDxfPair(out, " 62", Int6(7));
  WriteDxfPair(out, "  6", "CONTINUOUS");
  WriteDxfPair(out, "  0", "ENDTAB");
  WriteDxfPair(out, "  0", "ENDSEC");
  WriteDxfPair(out, "  0", "SECTION");
  WriteDxfPair(out, "  2", "ENTITIES");
  WriteDxfPolylines(out, doc, resolution);
  WriteDxfPair(out, "  0", "ENDSEC");
  WriteDxfPair(out, "  0", "EOF");
  return out;
}

}  // namespace sq5
