// Canonical text form of a pattern document: the version, every header
// field and every element of the four stored lists (and of the backup
// command list) with all fields, arrays and references, in order. Elements
// are named by list and position (S shapes, P point shapes, W sewing
// elements, C commands, B backup commands, U objects no list holds);
// references print those names. Texts print up to their terminator (bounded
// by their field) with bytes outside printable ASCII as \xHH. Two documents
// are equal when their dumps are.
#pragma once

#include <string>

class CVRD42KDoc;

namespace sq5 {

std::string DumpDocument(const CVRD42KDoc& doc);

}  // namespace sq5
