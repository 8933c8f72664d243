// Machine-control codes, reverse sewing (M26) and the colour-change and
// easing commands of the DAT interpretation.
#include <algorithm>

#include "app/message_ids.h"
#include "exchange/dat_interpret.h"
#include "machinedata/conversion_state.h"
#include "platform/state_reset.h"

namespace {

// The words of a command group up to the next code or LF, left unread.
int SkipCommandGroup(DatText& text, size_t afterCode) {
  // The parameter check may have read part of the group, so the skip starts again right after the
  // code. The result 1 reaches InterpretVectorData as one faulty group; -1 ends the read.
  text.Seek(afterCode);
  return SkipDatParameterWords(text, 1) == 0 ? 1 : -1;
}

// The X parameter of G04 (at most 4 characters, no point) or M75 (one
// character, no point). 1 with the value, 0 when it is malformed.
int ReadDatXParameter(DatText& text, int maxLength, int* value) {
  // ReadDatWordLetter leaves the letter unread and ReadDatNumber then takes letter and number
  // together. On 0 the text may stand inside the group, so the caller has to seek back.
  int letter = 0;
  if (!ReadDatWordLetter(text, &letter) || letter != 'X') return 0;
  DatNumber n;
  const int length = ReadDatNumber(text, &n, 'X');
  if (length < 1 || length > maxLength || n.point) return 0;
  *value = DatToInt(n.value);
  return 1;
}

// P1 X of M61: P once, one character, value 1; X once, no point, at most
// 4 characters (the writer writes at most 3; files with 4 are read as
// well); either order. 1 with X, 0 when malformed.
int ReadDatPOneX(DatText& text, int* value) {
  // The two flags turn a second P or X into a refusal. The first other letter ends the loop
  // unread. P1 X120 and X120 P1 both give 120, while P2 X120 and X120 alone give 0.
  bool p = false, x = false;
  for (;;) {
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter)) return 0;
    if (letter != 'P' && letter != 'X') break;
    DatNumber n;
    const int length = ReadDatNumber(text, &n, letter);
    if (letter == 'P') {
      if (p || length != 1 || n.point || DatToInt(n.value) != 1) return 0;
      p = true;
    } else {
      if (x || length < 1 || length > 4 || n.point) return 0;
      x = true;
      *value = DatToInt(n.value);
    }
  }
  return p && x ? 1 : 0;
}

// The chain of an element that stands at a needle index, or -1.
int ChainSlotAt(const CSewing& element, int needle) {
  // chainNeedleIndexes runs parallel to chainHeads, so the slot found here also gives the first
  // command of that chain.
  for (size_t i = 0; i < element.chainNeedleIndexes.size(); ++i)
    if (element.chainNeedleIndexes[i] == needle) return static_cast<int>(i);
  return -1;
}

// A command at the first needle point of the last sewing element. 0 or -1.
int CreateDatMachineCommand(int kind, int parameter) {
  CSewing* element = LastDatSewing();
  // Without a sewing element there is nothing to attach the command to; this counts as success.
  if (element == nullptr) return 0;
  CMachine* command = NewMachine();
  if (command == nullptr) {
    g_DataErrorCode = sq5::kMsgMemory;
    return -1;
  }
  g_DatRead.doc->commandList.AddTail(command);
  command->kind = static_cast<uint8_t>(kind);
  command->flag = 1;
  command->parameter1 = parameter;
  command->owner = element;
  command->needleIndex = 0;
  // The commands at one needle point form a linked chain. An existing chain at needle 0 gets the
  // new command at its tail, which keeps the order of creation. Otherwise a new chain goes to the
  // front of both parallel arrays, and only then does the number of command points grow.
  const int slot = ChainSlotAt(*element, 0);
  if (slot >= 0) {
    CMachine* tail = element->chainHeads[slot];
    while (tail->next != nullptr) tail = tail->next;
    tail->next = command;
    command->prev = tail;
  } else {
    element->chainHeads.insert(element->chainHeads.begin(), command);
    element->chainNeedleIndexes.insert(element->chainNeedleIndexes.begin(), 0);
    ++element->commandPointCount;
  }
  // The current point is lent to the marker placement and put back, because the next motion starts
  // from g_ConvPrevPos and not from the start of this element.
  const IntPoint saved = g_ConvPrevPos;
  g_ConvPrevPos = element->startPoint;
  PlaceElementCommandMarker(command);
  g_ConvPrevPos = saved;
  g_ConversionState.chainOpen = 0;
  return 0;
}

