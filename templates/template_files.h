// Template files: reading one into a table (checked against the model and
// merged into its control layout), the numbered files of the template
// folder, the file state the dialogs test, the companion template of a
// pattern file, and one control-file row for parameter data.
#pragma once

#include <string>

#include "templates/param_table.h"

// Flags (16 saved with a pattern, 32 layout rewritten, 1/2 another
// machine, 4 a shape the model lacks) or a negative code; text set for
// the caller to show.
int ReadTemplateFile(ParamTable& t, const std::string& path, int kind, int scope, std::string* text);
// 0, 344 (not a template model), 356 (control file unreadable), 167.
int LoadControlFileForModel(int modelIndex, int patternRow);
// 0 path built, 1 bad number (message 232), 2 no data path or model, 3
// folder not created, 4 creation declined.
int TemplateFilePath(bool forSaving, const char* numberText, std::string* path);
// 0 missing, 1 normal, 2 read-only, 3 hidden, 4 not accessible.
int GetFileState(const std::string& path);
// The companion template of a pattern file: its path (extension TP).
std::string CompanionTemplatePath(const std::string& patternPath);
// 0 loaded, 1 loaded with a warning, -1 not loaded.
int LoadPatternTemplateFile(const std::string& path);
// 0 written, 1 not written.
int SavePatternTemplateFile(const std::string& path);
// Whether the pattern number has a shape of the model kind.
bool IsTemplateShape(int kind, int pattern);
