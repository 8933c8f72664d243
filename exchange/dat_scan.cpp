/*
 * Reads DAT text in two separate passes that share the line and block checks. ScanStandardFormat
 * checks the structure and finds the data kind and the reference value; CopyStandardFormatToTemp
 * rewrites the text as a vector part and a parameter part, chosen by g_DatState.fileFormat, which
 * has to be set before the call. Both start at the current position of the text, skip to the first
 * program mark, and succeed at M02. A further program mark discards what was gathered so far, so
 * the result belongs to the program that reaches M02.
 */
#include "exchange/dat_scan.h"

#include <cstdio>

#include "app/message_ids.h"
#include "machinedata/conversion_state.h"

namespace {

// Reads lines up to the first program mark line. 1, or 0 at the end.
int FindFirstProgramMark(DatText& text) {
  for (;;) {
    const int line = ReadDatMarkLine(text);
    if (line == 0) return 0;
    if (line == 1) return 1;
    SkipDatLine(text);
  }
}

// Flags of one block in both passes.
struct BlockFlags {
  bool commandSeen = false;
  bool movementSeen = false;
  bool codeWritten = false;  // scan: a known code allows F, S and T
  bool xIsParameter = false;
};

// A new line after the first program mark: a program mark line (1), a
// block whose number was checked (2), or a failure (0, 320 unless the
// number check set its own code).
int StartDatLine(DatText& text) {
  const int line = ReadDatMarkLine(text);
  if (line == 0) {
    g_DataErrorCode = sq5::kMsgNotStandardFormat;
    return 0;
  }
  if (line == 1) return 1;
  // The error code is left alone here because the number check may have set a more exact one.
  return CheckDatBlockNumber(text) ? 2 : 0;
}

}  // namespace

int DatFormatOfKind(int kindNumber) {
  switch (kindNumber) {
    case 0: return 410;
    case 1: return 421;
    case 2: return 422;
    case 3: return 423;
    case 4: return 424;
    // Unknown kinds give 0, including the -1 that ScanStandardFormat reports for an M65 without a
    // valid K.
    default: return 0;
  }
}