// Absolute needle points of an element read from DAT (its display points
// are the absolute positions).
const auto& NeedlesOf(const CSewing& element) { return element.displayPoints; }

// Fills a reverse element with `count` needle points `points`.
void FillReverse(CSewing* reverse, const std::vector<IntPoint>& points, IntPoint firstStep) {
  // The points must not be empty, as the first and last are read. firstStep leads to points[0], so
  // there are as many steps as points. Points (30,0), (20,0), (10,0) with a first step of (0,0)
  // give the steps (0,0), (-10,0), (-10,0).
  reverse->needleCount = static_cast<int32_t>(points.size());
  reverse->displayPoints = points;
  reverse->pointCodes.assign(points.size(), 0);
  reverse->steps.clear();
  reverse->steps.push_back(firstStep);
  for (size_t i = 1; i < points.size(); ++i)
    reverse->steps.push_back(IntPoint{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y});
  reverse->startPoint = points.front();
  reverse->endPoint = points.back();
  reverse->maxPoint = reverse->minPoint = points.front();
  for (const IntPoint& p : points) {
    reverse->maxPoint = IntPoint{std::max(reverse->maxPoint.x, p.x), std::max(reverse->maxPoint.y, p.y)};
    reverse->minPoint = IntPoint{std::min(reverse->minPoint.x, p.x), std::min(reverse->minPoint.y, p.y)};
  }
  // The count of moves is one less than the points. It replaces the number asked for by the M26,
  // which may be larger than the base element allows.
  if (CAtrPntSew* a = reverse->AttributeAs<CAtrPntSew>()) a->backTackCount = reverse->needleCount - 1;
}

// The reverse element waiting for the element after it.
struct ReverseState {
  CSewing* pendingReverse = nullptr;
};
ReverseState g_reverseState;
// A reference to the member, so the reset that assigns a fresh ReverseState also clears what this
// name reads.
CSewing*& g_PendingReverse = g_reverseState.pendingReverse;
const sq5::StateReset kDatReverseReset("exchange/dat reverse", sq5::kStateOrderExchange,
                                       [] { g_reverseState = ReverseState{}; });

// End back-tack: back over the last stitches of base. 1 or 0 (132).
int BuildEndReverse(CSewing* reverse, CSewing* base, int stitches) {
  if (base == nullptr || base->kind == kSewBackTack || base->kind == kSewFeed) {
    g_DataErrorCode = sq5::kMsgBackTackData;
    return 0;
  }
  const auto& b = NeedlesOf(*base);
  // A number of stitches needs one point more. With X3 and a base of 5 needle points, 4 points are
  // taken from the end backwards: b[4], b[3], b[2], b[1]. A base with fewer points limits the
  // count.
  const int count = std::min<int>(stitches + 1, static_cast<int>(b.size()));
  std::vector<IntPoint> points;
  for (int k = 0; k < count; ++k) points.push_back(b[b.size() - 1 - k]);
  // Added and not assigned, so the 1 set by a start back-tack stays: an element with both
  // back-tacks holds 3.
  base->backTackFlags = static_cast<uint8_t>(base->backTackFlags + 2);
  reverse->backTackFlags = 2;
  reverse->baseElement = base;
  FillReverse(reverse, points, IntPoint{0, 0});
  // Sewing goes on from where the back-tack ends, not from the end of the base element. The first
  // step above is zero because the back-tack begins on the last needle point of the base.
  g_ConvPos = g_ConvPrevPos = reverse->endPoint;
  return 1;
}

// A start back-tack is sewn just before its element. Feeds read between
// the M26 and the element (after a sewing motion that was skipped as
// faulty) go before it: each of them starts where the element before it
// ends, and the back-tack starts from the last of them.
void PlaceReverseBeforeBase(CTypedPtrList<CSewing*>& list, CSewing* reverse) {
  // The base must be the tail of the list, as it is when ResolvePendingReverseSewing passes
  // LastDatSewing.
  POSITION pos = list.GetTailPosition();
  const POSITION basePos = pos;
  list.GetPrev(pos);
  if (pos == nullptr || list.GetAt(pos) == reverse) return;
  while (pos != nullptr && list.GetAt(pos) != reverse) list.GetPrev(pos);
  if (pos == nullptr) return;
  // Moves the back-tack over the feeds in between: back-tack, feed, base becomes feed, back-tack,
  // base.
  list.RemoveAt(pos);
  list.InsertBefore(basePos, reverse);
}

