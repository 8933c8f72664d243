// Registers every exchange format (DAT, VDT/VD2, PLT, DXF) with the file-format
// registry: the converter tool and the editor's open and save commands call
// this once before they look a format up.
#pragma once

void RegisterExchangeFormats();
