/*
 * Answers questions about command marks: their letters, the chains they belong to, the mark under
 * a point and the place of the origin mark. A chain is found by its head, either from an element's
 * paired head and needle arrays or from the document's command list, and is then followed through
 * the next links.
 */
#include "view/marks.h"
#include "kernel/rounding.h"


namespace sq5 {

const char* CommandMarkLetter(int kind) {
  static const char* const kLetters[30] = {
      nullptr, "G", "K", "C", "S", "H", "R", "O", "I", "D", "T", "P", "1", "E", "2",
      "A",     "#", "-", "<", "F", "=", "]", "V", "J", "@", "U", "B", "M", "X", "Y"};
  // The kind is the table index, for example 3 gives "C", so the range is checked before the
  // lookup.
  if (kind < 1 || kind > 29) return nullptr;
  return kLetters[kind];
}

CMachine* CommandChainAt(const CSewing& element, int needle) {
  // The two arrays are read in pairs; the shorter one sets the limit if their lengths differ.
  const size_t n = std::min(element.chainHeads.size(), element.chainNeedleIndexes.size());
  for (size_t k = 0; k < n; ++k)
    if (element.chainNeedleIndexes[k] == needle) return element.chainHeads[k];
  return nullptr;
}

CMachine* PatternChainHead(const CVRD42KDoc& doc) {
  for (CMachine* command : doc.commandList)
    if (command->owner == nullptr && command->prev == nullptr) return command;
  return nullptr;
}

CMachine* LastCommandAt(const CVRD42KDoc& doc, int kind, const CSewing* element, int needle) {
  CMachine* command = element != nullptr ? CommandChainAt(*element, needle) : PatternChainHead(doc);
  // Overwritten at each match, so the last one in the chain remains.
  CMachine* found = nullptr;
  // A chain never holds more commands than the document does; the bound
  // stops a damaged (circular) chain.
  for (ptrdiff_t guard = doc.commandList.GetCount() + 1; command != nullptr && guard > 0;
       command = command->next, --guard)
    if (kind == 0 || command->kind == kind) found = command;
  return found;
}

bool MarkBoxContains(const CMachine& command, int x, int y) {
  // Both edges count: a mark at x = 100 takes in 93 to 107, 15 units, which equals kMarkSpacing.
  return x >= command.markPoint.x - kMarkHalfSize && x <= command.markPoint.x + kMarkHalfSize &&
         y >= command.markPoint.y - kMarkHalfSize && y <= command.markPoint.y + kMarkHalfSize;
}

CMachine* FindCommandMarkAt(const CVRD42KDoc& doc, int x, int y) {
  // Where boxes overlap, the earlier command in the list wins.
  for (CMachine* command : doc.commandList)
    if (CommandMarkLetter(command->kind) != nullptr && MarkBoxContains(*command, x, y))
      return command;
  return nullptr;
}

bool PositionMarkPoint(IntPoint origin, IntPoint layerOffset, int offsetRemoved, double zoom,
                       IntPoint* out) {
  // 64-bit, so adding the offset cannot overflow.
  int64_t x = origin.x, y = origin.y;
  if (offsetRemoved != 0) {
    // With the offset removed, (0, 0) is the layer's origin and the offset is added back: origin
    // (10, 0), offset (100, 50) and zoom 0.5 give (55, 25). On false, out is left unwritten.
    if (origin.x == 0 && origin.y == 0) return false;
    x += layerOffset.x;
    y += layerOffset.y;
  } else if (origin.x == layerOffset.x && origin.y == layerOffset.y) {
    return false;
  }
  out->x = RoundHalfAway(static_cast<double>(x) * zoom);
  out->y = RoundHalfAway(static_cast<double>(y) * zoom);
  return true;
}

}  // namespace sq5