// Start back-tack: from needle point n of base back to its start.
int BuildStartReverse(CSewing* reverse, CSewing* base, int stitches) {
  if (base == nullptr || base->kind == kSewNone || base->kind == kSewFeed) {
    g_DataErrorCode = sq5::kMsgBackTackData;
    return 0;
  }
  // Cleared here because InterpretVectorData refuses a text that ends with a back-tack still
  // waiting for its element.
  g_DatState.reversePending = 0;
  PlaceReverseBeforeBase(g_DatRead.doc->sewingList, reverse);
  const auto& b = NeedlesOf(*base);
  // With X2 the points are b[2], b[1], b[0], so the back-tack ends where the element starts.
  const int count = std::min<int>(stitches + 1, static_cast<int>(b.size()));
  std::vector<IntPoint> points;
  for (int k = count - 1; k >= 0; --k) points.push_back(b[k]);
  base->backTackFlags = 1;
  reverse->backTackFlags = 1;
  reverse->baseElement = base;
  // The first step leads from the start of the base out to needle point n. With b[0] at (0,0) and
  // b[2] at (40,0) it is (40,0).
  FillReverse(reverse, points, IntPoint{points.front().x - points.back().x,
                                        points.front().y - points.back().y});
  // The base is sewn after its start back-tack, so the current point is the end of the base.
  g_ConvPos = g_ConvPrevPos = base->endPoint;
  return 1;
}

// 0 accepted, 1 faulty, -1 failure (132 for a reverse after a reverse).
int CheckReverseSewingPlace(DatText& text) {
  // Reads ahead in two passes, first the words of the M26 itself and then, for a start back-tack,
  // the codes after it. There is one exit, which puts the text back, since the caller reads the
  // same words again.
  const size_t start = text.Tell();
  int result = 0;
  int xs = 0;
  for (;;) {
    int letter = 0;
    const int next = NextDatGroupLetter(text, &letter);
    if (next <= 0) {
      if (next < 0) result = -1;
      break;
    }
    DatNumber n;
    // S and T may stand in the group. Another letter, an unreadable number, a second X or, by the
    // test below, no X at all makes it faulty.
    if ((letter != 'X' && letter != 'S' && letter != 'T') || !ReadDatNumber(text, &n, letter) ||
        (letter == 'X' && ++xs > 1)) {
      result = 1;
      break;
    }
  }
  if (result == 0 && xs == 0) result = 1;
  if (result == 0 && DatCodeIs(0, "M26")) {
    g_DataErrorCode = sq5::kMsgBackTackData;
    result = -1;
  }
  if (result == 0) {
    const CSewing* last = LastDatSewing();
    // An end back-tack needs a normal or point sewing element as the last one, with no feed code
    // after it. In the other cases the M26 is taken as a start back-tack.
    const bool endTack = last != nullptr && (last->kind == kSewNormal || last->kind == kSewPoint) &&
                         !DatCodeIs(0, "G00") && !DatCodeIs(0, "   ");
    if (!endTack) {
      // A start back-tack needs a sewing motion before the next feed or end.
      result = 1;
      text.Seek(start);
      for (;;) {
        int letter = 0;
        if (!ReadDatWordLetter(text, &letter)) break;
        if (letter == '\n') {
          // The LF has to be taken, or the loop would find it again without end.
          text.Get();
          continue;
        }
        if (letter == 'G' || letter == 'M') {
          const int cls = ClassifyDatCode(text, letter);
          if (cls < 0) break;
          const int n = g_DatState.lastCodeNumber;
          // G01, G02, G03, G26 and M25 sew: one of them coming first gives the back-tack its
          // element.
          if (letter == 'G' ? (n == 1 || n == 2 || n == 3 || n == 26) : n == 25) {
            result = 0;
            break;
          }
          // A feed, the end of the pattern or another M26 coming first leaves the result at 1. M27
          // and M28 count as feeds here because they are built as such.
          if (letter == 'G' ? n == 0 : (n == 2 || n == 26 || n == 27 || n == 28)) break;
          continue;
        }
        DatNumber n;
        if (!ReadDatNumber(text, &n, letter)) break;
      }
    }
  }
  text.Seek(start);
  return result;
}

}  // namespace

