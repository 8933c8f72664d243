// The generator run of a model: parameter file, removal of the old result,
// the generator, and the judgement of its status word.
#pragma once

#include <string>

#include "templates/param_table.h"

// The button-sewing result: 0 ok, 10 ok but over the maximum pitch, 1 the
// generator asked for a retry (status 1), -2 another status, -1 unreadable.
int CheckYvkResult(std::string* text);
// The buttonhole result: 0, 10, 2 (498, 499), 3 (497), 4 (496), -2, -1.
int CheckKfnResult(std::string* text);
int CheckTemplateResult(int kind, std::string* text);

// One run for the model kind from table t (its send flags say what is
// sent). With `retry`, a positive check clears every send flag (only the
// pattern number is sent, the generator uses its own values) and runs once
// more. 0 generated at the first run, 1 at the second, -1 parameter file
// not written, generator not run or result unusable, -2 second run still
// refused, -3 second run still over the maximum pitch, -4 the old result
// could not be deleted. `text` receives the message for the user.
int GenerateTemplateStitches(int kind, ParamTable& t, bool retry, std::string* text);