int ScanStandardFormat(DatText& text, int* kindNumber, int* reference) {
  ResetDatState();
  // Preset for the plain return 0 paths below and cleared when M02 is reached.
  g_DataErrorCode = sq5::kMsgNotStandardFormat;
  *kindNumber = 0;
  *reference = -1;
  if (!FindFirstProgramMark(text)) return 0;

  // Header findings of the current program.
  int referenceFound = -1;
  bool m65Seen = false, kValid = false;
  int kValue = 0;
  int header = 0;  // 60 or 65 while an M60 or M65 header is open
  int takenX = -1, takenP = -1;
  bool xTaken = false, pTaken = false, kTaken = false;
  auto clearHeader = [&] {
    referenceFound = -1;
    m65Seen = kValid = false;
    header = 0;
  };
  BlockFlags block;
  auto newLine = [&]() -> int {
    const int line = StartDatLine(text);
    // Header values of an earlier program must not be reported for the one that starts here.
    if (line == 1) clearHeader();
    block = BlockFlags{};
    return line;
  };
  for (int line = newLine(); line != 0;) {
    if (line == 1) {
      line = newLine();
      continue;
    }
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter)) {
      g_DataErrorCode = sq5::kMsgNotStandardFormat;
      return 0;
    }
    DatNumber n;
    switch (letter) {
      case 'X':
        if (!ReadDatNumber(text, &n, 'X')) return 0;
        // The first short, unsigned integer X after M60 is the header value and does not count as
        // movement. X and P may come in either order, so both cases test for the pair: M60 X25 P1
        // gives reference 25, while P2 gives none.
        if (header == 60 && !xTaken) {
          if (n.length <= 4 && !n.point && n.value >= 0) {
            xTaken = true;
            takenX = DatToInt(n.value + 0.000001);
            if (pTaken && takenP == 1) referenceFound = takenX;
          }
        } else if (block.xIsParameter) {
          // One X belongs to the code before it; a second X in the block is a coordinate again.
          block.xIsParameter = false;
        } else {
          block.movementSeen = true;
        }
        break;
      case 'Y': case 'I': case 'J':
        if (!ReadDatNumber(text, &n, letter)) return 0;
        block.movementSeen = true;
        break;
      case 'G': case 'M': {
        const int cls = ClassifyDatCode(text, letter);
        if (cls < 0) {
          g_DataErrorCode = sq5::kMsgNotStandardFormat;
          return 0;
        }
        const int number = g_DatState.lastCodeNumber;
        // A new code ends an open M60 or M65 header, so later X, P or K words are not taken for
        // header values. A line break alone does not end it.
        header = 0;
        if (!(cls & kDatKnown)) {
          bool crossedBlock = false, crossedMark = false;
          if (!SkipToKnownDatCode(text, 0, &crossedBlock, &crossedMark)) return 0;
          // Skipping an unknown code can run into another block or program, and the flags gathered
          // before no longer apply there.
          if (crossedBlock) block = BlockFlags{};
          if (crossedMark) clearHeader();
          break;
        }
        // A block holds at most one code of the command group. A movement code is refused after
        // another one or after coordinates, while coordinates after a movement code are fine.
        if ((cls & kDatCommand) && block.commandSeen) {
          g_DataErrorCode = sq5::kMsgGroupExclusion;
          return 0;
        }
        if ((cls & kDatMovement) && block.movementSeen) {
          g_DataErrorCode = sq5::kMsgGroupExclusion;
          return 0;
        }
        if (cls & kDatCommand) block.commandSeen = true;
        if (cls & kDatMovement) block.movementSeen = true;
        block.codeWritten = true;
        block.xIsParameter = (cls & kDatXParameter) != 0;
        if (letter == 'M' && number == 60) {
          header = 60;
          xTaken = pTaken = false;
        } else if (letter == 'M' && number == 65) {
          header = 65;
          kTaken = false;
          m65Seen = true;
        } else if (letter == 'M' && number == 2) {
          SkipDatLine(text);
          if (referenceFound >= 0) *reference = referenceFound;
          *kindNumber = !m65Seen ? 0 : kValid ? kValue : -1;
          g_DataErrorCode = 0;
          return 1;
        }
        break;
      }
      case 'F': case 'S': case 'T':
        // F, S and T need a known code earlier in the same block.
        if (!block.codeWritten || !ReadDatNumber(text, &n, letter)) {
          g_DataErrorCode = sq5::kMsgNotStandardFormat;
          return 0;
        }
        break;
      case 'P':
        if (!ReadDatNumber(text, &n, 'P')) return 0;
        if (header == 60 && !pTaken && n.length <= 4 && !n.point) {
          pTaken = true;
          takenP = DatToInt(n.value);
          if (xTaken && takenP == 1) referenceFound = takenX;
        }
        break;
      case 'K':
        if (!ReadDatNumber(text, &n, 'K')) return 0;
        if (header == 65 && !kTaken && n.length <= 4 && !n.point && n.value > 0) {
          kTaken = true;
          kValid = true;
          kValue = DatToInt(n.value);
        }
        break;
      case '\n':
        text.Get();
        line = newLine();
        break;
      default:
        g_DataErrorCode = sq5::kMsgNotStandardFormat;
        return 0;
    }
  }
  return 0;
}