// Returns 0 when the command was added, 1 when a malformed group was skipped and is to be counted,
// and -1 when the read has to end.
int InterpretDatCommandCode(DatText& text, size_t codeAt, int kind) {
  DatState& d = g_DatState;
  const size_t afterCode = text.Tell();
  int value = 0;
  // These parameters are checked before the line's command place is taken, so a malformed group
  // can be skipped without blocking a later command in the same line.
  if (kind == kCmdDelay || kind == kCmdKnifeCentre) {
    if (!ReadDatXParameter(text, kind == kCmdDelay ? 4 : 1, &value) ||
        (kind == kCmdKnifeCentre && value != 1 && value != 2))
      return SkipCommandGroup(text, afterCode);
    // X1 keeps the kind passed in and X2 changes it; the number itself is still stored as the
    // parameter.
    if (kind == kCmdKnifeCentre && value == 2) kind = kCmdKnifeCorner;
  } else if (kind == kCmdActiveTension) {
    if (!ReadDatPOneX(text, &value)) return SkipCommandGroup(text, afterCode);
  }
  (void)codeAt;
  if (d.commandInLine) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  d.commandInLine = 1;
  if (kind == kCmdExternalInput || kind == kCmdExternalOutput) {
    // Read after the command place is taken: a malformed X here ends the read and is not skipped
    // as a faulty group.
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter) || letter != 'X') {
      g_DataErrorCode = sq5::kMsgParameterError;
      return -1;
    }
    DatNumber n;
    const int length = ReadDatNumber(text, &n, 'X');
    if (length < 1 || length > 4) return -1;
    value = std::clamp(DatToInt(n.value), 0, 255);
  } else if (kind == kCmdDelay) {
    // Rounded to hundreds: X249 becomes 2, X250 becomes 3.
    value = std::clamp((value + 50) / 100, 0, 255);
  }
  CMachine* command;
  // While the current code is blank the command goes to the document and not to a sewing element.
  const bool docLevel = DatCodeIs(0, "   ");
  if (docLevel) {
    command = AppendMachineCommand(LastDatCommand(), kind);
  } else {
    command = AttachMachineCommand(LastDatSewing(), LastDatCommand(), kind);
    // XXX marks a command after a motion. The motion's code is kept in slot 2, from which
    // ContinueOrStartDatSewing takes it back, so the same motion can go on in its element. A
    // second command in a row finds XXX and must not overwrite slot 2.
    if (!DatCodeIs(0, "XXX")) {
      SetDatCode(2, d.elementCode[0]);
      SetDatCode(0, "XXX");
    }
  }
  if (command == nullptr) return -1;
  if (kind != kCmdThreadTrim && kind != kCmdStop && kind != kCmdAreaDivision)
    command->parameter1 = value;
  if (docLevel || g_ConvPrevPos == IntPoint{0, 0}) PlaceCommandMarker(command);
  else PlaceElementCommandMarker(command);
  return 0;
}

int AddDatColourAndEasing() {
  DatState& d = g_DatState;
  // ContinueOrStartDatSewing has already started a new element for a thread number other than 0,
  // so the colour change lands on the first needle of that element.
  if (d.threadNumber != d.threadNumberBefore) {
    if (CreateDatMachineCommand(kCmdColourChange, d.threadNumber) < 0) return -1;
    // Zero stands for no change waiting: a following line without T then compares equal and adds
    // no command.
    d.threadNumber = 0;
  }
  // In format 423 a motion does not continue an earlier element, so the easing is set anew for the
  // sewing built by each motion. It follows a colour change in the chain at needle 0.
  if (d.fileFormat == 423 && CreateDatMachineCommand(kCmdEasing, d.easingAmount) < 0) return -1;
  return 0;
}

