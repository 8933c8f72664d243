// Small rules every tool shares: the message of a kernel result code, the
// coordinate range a machine type can store, the "maximum speed" stand-in
// of attributes and commands, and the class of a sewing element by its
// back-tack link.
#pragma once

class CVRD42KDoc;
class CSewing;

namespace sq5 {

// Shows the message of a kernel result code: nothing for 0; 85 for 3 (out
// of memory), 86 for 4 (too many needle points), 83 for 11 (maximum pitch
// exceeded), 84 (computation error) for every other code.
void ShowErrorMessage(int code);
// The refusal beep of a click or finish the tool does not take.
void ErrorBeep();
// 1 when a sewing element of the document lies outside the coordinate
// range of g_MachineType (types 2, 3, 14, 15: 16 bits; 10: 11 bits; 12: 15
// bits; other types are not checked), with message 181 when showMessage is
// not 0; else 0.
int CheckCoordinateRange(const CVRD42KDoc& doc, int showMessage);
// The rule of CheckCoordinateRange for a machine type: the number (from 1,
// feeds counted) of the first sewing element whose box leaves the type's
// coordinate range, 0 when none does or the type has no range; the range
// into *low and *high when given.
int ElementBeyondCoordinateRange(const CVRD42KDoc& doc, int machineType, int* low = nullptr,
                                 int* high = nullptr);
// Attributes and commands store the model's maximum speed as 0: 0 gives
// the maximum, the maximum gives 0, other speeds stay.
int MapMaxSpeed(int speed);
// 0 a back-tack attached to its element, 1 an element with back-tack, 2 a
// plain element, 3 anything else.
int SewingLinkClass(const CSewing& element);

// Keeps the feeds of the edit document joined after elements moved or went:
// a feed whose first step is not (0, 0) starts again at the end of the
// element before it (the layer origin for the first), and a feed before an
// element whose first step is not (0, 0) is stretched to that element's
// start, whose first step becomes (0, 0).
void RelinkFeedElements();

}  // namespace sq5
