// The sewing standard format (DAT): the text it is read from and the
// lexical rules every pass over it shares (word letters, numbers, comments,
// program mark lines, block numbers, the classes of the G and M codes), and
// the reading state the passes and the interpretation keep beside the
// machine-data conversion state.
//
// A DAT file is read whole into memory; the passes work on DatText cursors,
// so nothing can read past the end of the text, and the two intermediate
// texts of the copy pass are strings as well.
#pragma once

#include <string>

// A text and a read position.
class DatText {
 public:
  DatText() = default;
  explicit DatText(std::string text) : text_(std::move(text)) {}

  // The next byte (0 to 255) without taking it; -1 at the end.
  int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  int PeekAt(size_t offset) const {
    return pos_ + offset < text_.size() ? static_cast<unsigned char>(text_[pos_ + offset]) : -1;
  }
  // Takes the next byte; -1 at the end.
  int Get() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t Tell() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos < text_.size() ? pos : text_.size(); }
  void Rewind() { pos_ = 0; }
  const std::string& Text() const { return text_; }
  std::string& MutableText() { return text_; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// The reading and writing state of the standard format, kept beside the
// machine-data conversion state and reset with it (ResetDatState).
struct DatState {
  double pitchCodeRead = 99999.0;
  double pitchCodeApplied = 99999.0;
  int arcDirection = 0;  // 0 clockwise (G02), 1 counter-clockwise (G03)
  int lastBlockNumber = 0;
  int threadNumber = 1;
  int threadNumberBefore = 1;
  int lastCodeNumber = 0;
  int programMarkRead = 0;
  int tableSectionSeen = 0;
  int areaCount = 0;
  int easingAmount = 0;
  int keepRepeatedPoints = 0;
  char elementCode[3][4] = {"   ", "   ", "   "};
  int sameBlock = 0;
  int motionInLine = 0;
  int commandInLine = 0;
  int pitchInLine = 0;
  int unitInLine = 0;
  int modeInLine = 0;
  int absoluteMode = 1;
  int metricMode = 1;
  int reversePending = 0;
  double xAccumulator = 0.0;
  double yAccumulator = 0.0;
  int feedRestart = 1;
  // The format code of the data being read or written: 410, 421 to 424.
  int fileFormat = 410;
};

extern DatState g_DatState;

// Resets the machine-data conversion state (machine type 0) and the DAT
// state.
void ResetDatState();

// Sets the element code cell `cell` (0 current, 1 previous, 2 saved).
void SetDatCode(int cell, const char* code);
bool DatCodeIs(int cell, const char* code);

// One number as the lexer read it.
struct DatNumber {
  double value = 0.0;
  int length = 0;        // digits, sign and point (blanks not counted)
  bool point = false;    // a decimal point was read
  std::string text;      // the kept characters (at most 20), blanks removed
};

// The double as an int, saturated (NaN gives 0).
int DatToInt(double value);

// The next word letter (A to Z), LF or '%', left unread; blanks, TABs, CR
// and comments before it are passed over. 0 for any other character, a
// malformed comment or the end of the text.
int ReadDatWordLetter(DatText& text, int* letter);
// The next word letter of a group: 1 with a word letter (left unread), 0 at
// the group's end (a G or M code or the LF, left unread), -1 when the text
// ends or holds no word there.
int NextDatGroupLetter(DatText& text, int* letter);
// Reads the word `letter` at the next word position and its number. The
// character count (1 or more), or 0 when the next word is another letter or
// its number is malformed (no number character, a second sign).
int ReadDatNumber(DatText& text, DatNumber* number, int letter);
// Passes over a comment starting at '('. 1, or 0 when it is malformed.
int SkipDatComment(DatText& text);
// The line at the read position: 1 a program mark line (taken, and the
// program-mark flag set), 2 another line (left unread), 0 the end.
int ReadDatMarkLine(DatText& text);
// Takes the rest of the line, its LF included.
void SkipDatLine(DatText& text);
// Reads the N word of a block and checks its number (code 135 or 116).
// Clears the per-line flags. 1 or 0.
int CheckDatBlockNumber(DatText& text);

// Class flags of a G or M code.
enum DatCodeClass : int {
  kDatKnown = 1,
  kDatMovement = 2,
  kDatCommand = 4,
  kDatXParameter = 8,
  kDatFeedLike = 16,
};
// Reads the code word (letter 'G' or 'M') and returns its class flags (0 for
// an unknown code); -1 when its number has no character, more than 2, or
// cannot be read. The code number is kept in g_DatState.lastCodeNumber.
int ClassifyDatCode(DatText& text, int letter);
int DatCodeClassOf(int letter, int number);

// Passes over words up to the next known G or M code (left unread); with
// stopAtBlockEnd also at a block's LF. Crossing a block end reads the next
// block's number or a program mark line (*crossedMark set). *crossedBlock
// tells whether a block end was crossed. 1, or 0 on a failure or the end.
int SkipToKnownDatCode(DatText& text, int stopAtBlockEnd, bool* crossedBlock, bool* crossedMark);

// Passes over the words of a parameter-data code up to the next G or M word
// (left unread); a LF ends it when stopAtLineEnd is 1 and is passed over
// otherwise. 0, or -1 when a number cannot be read or the text ends.
int SkipDatParameterWords(DatText& text, int stopAtLineEnd);