int InterpretDatReverseSewing(DatText& text, size_t codeAt) {
  (void)codeAt;
  DatState& d = g_DatState;
  if (d.motionInLine) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  d.motionInLine = 1;
  const int place = CheckReverseSewingPlace(text);
  if (place < 0) return -1;
  // Skipping the whole group also passes over the lines that continue it with X.
  if (place == 1) return SkipDatGroup(text) < 0 ? -1 : 1;
  // Must be decided before the codes are shifted below, since slot 0 then holds M26.
  const bool pending = DatCodeIs(0, "G00") || DatCodeIs(0, "   ");
  // Taken before the reverse element enters the list, where LastDatSewing would find the reverse
  // itself.
  CSewing* base = LastDatSewing();
  SetDatCode(1, d.elementCode[0]);
  SetDatCode(0, "M26");
  int stitches = 0;
  bool xRead = false;
  for (;;) {
    int letter = 0;
    const int next = NextDatGroupLetter(text, &letter);
    if (next < 0) return -1;
    if (next == 0) break;
    DatNumber n;
    if (letter == 'X') {
      if (xRead || !ReadDatNumber(text, &n, 'X')) {
        g_DataErrorCode = sq5::kMsgParameterError;
        return -1;
      }
      xRead = true;
      stitches = std::clamp(DatToInt(n.value), 0, kMaxNeedleMoves);
    } else if ((letter == 'S' || letter == 'T') && ReadDatNumber(text, &n, letter)) {
      continue;
    } else {
      return -1;
    }
  }
  CSewing* reverse = NewSewingForImport(0, nullptr);
  if (reverse == nullptr) return -1;
  reverse->kind = kSewBackTack;
  CAtrPntSew* a = NewAtrPntSew();
  if (a == nullptr) {
    g_DataErrorCode = sq5::kMsgMemory;
    return -1;
  }
  a->speed = g_ConversionState.sewSpeed;
  a->backTackCount = stitches;
  reverse->attribute = a;
  StartSewingAtCurrentPoint(nullptr, reverse, 0);
  // The element to tack is not read yet. The stitch count waits in the attribute until
  // ResolvePendingReverseSewing reads it, and the colour and easing follow with the motion that
  // completes the back-tack.
  if (pending) {
    d.reversePending = 1;
    g_PendingReverse = reverse;
    reverse->attribute = a;
    g_ConversionState.chainOpen = 0;
    return 0;
  }
  if (!BuildEndReverse(reverse, base, stitches)) return -1;
  g_ConversionState.chainOpen = 0;
  return AddDatColourAndEasing();
}

int ResolvePendingReverseSewing() {
  // Having nothing to resolve is success, because InterpretDatMotion calls this after motions
  // other than feeds, whether or not a back-tack waits.
  if (!g_DatState.reversePending || g_PendingReverse == nullptr) return 1;
  CSewing* reverse = g_PendingReverse;
  g_PendingReverse = nullptr;
  const CAtrPntSew* a = reverse->AttributeAs<CAtrPntSew>();
  return BuildStartReverse(reverse, LastDatSewing(), a != nullptr ? a->backTackCount : 0);
}

int SnapEndsToReverseSewing(CVRD42KDoc& doc) {
  g_PendingReverse = nullptr;
  CSewing* previous = nullptr;
  for (CSewing* s : doc.sewingList) {
    // This meets start back-tacks: an end back-tack follows normal or point sewing, not a feed.
    if (s->kind == kSewBackTack && previous != nullptr && previous->kind == kSewFeed &&
        !previous->steps.empty() && !s->steps.empty()) {
      // The feed ended at the start of the element, but the back-tack begins at needle point n.
      // The feed is led straight there and the back-tack's first step becomes zero. With a feed
      // end of (100,0) and a back-tack start of (140,0), a last feed step of (60,0) becomes
      // (100,0).
      const IntPoint d{s->startPoint.x - previous->endPoint.x, s->startPoint.y - previous->endPoint.y};
      previous->endPoint = s->startPoint;
      if (!previous->displayPoints.empty()) previous->displayPoints.back() = s->startPoint;
      previous->steps.back().x += d.x;
      previous->steps.back().y += d.y;
      s->steps[0] = IntPoint{0, 0};
      // The box is widened to take in the new end; it does not shrink when the feed becomes
      // shorter.
      previous->maxPoint = IntPoint{std::max(previous->maxPoint.x, s->startPoint.x),
                                    std::max(previous->maxPoint.y, s->startPoint.y)};
      previous->minPoint = IntPoint{std::min(previous->minPoint.x, s->startPoint.x),
                                    std::min(previous->minPoint.y, s->startPoint.y)};
    }
    previous = s;
  }
  LayoutCommandMarkers(doc);
  return 1;
}
