// Builders of this module that are still being written.
#include "kfn_builders.h"
#include "kfn_shared_runs.h"

namespace { void Pending(KfnContext& ctx) { ctx.Status() = kStatusNotBuilt; } }

void GenerateShape(KfnContext& ctx) { Pending(ctx); }
void BuildGenericShape(KfnContext& ctx) { Pending(ctx); }
void BuildDoubleShape(KfnContext& ctx) { Pending(ctx); }