int CopyStandardFormatToTemp(DatText& source, std::string* vectorText, std::string* parameterText) {
  // Read before ResetDatState, so the choice of output does not depend on what the reset leaves in
  // the state.
  const int format = g_DatState.fileFormat;
  ResetDatState();
  g_DataErrorCode = sq5::kMsgNotStandardFormat;
  vectorText->clear();
  parameterText->clear();
  const bool tableKinds = format == 423 || format == 424;
  // Formats 421 and 422 go entirely to the parameter text. 423 and 424 start in the vector text
  // and change over at M24; other formats stay in the vector text.
  std::string* const first = format == 421 || format == 422 ? parameterText : vectorText;
  std::string* out = first;
  bool switched = false;
  bool firstAfterSwitch = false;
  if (!FindFirstProgramMark(source)) return 0;

  BlockFlags block;
  // Line breaks are written in front of codes and not where the source has them. The first code
  // after the switch gets none, so the parameter text does not gain an empty line.
  auto lineBreak = [&] {
    if (firstAfterSwitch) {
      firstAfterSwitch = false;
      return;
    }
    out->append("\r\n");
  };
  auto newLine = [&]() -> int {
    const int line = StartDatLine(source);
    if (line == 1) {
      // A new program is written over the previous one.
      vectorText->clear();
      parameterText->clear();
      // The output has to return to its first target too, or the new program would go on in the
      // parameter text of the old one.
      out = first;
      switched = firstAfterSwitch = false;
    }
    block = BlockFlags{};
    return line;
  };
  for (int line = newLine(); line != 0;) {
    if (line == 1) {
      line = newLine();
      continue;
    }
    int letter = 0;
    if (!ReadDatWordLetter(source, &letter)) {
      g_DataErrorCode = sq5::kMsgNotStandardFormat;
      return 0;
    }
    DatNumber n;
    switch (letter) {
      case 'X': case 'Y': case 'I': case 'J':
        if (!ReadDatNumber(source, &n, letter)) return 0;
        if (letter == 'X' && block.xIsParameter) block.xIsParameter = false;
        else block.movementSeen = true;
        out->push_back(static_cast<char>(letter));
        out->append(n.text);
        break;
      case 'G': case 'M': {
        const int cls = ClassifyDatCode(source, letter);
        if (cls < 0) {
          g_DataErrorCode = sq5::kMsgNotStandardFormat;
          return 0;
        }
        const int number = g_DatState.lastCodeNumber;
        if (!(cls & kDatKnown)) {
          bool crossedBlock = false;
          if (!SkipToKnownDatCode(source, 0, &crossedBlock, nullptr)) return 0;
          if (crossedBlock) block = BlockFlags{};
          break;
        }
        // The switch comes before the code is written, so M24 itself becomes part of the parameter
        // text. A later M24 is copied like other codes.
        if (letter == 'M' && number == 24 && tableKinds && !switched) {
          switched = true;
          firstAfterSwitch = true;
          out = parameterText;
        }
        // M22 counts as movement here in addition to the codes classified so: it starts a new
        // output line and cannot share a block with another movement.
        const bool movement = (cls & kDatMovement) || (letter == 'M' && number == 22);
        if ((cls & kDatCommand) && block.commandSeen) {
          g_DataErrorCode = sq5::kMsgGroupExclusion;
          return 0;
        }
        if (movement && block.movementSeen) {
          g_DataErrorCode = sq5::kMsgGroupExclusion;
          return 0;
        }
        if (cls & kDatCommand) block.commandSeen = true;
        if (movement) block.movementSeen = true;
        block.codeWritten = true;
        block.xIsParameter = (cls & kDatXParameter) != 0;
        if (movement || (cls & kDatCommand)) lineBreak();
        else firstAfterSwitch = false;
        char code[8];
        std::snprintf(code, sizeof code, "%c%02d", letter, number);
        // A unit code before the switch is copied into both texts, since ReadParameterWords starts
        // in millimetres and would miss an inch setting left in the vector text.
        if (letter == 'G' && (number == 70 || number == 71) && tableKinds && !switched) {
          parameterText->append(code);
          parameterText->append("\r\n");
        }
        out->append(code);
        if (letter == 'M' && number == 2) {
          SkipDatLine(source);
          out->append("\r\n");
          // M02 went to the parameter text, so the vector text gets its own end mark here.
          if (switched) vectorText->append("\r\nM02\r\n");
          return 1;
        }
        break;
      }
      case 'F': case 'S': case 'T': case 'P': case 'K':
        if ((letter == 'F' || letter == 'S' || letter == 'T') && !block.codeWritten) {
          g_DataErrorCode = sq5::kMsgNotStandardFormat;
          return 0;
        }
        if (!ReadDatNumber(source, &n, letter)) return 0;
        out->push_back(static_cast<char>(letter));
        out->append(n.text);
        break;
      case '\n':
        // Nothing is written for a source line end; the next command or movement code brings its
        // own break.
        source.Get();
        line = newLine();
        break;
      default:
        g_DataErrorCode = sq5::kMsgNotStandardFormat;
        return 0;
    }
  }
  return 0;
}
