// Binary machine data, class 1 (machine types 9 to 12 and 14 to 16): a
// geometry section of absolute segment end points from which a reader
// rebuilds shapes and elements, then a stitch section of relative needle
// moves; 2-byte records throughout, machine-control commands in both
// sections.
#pragma once

#include "app/document.h"
#include "machinedata/record_io.h"

class CMachine;
struct SavedCommands;

// Writes doc as class-1 data for machineType (with the header line except
// for the ROM types 11 and 16). 1, or 0 with g_DataErrorCode set.
// `prepared`: what PrepareCommandsForOutput saved of doc before (the
// command check then looks only at the elements that hold chains).
// `addedStitches`: where given, the stitches the data add to doc's (as
// CountAddedStitches counts them), counted as the elements are written.
int WriteMachineDataClass1(RecordSink& out, CVRD42KDoc& doc, int machineType,
                           const SavedCommands* prepared = nullptr, int* addedStitches = nullptr);
// Reads class-1 data from the position of in (after the header line) into
// doc for g_DataMachineType. 1, or 0 with g_DataErrorCode set.
int ReadMachineDataClass1(RecordSource& in, CVRD42KDoc& doc);
// Reads data that hold only the stitch section (the ROM types).
int ReadMachineDataClass1Ext(RecordSource& in, CVRD42KDoc& doc);

// Codecs shared with class 0 ----------------------------------------------------

// Decodes a speed code into the conversion state (sewSpeed or feedSpeedCode).
void DecodeSpeedCode(int code);
// Pitch from its record value for g_DataMachineType, checked against the
// model: 1, or 0 with 158 or 162.
int DecodePitchValue(int value);
// Class-1 code of a command kind (0 when it has none) and back.
int MapCommandToClass1Code(int kind);
int MapClass1CodeToCommand(int code, int machineType);
// Largest step, in data units, a stitch record holds for a machine type.
int StitchStepLimit(int machineType);
