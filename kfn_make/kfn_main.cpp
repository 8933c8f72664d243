// kfn_make: reads Kfn2630_prm.bin in the current folder, computes one
// buttonhole and writes Kfn2630_outdt.bin. No arguments, no console output.
#include <vector>

#include "kfn_frame.h"
#include "kfn_records.h"

int main() {
    int16_t PatternData[kPatternCount] = {};
    int16_t MemoryData[kMemoryCount] = {};
    std::vector<int16_t> G_SewingPatternData(kBufferWords, 0);

    if (!ReadPatternParameterFile(PatternData, MemoryData)) return 1;

    KfnContext ctx;
    ctx.PatternData = PatternData;
    ctx.MemoryData = MemoryData;
    ctx.Buffer = G_SewingPatternData.data();
    GenerateButtonhole(ctx);
    if (!WriteResultFile(ctx)) return 1;
    return 0;
}
