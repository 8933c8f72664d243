// What a fuzz target that writes what it accepted holds the writer to:
// whatever the writer wrote with success, its own reader takes back whole.
// A reader that refuses the bytes, or reads back less of the pattern than
// was written, stops the run as a finding.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "app/document.h"

// The needle drops of the sewing (feeds left out), a drop where the needle
// already stands counted once: a reader may cut or join elements otherwise,
// or split long steps into more, but never drops one.
inline size_t SewnDropCount(const CVRD42KDoc& doc) {
  size_t count = 0;
  bool any = false;
  IntPoint at{0, 0}, last{0, 0};
  for (const CSewing* s : doc.sewingList) {
    for (size_t i = 0; i < s->steps.size(); ++i) {
      at = IntPoint{static_cast<int32_t>(static_cast<uint32_t>(at.x) + static_cast<uint32_t>(s->steps[i].x)),
                    static_cast<int32_t>(static_cast<uint32_t>(at.y) + static_cast<uint32_t>(s->steps[i].y))};
      if (s->kind == kSewFeed) continue;
      if (any && at == last) continue;
      any = true;
      last = at;
      ++count;
    }
  }
  return count;
}

inline void RequireRead(const char* what, int read) {
  if (read == 0) return;
  std::fprintf(stderr, "%s: written with success, refused by its reader (%d)\n", what, read);
  std::abort();
}

// Stops the run when the reader refused what the writer wrote (`read` not
// 0) or read back fewer drops than were written (formats that hold the
// needle drops: machine data, vector files).
inline void RequireReadBack(const char* what, int read, const CVRD42KDoc& written, const CVRD42KDoc& back) {
  RequireRead(what, read);
  const size_t wrote = SewnDropCount(written), came = SewnDropCount(back);
  if (came < wrote) {
    std::fprintf(stderr, "%s: %zu needle drops written, %zu read back\n", what, wrote, came);
    std::abort();
  }
}

// The same for a format that holds the shapes and sews them again at their
// pitch (DAT vector data), whose drops may lie otherwise: every sewing
// element written ends on a point of the pattern read back (a drop or a
// feed's point).
inline void RequireShapesReadBack(const char* what, int read, const CVRD42KDoc& written,
                                  const CVRD42KDoc& back) {
  RequireRead(what, read);
  std::set<std::pair<int32_t, int32_t>> reached;
  IntPoint at{0, 0};
  for (const CSewing* s : back.sewingList)
    for (const IntPoint& step : s->steps) {
      at = IntPoint{static_cast<int32_t>(static_cast<uint32_t>(at.x) + static_cast<uint32_t>(step.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(at.y) + static_cast<uint32_t>(step.y))};
      reached.emplace(at.x, at.y);
    }
  at = IntPoint{0, 0};
  int number = 0;
  for (const CSewing* s : written.sewingList) {
    ++number;
    for (const IntPoint& step : s->steps)
      at = IntPoint{static_cast<int32_t>(static_cast<uint32_t>(at.x) + static_cast<uint32_t>(step.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(at.y) + static_cast<uint32_t>(step.y))};
    if (s->kind == kSewFeed || s->steps.empty() || reached.count({at.x, at.y}) != 0) continue;
    std::fprintf(stderr, "%s: sewing element %d ends at (%d, %d), which the pattern read back does not reach\n",
                 what, number, at.x, at.y);
    std::abort();
  }
}
