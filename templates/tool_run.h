// One run of a stitch generator: the parameter file, the start of the
// generator in this copy's private run folder with a time limit, and the
// judgement of the result file it leaves behind.
#pragma once

#include <string>

#include "templates/param_table.h"

// Result-stream control words of a model (index: 0 prefix, 1 start, 2 end,
// 3 stitch point, 4 move point, 5 thread trim, 6 centre knife, 7 external
// output).
struct ToolWordTable {
  int count = 0;
  uint8_t word[8] = {};
  uint8_t enabled[8] = {};
};

struct ToolResultStats {
  int16_t status = 0;
  int16_t patternPairs = 0, machinePairs = 0;
  int16_t zeroStitches = 0;
  double shortestStitch = -1, longestStitch = -1;
  int16_t lowestSpeed = -1, highestSpeed = -1;
  int16_t zeroMoves = 0;
  double shortestMove = -1, longestMove = -1;
  int16_t pointKinds = 0;
  int16_t minX = 32767, minY = 32767, maxX = -32768, maxY = -32768;
};

// The private run folder of this copy (created 0700 inside its work folder
// on first use, and again when it disappeared); empty when none can be
// made.
std::string TemplateRunFolder();
// A file of the run folder.
std::string TemplateRunPath(const char* name);
// Removes the run folder and its files (end of the program, tests).
void RemoveTemplateRunFolder();

// 0 ok, -1 out of memory, -2 file not written (text: message 380).
int WriteToolParameterFile(ParamTable& t, int firstNumber, const char* fileName, std::string* text);
// 0 ran to its end, 1 not started or stopped at the time limit (text set).
int RunConsoleTool(const char* programName, std::string* text);
void InitToolWordTable(int kind, ToolWordTable& table);
// 1 read, -8 cannot open, -2 empty, short or bad stream, -12 read error.
int ReadToolResultFile(const std::string& path, const ToolWordTable& table, ToolResultStats& stats);
int ExceedsMaxPitch(double longestStitch);
// Deletes a file of the run folder when present; false when it stays.
bool DeleteRunFile(const char* name);
// Texts of the form "message + message 367 + program name".
std::string ToolFailureText(int message, const char* programName);
