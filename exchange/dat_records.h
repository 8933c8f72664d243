// Records of the DAT parameter data: the parameter records of the two
// template models (buttonhole KFN, data kind 421; button sewing YVK, 422),
// the easing records of data kind 423 and the seam records of 424: their
// store, the word order, the interpreters of the record text and the
// record writers; and the easing and seam tables built from a pattern.
#pragma once

#include <functional>
#include <vector>

#include "app/document.h"
#include "exchange/dat_text.h"
#include "exchange/dat_writer.h"

// One easing record (one per area).
struct CIsekomi {
  int activeTension = 0;
  int area = 0;
  int amount = 0;  // tenths
  int spare = 0;
  double length = 0.0;  // millimetres
  int flags = 0;  // 1 amount, 2 length, 4 amount clamped, 16 tension in force
  int spare2 = 0;
};

// One seam record (one per area).
struct CNuime {
  int activeTension = 0;
  int area = 0;
  int stitches = 0;
  int flags = 0;  // 4 tension in force
};

// References into g_DatRecordState (below).
extern std::vector<CIsekomi>& g_EasingRecords;
extern std::vector<CNuime>& g_SeamRecords;

void ResetEasingData();
int GetAreaEasingAmount(int area);
// 0 no amount, 1 amount, 2 amount and the second state (flag 4).
int GetAreaEasingState(int area);
// 0 sewing in every area, 1 a sewing element in an area without easing
// data, 2 only feeds since the last area start, -1 no sewing at all.
int CheckEasingAreas(const CVRD42KDoc& doc);

// 0 all areas hold sewing; 1 an area is empty; -1 failure (message code in
// g_DataErrorCode).
int BuildEasingTable(const CVRD42KDoc& doc);
int BuildSeamTable(const CVRD42KDoc& doc);
// The record part after the vector data. 0 or -1.
int WriteEasingRecords(DatOutput& out);
int WriteSeamRecords(DatOutput& out);
// The record text of data kind 423 into the easing records: 0, 1 with
// skipped records, -1 failure.
int ParseGCodeText(DatText& text);

// The working form of one parameter record.
struct ParameterRecord {
  int flags = 0;  // 1 an active-tension value is attached
  int unitFlag = 0;
  int tension = 0;
  int k = -1;
  int p = -1;
  double x = 0.0, y = 0.0, i = 0.0, j = 0.0;
  int s = -1;
};

// Slots of the buttonhole model, in write order.
struct KfnParameterSlots {
  ParameterRecord shapes[8];  // M66
  ParameterRecord reals[6];   // M68, K 1, 2, 6 or 9, 3, 4, 8 or 10
  ParameterRecord integers[2];  // M69, K 2 and 4
  int options[3] = {0, 0, 0};   // M70 X 2, 4, 5
  ParameterRecord m71;
  ParameterRecord m72;
};

// Slots of the button-sewing model.
struct YvkParameterSlots {
  ParameterRecord shapes[4];  // M66
  ParameterRecord m67;
  ParameterRecord reals[3];   // M68 K 101 to 103
};

// The records of the DAT reader in one struct; the names are references
// into it.
struct DatRecordState {
  std::vector<CIsekomi> easingRecords;
  std::vector<CNuime> seamRecords;
  KfnParameterSlots kfnRecords;
  YvkParameterSlots yvkRecords;
};
extern DatRecordState g_DatRecordState;
inline KfnParameterSlots& g_KfnRecords = g_DatRecordState.kfnRecords;
inline YvkParameterSlots& g_YvkRecords = g_DatRecordState.yvkRecords;

void ClearParameterRecord(int code, ParameterRecord& record);
// kind 1 KFN, 2 YVK, 3 the easing and seam records.
void ResetParameterRecords(int kind);
// 0 accepted (the letter's flag set in *wordFlags), -1 out of order (128),
// -2 repeated (320), 1 not a word of the record.
int CheckParameterWordOrder(int code, int letter, int* wordFlags);
// 0 stored; 1 not a record code; 2 a word missing; 3 K or P not accepted;
// 4 X not accepted; -1 I and X in an M73; -100 out of memory.
int StoreParameterRecord(int kind, int code, int wordFlags, int tensionFlag, int unitFlag,
                         int tension, ParameterRecord& record);

// Reads the records of data kind 421 or 422 from the parameter text: 0,
// 1 with skipped records, or a negative result (error code set).
int ReadTemplateParameterRecords(DatText& text, int kind);
// InterpretKfnParameterData / InterpretYvkParameterData by format (421 or
// 422): the records and the template run. 0 or above success, below 0
// failure.
int InterpretTemplateParameterData(DatText& text, int format, int* valueOut);
// 0 or -1.
int WriteKfnParameterData(DatOutput& out, CVRD42KDoc& doc);
int WriteYvkParameterData(DatOutput& out, CVRD42KDoc& doc);
