/*
 * Loads sewing pattern documents from recorded fixture bytes, checks what arrived, and feeds
 * altered or rebuilt patterns back through the writer and the reader. The usual path is bytes to
 * document, an edit in memory, bytes again, then a second document whose result, failure text or
 * new bytes are compared. The fixture for format version 6 is the reference: older versions,
 * truncated copies and deliberately inconsistent patterns are judged against it. Tests share
 * process-wide globals such as the startup mark, the pattern settings and the second layer's
 * offset, so several of them save a global and put it back. The last part runs the separate dump
 * tool as a child process and compares units between format versions.
 */
#include "app/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "document_test_support.h"

namespace {

using doctest::At;
using doctest::Fixture;
using doctest::IntAt;
using doctest::LoadBytes;
using doctest::SaveBytes;

// The startup mark is held at 1 while a test runs, because a main document loaded while it is 0
// changes it to 10. With 1 in place, loads leave the global alone, and TearDown returns it to 0
// for whatever runs next in the process.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { g_StartupDone = 1; }
  void TearDown() override { g_StartupDone = 0; }
  // The process id in the name keeps test processes that run at the same time from writing over
  // each other's files. Within one process the same name gives the same path, so each test uses
  // its own name and removes the file itself.
  std::string TempPath(const char* name) {
    return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
  }
};

// The counts are checked with ASSERT before At picks elements by position, so a short list ends
// the test instead of being indexed past its end. The later checks compare pointers, not contents:
// an object stored once in the file must come back as one object however many places refer to it.
TEST_F(DocumentTest, GoldenVersion6LoadsWithSharedObjects) {
  CVRD42KDoc doc;
  ASSERT_EQ(doc.OnOpenDocument(doctest::FixturePath("golden_v6.sqd").c_str()), 1)
      << doc.LastFailure();
  const PatternHeader& h = doc.header;
  EXPECT_EQ(doc.version, 6);
  EXPECT_STREQ(h.seriesName, "ZLX");
  EXPECT_STREQ(h.modelName, "ZLX-3020");
  EXPECT_EQ(h.machineType, 3);
  EXPECT_EQ(h.resolution, 100);
  EXPECT_EQ(h.scrollPosY, 34);
  EXPECT_EQ(h.dataMinPoint.y, -10);
  EXPECT_EQ(h.clampReverse, 1);
  EXPECT_EQ(h.feedSpeedDefault, 50);
  EXPECT_EQ(h.spare, 77);
  EXPECT_STREQ(h.comment, "\x83\x65\x83\x58\x83\x67 pattern");  // raw CP932
  EXPECT_EQ(h.paperSize, 9);
  EXPECT_EQ(h.orientation, 2);
  EXPECT_EQ(h.margins[3], 13);
  EXPECT_EQ(h.printFlags[3], 2u);
  EXPECT_EQ(h.editArea[0], -110000);
  EXPECT_EQ(h.cornerRadius, 1000);
  EXPECT_STREQ(h.bitmapFile, "C:\\pat\\A.BMP");
  EXPECT_EQ(h.activeTensionBaseMax, 200);
  EXPECT_EQ(h.presserHeightBaseMax, 99);
  EXPECT_EQ(h.gridPrintColour, 0x00C0C0C0);
  EXPECT_EQ(h.pitchHorizontalZigzag, 700);
  EXPECT_EQ(h.layerOffset.y, -2000);

  ASSERT_EQ(doc.shapeList.GetCount(), 1);
  ASSERT_EQ(doc.pointShapeList.GetCount(), 1);
  ASSERT_EQ(doc.sewingList.GetCount(), 9);
  ASSERT_EQ(doc.commandList.GetCount(), 4);
  CShape* shape = At(doc.shapeList, 0);
  CSewing* normal = At(doc.sewingList, 1);
  CSewing* backTack = At(doc.sewingList, 2);
  CSewing* zigzag = At(doc.sewingList, 3);
  ASSERT_NE(shape->segmentTable, nullptr);
  EXPECT_EQ(shape->segmentTable->segmentKinds, (std::vector<uint8_t>{1, 3}));
  // One object reached from the list, the shape and a command's owner.
  ASSERT_EQ(shape->sewings.size(), 2u);
  EXPECT_EQ(shape->sewings[0], normal);
  EXPECT_EQ(shape->sewings[1], zigzag);
  EXPECT_EQ(normal->sourceShape, shape);
  EXPECT_EQ(backTack->baseElement, normal);
  CMachine* trim = At(doc.commandList, 2);
  CMachine* stop = At(doc.commandList, 3);
  ASSERT_EQ(normal->chainHeads.size(), 1u);
  EXPECT_EQ(normal->chainHeads[0], trim);
  EXPECT_EQ(normal->chainNeedleIndexes[0], 2);
  EXPECT_EQ(trim->owner, normal);
  EXPECT_EQ(trim->next, stop);
  EXPECT_EQ(stop->prev, trim);
  EXPECT_EQ(stop->parameter2, 1u);
  EXPECT_EQ(h.docCommandHead, At(doc.commandList, 0));
  EXPECT_EQ(h.docCommandHead->next, At(doc.commandList, 1));

  // Each attribute family in its element.
  const char* classes[] = {"CAtrGap",    "CAtrNormal", "CAtrPntSew", "CAtrJigzag", "CAtrPntSew",
                           "CAtrSaten",  "CAtrTatami", "CAtrSaten",  nullptr};
  // The index runs beside the list walk, so classes needs one entry per element; the nine entries
  // match the count of nine asserted above. The ninth is null because the last element has no
  // attribute, and asking that one for its class would dereference null.
  int i = 0;
  for (CSewing* sewing : doc.sewingList) {
    if (classes[i] == nullptr)
      EXPECT_EQ(sewing->attribute, nullptr);
    else
      EXPECT_STREQ(sewing->attribute->GetRuntimeClass()->m_lpszClassName, classes[i]);
    ++i;
  }
  // AttributeAs answers null when the attribute is of another class, so it serves as a type test
  // as well as a cast. Other tests here rely on this to find elements by their attribute.
  EXPECT_EQ(zigzag->AttributeAs<CAtrJigzag>()->baseLine, 1u);
  EXPECT_EQ(zigzag->AttributeAs<CAtrSaten>(), nullptr);
  EXPECT_TRUE(doc.unownedObjects.empty());
}

TEST_F(DocumentTest, SavingWritesTheGoldenFileByteForByte) {
  CVRD42KDoc doc;
  auto golden = Fixture("golden_v6.sqd");
  ASSERT_EQ(LoadBytes(doc, golden), 1) << doc.LastFailure();
  auto saved = SaveBytes(doc);
  EXPECT_EQ(saved, golden);

  // Offsets of the fixed part of the layout.
  struct Field {
    // The offsets follow from the field sizes: one version byte, 11 bytes of series name and 64 of
    // model name put the first integer at 1 + 11 + 64 = 76. The fields are packed without padding.
    // The single bytes at 132 and 157 are followed directly by integers at 133 and 158, so these
    // values do not lie on four-byte boundaries.
    size_t offset;
    int32_t value;
  } fields[] = {{76, 3},      {80, 100},   {84, 220000}, {92, 4400}, {100, 12},
                {108, 500},   {120, -10}, {124, 0},     {133, 50},  {149, 2800},
                {153, 3000},  {158, 3000}, {178, 77},   {194, 1}};
  EXPECT_EQ(saved[0], 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[1])), "ZLX");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[12])), "ZLX-3020");
  EXPECT_EQ(saved[132], 1);  // clamp reverse
  EXPECT_EQ(saved[157], 50);  // feed speed
  for (const Field& f : fields) EXPECT_EQ(IntAt(saved, f.offset), f.value) << f.offset;
  // The pattern-level chain starts at 206 with a new class: CMachine, schema 3.
  EXPECT_EQ(saved[206], 0xFF);
  // A class met for the first time is written as the two-byte mark 0xFFFF, a two-byte schema, a
  // two-byte name length and then the name without a terminator. From 206 that puts the schema at
  // 208, the length at 210 and the eight letters at 212.
  EXPECT_EQ(saved[207], 0xFF);
  EXPECT_EQ(saved[208], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[212]), 8), "CMachine");
}

TEST_F(DocumentTest, RoundTripThroughFilesKeepsEveryField) {
  const std::string path = TempPath("round.sqd");
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  // The dump is taken before the save, so a change the save made to the document in memory could
  // not hide in both sides of the comparison.
  std::string before = sq5::DumpDocument(doc);
  ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1) << doc.LastFailure();
  CVRD42KDoc again;
  ASSERT_EQ(again.OnOpenDocument(path.c_str()), 1) << again.LastFailure();
  EXPECT_EQ(sq5::DumpDocument(again), before);
  std::remove(path.c_str());
}

TEST_F(DocumentTest, DumpOfTheGoldenFileIsStable) {
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  auto expected = Fixture("golden_v6.dump");
  EXPECT_EQ(sq5::DumpDocument(doc), std::string(expected.begin(), expected.end()));
}

TEST_F(DocumentTest, OlderVersionsReadTheFieldsTheyHold) {
  // Marker values show which fields a version leaves alone.
  auto prepared = [](CVRD42KDoc& doc) {
    // The load does not clear the header first: a field that the file's version lacks keeps its
    // earlier value. The markers differ from the fixture values, so each check below can tell a
    // field that was read from one that was skipped.
    doc.ResetHeader();
    doc.header.gridPrintColour = 123;
    doc.header.pitchHorizontalZigzag = 456;
    doc.header.layerOffset = {7, 8};
    doc.header.presserHeightBaseMax = 11;
    doc.header.activeTensionBaseMax = 12;
    std::strcpy(doc.header.bitmapFile, "before");
    doc.header.cornerRadius = 13;
    std::strcpy(doc.header.comment, "old comment");
  };
  struct Case {
    const char* file;
    int version;
    // Each flag stands for a group of fields that came in with a later version, so the groups fall
    // away one by one going down the table. Version 3, for example, still reads the tension and
    // bitmap fields but leaves the presser height at its marker 11 and the grid colour at 123.
    bool management, companions, presser, grid;
  } cases[] = {
      {"old_v5.sqd", 5, true, true, true, true},   {"old_v4.sqd", 4, true, true, true, false},
      {"old_v3.sqd", 3, true, true, false, false}, {"old_v2.sqd", 2, true, false, false, false},
      {"old_v1.sqd", 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CVRD42KDoc doc;
    prepared(doc);
    ASSERT_EQ(LoadBytes(doc, Fixture(c.file)), 1) << doc.LastFailure();
    const PatternHeader& h = doc.header;
    EXPECT_EQ(doc.version, c.version);
    // LoadBytes delivers the values as stored, so the old resolution of 10 is still visible here.
    // Reading through ReadPatternDocument converts the units and gives 100 instead, as the last
    // test of the file shows.
    EXPECT_EQ(h.resolution, c.version <= 2 ? 10 : 100);  // 0.01 mm up to version 2
    EXPECT_EQ(h.totalStitchCount, 24);
    EXPECT_EQ(h.gridPrintColour, c.grid ? 0x00C0C0C0 : 123);
    EXPECT_EQ(h.pitchHorizontalZigzag, c.grid ? 700 : 456);
    EXPECT_EQ(h.layerOffset.x, c.grid ? 1000 : 7);
    EXPECT_EQ(h.presserHeightBaseMax, c.presser ? 99 : 11);
    EXPECT_EQ(h.activeTensionBaseMax, c.companions ? 200 : 12);
    EXPECT_STREQ(h.bitmapFile, c.companions ? "C:\\pat\\A.BMP" : "before");
    EXPECT_EQ(h.cornerRadius, c.management ? 1000 : 13);
    EXPECT_STREQ(h.comment, c.management ? "\x83\x65\x83\x58\x83\x67 pattern" : "old comment");
    EXPECT_EQ(doc.sewingList.GetCount(), 9);
    EXPECT_EQ(doc.commandList.GetCount(), 4);
  }
}

TEST_F(DocumentTest, OldestFormsTakeTheirNamesFromTheFirstBytes) {
  CVRD42KDoc doc;
  doc.ResetHeader();
  ASSERT_EQ(LoadBytes(doc, Fixture("old_v2.sqd")), 1);
  EXPECT_STREQ(doc.header.seriesName, "ZLX");
  // 21 bytes of model name; the rest keeps the reset spaces.
  EXPECT_EQ(std::memcmp(doc.header.modelName, "ZLX-3020\0", 9), 0);
  // Version 2 overwrites indexes 0 to 20, so 21 is the first character that still holds a space
  // from ResetHeader.
  EXPECT_EQ(doc.header.modelName[21], ' ');
  EXPECT_EQ(doc.header.modelName[63], ' ');

  // The reset is needed between the loads. Version 1 writes just 10 bytes of model name, and
  // without fresh spaces index 10 would show what the version 2 load left there.
  doc.ResetHeader();
  ASSERT_EQ(LoadBytes(doc, Fixture("old_v1.sqd")), 1);
  EXPECT_EQ(doc.version, 1);
  EXPECT_EQ(std::memcmp(doc.header.seriesName, "ZLX\0\0\0\0\0\0\0\0", 11), 0);
  EXPECT_EQ(std::memcmp(doc.header.modelName, "ZLX-3020\0\0", 10), 0);
  EXPECT_EQ(doc.header.modelName[10], ' ');
  EXPECT_EQ(doc.header.machineType, 3);
}

// The mark is set back to 0 for each file, since the main document's load leaves it at 10. A
// CSUBDoc load must not touch it, a CVRD42KDoc load turns 0 into 10, and a mark that is already 1
// must stay 1.
TEST_F(DocumentTest, OnlyTheMainDocumentMarksAnEarlyRead) {
  for (const char* file : {"golden_v6.sqd", "old_v2.sqd", "old_v1.sqd"}) {
    g_StartupDone = 0;
    CSUBDoc sub;
    ASSERT_EQ(LoadBytes(sub, Fixture(file)), 1);
    EXPECT_EQ(g_StartupDone, 0) << file;
    CVRD42KDoc main;
    ASSERT_EQ(LoadBytes(main, Fixture(file)), 1);
    EXPECT_EQ(g_StartupDone, 10) << file;
    g_StartupDone = 1;
    ASSERT_EQ(LoadBytes(main, Fixture(file)), 1);
    EXPECT_EQ(g_StartupDone, 1) << file;
  }
}

TEST_F(DocumentTest, PaperFieldsKeepTheirLowSixteenBits) {
  auto bytes = Fixture("golden_v6.sqd");
  const char date[] = "2024/01/02 03:04:05";
  // The search uses the length without the string's terminator. The date text serves as an anchor,
  // because the variable-length chain of commands before it makes a fixed offset from the start of
  // the file fragile.
  auto found = std::search(bytes.begin(), bytes.end(), date, date + sizeof date - 1);
  ASSERT_NE(found, bytes.end());
  size_t orientation = size_t(found - bytes.begin()) + 32 + 257 + 32 + 257 + 4;
  // Guards the hand-computed distance: the golden file holds orientation 2, so a layout change
  // stops the test here before the wrong bytes are patched. The paper size is the integer just
  // before it, hence the offset minus 4 below.
  ASSERT_EQ(IntAt(bytes, orientation), 2);
  // Values whose low sixteen bits are a paper code and an orientation.
  int32_t wide = 0x10008;
  // 0x10008 is 65544, whose low sixteen bits are 8. The load narrows the value, and the save then
  // writes the narrowed 8 back as a full four-byte integer, so the high bits do not survive a
  // round trip.
  std::memcpy(&bytes[orientation - 4], &wide, 4);
  int32_t negative = -65535;  // 0xFFFF0001
  std::memcpy(&bytes[orientation], &negative, 4);
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, bytes), 1) << doc.LastFailure();
  EXPECT_EQ(doc.header.paperSize, 8);
  EXPECT_EQ(doc.header.orientation, 1);
  auto saved = SaveBytes(doc);
  EXPECT_EQ(IntAt(saved, orientation - 4), 8);
  EXPECT_EQ(IntAt(saved, orientation), 1);
}

TEST_F(DocumentTest, EveryTruncationIsRefusedAndLeavesTheDocumentEmpty) {
  auto golden = Fixture("golden_v6.sqd");
  CVRD42KDoc doc;
  // The cut runs from an empty file to one byte short of the whole. One document takes all these
  // loads in turn, so a failed load must also leave it fit for the next. ASSERT stops at the first
  // bad size, where EXPECT could report thousands.
  for (size_t size = 0; size < golden.size(); ++size) {
    std::vector<unsigned char> cut(golden.begin(), golden.begin() + size);
    ASSERT_EQ(LoadBytes(doc, cut), 0) << size;
    ASSERT_EQ(doc.LastFailureCause(), CArchiveException::endOfFile) << size;
    ASSERT_TRUE(doc.sewingList.IsEmpty());
    ASSERT_TRUE(doc.shapeList.IsEmpty());
    ASSERT_EQ(doc.header.docCommandHead, nullptr);
  }
}

// Replaces the first occurrence of from by to (same length).
std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, const std::string& from,
                                   const std::string& to, size_t skip = 0) {
  // The bytes were passed by value, so the caller's golden copy stays intact for the next case.
  // Equal length matters because the name length stored before a class name, and the position of
  // everything after it, are not adjusted.
  auto at = std::search(bytes.begin() + skip, bytes.end(), from.begin(), from.end());
  EXPECT_NE(at, bytes.end()) << from;
  // EXPECT_NE reports a missing text but does not leave the function, so the copy needs its own
  // check to avoid writing at the end of the vector.
  if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
  return bytes;
}

TEST_F(DocumentTest, DamagedFilesAreRefusedWithTheArchiveCause) {
  auto golden = Fixture("golden_v6.sqd");
  // Two bytes of schema (1), two of name length (6) and the six letters make 10 bytes. The length
  // is given explicitly because the embedded zeros would otherwise end the string at its second
  // byte. The literal is split because the C of CShape is a hex digit and would be taken into the
  // preceding escape.
  const std::string schemaOfShape("\x01\x00\x06\x00" "CShape", 10);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    // The cause separates the two kinds of damage: a class that is unknown or does not fit its
    // slot gives badClass, while a known class with an unexpected schema gives badIndex. The
    // swapped names have equal lengths, such as the eight letters of CMltLine and CMachine.
    int cause;
  } cases[] = {
      {"segment table slot holds a command", Patched(golden, "CMltLine", "CMachine"),
       CArchiveException::badClass},
      {"attribute slot holds a sewing element", Patched(golden, "CAtrGap", "CSewing"),
       CArchiveException::badClass},
      {"unknown class", Patched(golden, "CShape", "CShapX"), CArchiveException::badClass},
      {"unknown schema", Patched(golden, schemaOfShape, std::string("\x02\x00\x06\x00" "CShape", 10)),
       CArchiveException::badIndex},
  };
  for (const Case& c : cases) {
    CVRD42KDoc doc;
    EXPECT_EQ(LoadBytes(doc, c.bytes), 0) << c.what;
    EXPECT_EQ(doc.LastFailureCause(), c.cause) << c.what << ": " << doc.LastFailure();
    EXPECT_TRUE(doc.sewingList.IsEmpty());
  }
}

// Loads the golden pattern, breaks it with change, saves and reloads it.
template <class F>
int ReloadBroken(F change, std::string* failure = nullptr) {
  CVRD42KDoc doc;
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns int.
  EXPECT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  // The change may make counts and values disagree, but it must leave each object with one owner,
  // since doc frees its contents when this function ends.
  change(doc);
  // The writer does not reject an inconsistent pattern; it stores the fields as they stand. That
  // is what lets the broken state reach the reader, where the checks under test are made.
  auto bytes = SaveBytes(doc);
  CVRD42KDoc again;
  int result = LoadBytes(again, bytes);
  if (failure) *failure = again.LastFailure();
  if (result == 0) {
    // Checked here once for the callers: a refusal over contents must carry badIndex, not an
    // end-of-file cause from a reader that ran on with a wrong count.
    EXPECT_EQ(again.LastFailureCause(), CArchiveException::badIndex);
  }
  return result;
}

TEST_F(DocumentTest, CountsAndIndexesAreCheckedAgainstTheirArrays) {
  // Element 1 has five needle points, so the count of 6 is one too many and a chain index of 5 is
  // one past the last valid index, 4. Each line below breaks one relation on a freshly loaded
  // pattern, so the refusals do not depend on each other.
  auto normalOf = [](CVRD42KDoc& d) { return At(d.sewingList, 1); };
  std::string failure;
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { normalOf(d)->needleCount = 6; }, &failure), 0);
  EXPECT_NE(failure.find("needle count"), std::string::npos) << failure;
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { normalOf(d)->pointCodes.pop_back(); }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { normalOf(d)->chainNeedleIndexes[0] = 5; }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { normalOf(d)->commandPointCount = 2; }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { At(d.commandList, 2)->needleIndex = 9; }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { At(d.shapeList, 0)->segmentTable->segmentCounts[1] = 3; }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { At(d.shapeList, 0)->segmentTable->segmentCount = 3; }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { At(d.shapeList, 0)->pointCount = 4; }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { At(d.pointShapeList, 0)->points.pop_back(); }), 0);
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) { At(d.shapeList, 0)->sewingCount = 1; }), 0);
  // The pattern is valid again when the counts match the arrays.
  EXPECT_EQ(ReloadBroken([&](CVRD42KDoc& d) {
              CSewing* s = normalOf(d);
              // needleCount covers three parallel arrays, so the steps, point codes and display
              // points must each lose one entry to match 4. The command chained at needle index 2
              // still lies inside the shortened element.
              s->needleCount = 4;
              s->steps.pop_back();
              s->pointCodes.pop_back();
              s->displayPoints.pop_back();
            }),
            1);
}

// One impossible value of each field family refuses the file with the field
// named; values that are only unusual load.
TEST_F(DocumentTest, ImpossibleValuesAreRefusedWithTheFieldNamed) {
  auto normalOf = [](CVRD42KDoc& d) {
    for (CSewing* s : d.sewingList)
      if (s->AttributeAs<CAtrNormal>() != nullptr) return s;
    // The cast gives both return statements the type CSewing*, which the deduced return type of
    // the lambda requires; a plain nullptr would not compile.
    return static_cast<CSewing*>(nullptr);
  };
  struct Case {
    const char* field;  // what the refusal must name
    std::function<void(CVRD42KDoc&)> change;
  };
  // The values range from grossly wrong to barely outside. The coordinate limit is 2,000,000, so
  // -2000001 for the point shape is one unit beyond it, while the origin at exactly plus and minus
  // 2,000,000 appears among the accepted cases below.
  const Case impossible[] = {
      {"top margin", [](CVRD42KDoc& d) { d.header.margins[1] = 419430400; }},
      {"left margin", [](CVRD42KDoc& d) { d.header.margins[0] = -1; }},
      {"zigzag pitch", [](CVRD42KDoc& d) { d.header.pitchZigzag = 67110864; }},
      {"smallest sewing pitch", [](CVRD42KDoc& d) { d.header.minSewPitch = -50; }},
      {"resolution", [](CVRD42KDoc& d) { d.header.resolution = -100; }},
      {"extents upper corner x", [](CVRD42KDoc& d) { d.header.dataMaxPoint.x = 2000000001; }},
      {"origin y", [](CVRD42KDoc& d) { d.header.patternOrigin.y = -2147483647; }},
      {"layer offset x", [](CVRD42KDoc& d) { d.header.layerOffset.x = 2147483647; }},
      {"colour mode", [](CVRD42KDoc& d) { d.header.printFlags[3] = 7; }},
      {"sewing-line width", [](CVRD42KDoc& d) { d.header.sewingLineWidth = 99; }},
      {"grid print style", [](CVRD42KDoc& d) { d.header.gridPrintStyle = 5; }},
      {"needle point 1", [&](CVRD42KDoc& d) { normalOf(d)->steps[1].x = -1912602624; }},
      {"point code", [&](CVRD42KDoc& d) { normalOf(d)->pointCodes[1] = 13631489; }},
      {"sewing kind", [&](CVRD42KDoc& d) { normalOf(d)->kind = 200; }},
      {"sewing box", [&](CVRD42KDoc& d) { normalOf(d)->maxPoint.y = 2000000001; }},
      {"sewing pitch", [&](CVRD42KDoc& d) { normalOf(d)->AttributeAs<CAtrNormal>()->pitch = 67110864; }},
      {"sewing speed", [&](CVRD42KDoc& d) { normalOf(d)->AttributeAs<CAtrNormal>()->speed = 9175040; }},
      {"shape point 1", [](CVRD42KDoc& d) { At(d.shapeList, 0)->points[1].x = 2000000000; }},
      {"shape kind", [](CVRD42KDoc& d) { At(d.shapeList, 0)->kind = 77; }},
      {"segment kind", [](CVRD42KDoc& d) { At(d.shapeList, 0)->segmentTable->segmentKinds[0] = 2; }},
      {"point shape point", [](CVRD42KDoc& d) { At(d.pointShapeList, 0)->points[0].x = -2000001; }},
      {"command kind", [](CVRD42KDoc& d) { At(d.commandList, 0)->kind = 99; }},
      {"paper size", [](CVRD42KDoc& d) { d.header.paperSize = 121; }},
      {"stagger kind", [](CVRD42KDoc& d) {
         // The loop picks elements by attribute class, so the case does not depend on where the
         // zigzag element stands in the list.
         for (CSewing* e : d.sewingList)
           if (auto* z = e->AttributeAs<CAtrJigzag>()) z->staggerKind = 14024704;
       }},
  };
  for (const Case& c : impossible) {
    std::string failure;
    EXPECT_EQ(ReloadBroken(c.change, &failure), 0) << c.field;
    // The field text doubles as the expected part of the failure message, so rewording a message
    // in the reader means changing the table too. ReloadBroken has already checked the cause.
    EXPECT_NE(failure.find(c.field), std::string::npos) << c.field << ": " << failure;
  }
  // Unusual, not impossible: a pitch beyond the model's range, the widest
  // margins, a paper code below B4 that the page set-up does not offer
  // (printed as A4), a speed beyond the model's, the coordinate limit
  // itself.
  const Case unusual[] = {
      {"pitch", [](CVRD42KDoc& d) { d.header.pitchNormal = 30000; }},
      {"margins", [](CVRD42KDoc& d) { for (int& m : d.header.margins) m = 50; }},
      {"paper", [](CVRD42KDoc& d) { d.header.paperSize = 11; }},
      {"speed", [&](CVRD42KDoc& d) { normalOf(d)->AttributeAs<CAtrNormal>()->speed = 9999; }},
      {"origin", [](CVRD42KDoc& d) { d.header.patternOrigin = {2000000, -2000000}; }},
  };
  for (const Case& c : unusual) EXPECT_EQ(ReloadBroken(c.change), 1) << c.field;
}

// The needle walk goes on from one element's end to the next: elements
// each short of the coordinate limit are refused when together they pass
// it, whether the list holds them in the order they were read or not.
TEST_F(DocumentTest, NeedlePointsPastTheLimitAcrossElementsAreRefused) {
  struct Case {
    int shift;      // added to the second step of the first `elements` elements
    int elements;
    bool reversed;  // the sewing list reversed (not the order the file reads them)
    int result;
  };
  // Two shifts of 1,200,000 add up to 2,400,000, past the limit of 2,000,000 although each element
  // alone stays below it. Two of 600,000 reach 1,200,000 and load. Both sums must give the same
  // answer with the list reversed.
  const Case cases[] = {
      {1200000, 2, false, 0}, {1200000, 2, true, 0},
      {600000, 2, false, 1},  {600000, 2, true, 1},
  };
  for (const Case& c : cases) {
    std::string failure;
    const int result = ReloadBroken(
        [&](CVRD42KDoc& d) {
          std::vector<CSewing*> list;
          for (CSewing* s : d.sewingList) list.push_back(s);
          int changed = 0;
          // Elements with fewer than two steps are passed over, as they have no second step to
          // shift; the changed count makes sure that enough others were found.
          for (CSewing* s : list)
            if (changed < c.elements && s->steps.size() >= 2) {
              s->steps[1].x += c.shift;
              ++changed;
            }
          // Inside the lambda, ASSERT returns from the lambda alone, so ReloadBroken still saves
          // and reloads the pattern afterwards and the failure is reported on top of that result.
          ASSERT_EQ(changed, c.elements);
          if (!c.reversed) return;
          // RemoveAll drops the list's entries and not the elements, whose pointers are kept in
          // the local vector and added again from back to front.
          d.sewingList.RemoveAll();
          for (auto it = list.rbegin(); it != list.rend(); ++it) d.sewingList.AddTail(*it);
        },
        &failure);
    EXPECT_EQ(result, c.result) << c.shift << (c.reversed ? " reversed" : "");
    if (c.result == 0) { EXPECT_NE(failure.find("needle point"), std::string::npos) << failure; }
  }
}

// A pattern of shapes that each own one sewing element of the given steps
// (its start, end and box as stored are checked on their own), so that
// the elements are read in the shapes' order whatever the sewing list's;
// the list reversed when `listReversed`.
void TwoReadInShapeOrder(CVRD42KDoc& doc, const std::vector<std::vector<IntPoint>>& steps,
                         bool listReversed) {
  doc.OnNewDocument();
  std::vector<CSewing*> read;
  for (const auto& each : steps) {
    CShape* shape = NewShape();
    shape->kind = kShapePolyline;
    CAtrNormal* attribute = NewAtrNormal();
    attribute->pitch = 2000;
    CSewing* s = doctest::MakeSewing(kSewNormal, attribute, {0, 0}, each);
    // Shape and element must point at each other, and sewingCount must equal the number of entries
    // in sewings, or the load would refuse the file for that reason and hide the one under test.
    s->sourceShape = shape;
    shape->sewings.push_back(s);
    shape->sewingCount = 1;
    doc.shapeList.AddTail(shape);
    read.push_back(s);
  }
  // Reverses just the order in which the sewing list receives the elements. The shapes were
  // already added in the given order, and reading follows them, so this is how the two orders are
  // made to differ.
  if (listReversed) std::reverse(read.begin(), read.end());
  for (CSewing* s : read) doc.sewingList.AddTail(s);
}

// The load walks the needle points as it reads the elements; that walk
// stands for the sewing list's only when the list holds them in the order
// read: each case is beyond the limit in one order and within it in the
// other.
TEST_F(DocumentTest, NeedlePointsAreWalkedInTheSewingListsOrder) {
  constexpr int32_t kFar = 1500000;  // three quarters of the coordinate limit
  struct Case {
    std::vector<IntPoint> first, second;  // the steps of the elements as read
    bool listReversed;
    int result;
  };
  // In the first case the walk goes 1,500,000, then 2,500,000, and is refused. With the list
  // reversed it goes 1,000,000, 0, 1,500,000 and stays inside. The last two cases turn this round:
  // -1,500,000, 0, 1,500,000 is accepted, but starting with the second element gives 1,500,000,
  // then 3,000,000.
  const Case cases[] = {
      {{{kFar, 0}}, {{1000000, 0}, {-1000000, 0}}, false, 0},
      {{{kFar, 0}}, {{1000000, 0}, {-1000000, 0}}, true, 1},
      {{{-kFar, 0}}, {{kFar, 0}, {kFar, 0}}, false, 1},
      {{{-kFar, 0}}, {{kFar, 0}, {kFar, 0}}, true, 0},
  };
  for (const Case& c : cases) {
    CVRD42KDoc doc;
    TwoReadInShapeOrder(doc, {c.first, c.second}, c.listReversed);
    const auto bytes = SaveBytes(doc);
    CVRD42KDoc again;
    EXPECT_EQ(LoadBytes(again, bytes), c.result) << c.first[0].x << (c.listReversed ? " reversed" : "");
    if (c.result == 0) {
      EXPECT_NE(again.LastFailure().find("needle point"), std::string::npos) << again.LastFailure();
    } else {
      EXPECT_TRUE(again.unownedObjects.empty());
      // An accepted pattern must save to the same bytes, which also shows that the reversed list
      // order survived the load.
      EXPECT_EQ(SaveBytes(again), bytes);
    }
  }
}

// The same pattern, its lists in the order read, with a part (a segment
// table, an attribute) owned twice, which is refused, or by none, which is
// kept as only referenced.
TEST_F(DocumentTest, PartsOwnedTwiceOrByNoneAreFoundWithListsInReadOrder) {
  enum Change { kNone, kTableTwice, kAttributeTwice, kAttributeByNone };
  for (const Change change : {kNone, kTableTwice, kAttributeTwice, kAttributeByNone}) {
    CVRD42KDoc doc;
    TwoReadInShapeOrder(doc, {{{100, 0}, {10, 0}}, {{100, 0}, {10, 0}}}, false);
    CShape* first = At(doc.shapeList, 0);
    CShape* second = At(doc.shapeList, 1);
    first->segmentTable = NewMltLine();
    // Remembers the attribute that the second element owns. Two of the changes overwrite the
    // pointer, and without this copy the attribute could be neither restored nor freed.
    CObject* own = second->sewings[0]->attribute;
    CAtrTatami* tatami = nullptr;
    if (change == kTableTwice) second->segmentTable = first->segmentTable;
    if (change == kAttributeTwice) second->sewings[0]->attribute = first->sewings[0]->attribute;
    if (change == kAttributeByNone) {
      tatami = NewAtrTatami();
      // The inner attribute is reached through the tatami's objects list, which refers to it
      // without owning it. The reader therefore creates it but finds no element to claim it, and
      // it must end up in unownedObjects.
      tatami->objects.push_back(NewAtrNormal());  // read, owned by no element
      second->sewings[0]->attribute = tatami;
    }
    const auto bytes = SaveBytes(doc);
    // Once the bytes are taken, ownership is put right before doc is destroyed: the shared table
    // belongs to the first shape alone and the second element has its own attribute back.
    second->segmentTable = nullptr;
    second->sewings[0]->attribute = own;
    if (tatami != nullptr) {
      // The tatami is no longer attached to the document, so the test frees it. The inner
      // attribute goes first, because the pointer to it lives in the tatami.
      delete tatami->objects[0];
      delete tatami;
    }
    CVRD42KDoc again;
    const bool twice = change == kTableTwice || change == kAttributeTwice;
    ASSERT_EQ(LoadBytes(again, bytes), twice ? 0 : 1) << change << ": " << again.LastFailure();
    if (twice) {
      EXPECT_NE(again.LastFailure().find("owned twice"), std::string::npos) << again.LastFailure();
      continue;
    }
    ASSERT_EQ(again.unownedObjects.size(), change == kAttributeByNone ? 1u : 0u);
    if (change == kAttributeByNone) {
      EXPECT_EQ(again.unownedObjects[0]->GetRuntimeClass(), &CAtrNormal::runtimeClass);
    }
    EXPECT_EQ(SaveBytes(again), bytes);
  }
}

TEST_F(DocumentTest, AnObjectOwnedTwiceIsRefused) {
  // An attribute shared by two elements, or an element listed twice, would
  // be deleted twice.
  std::vector<unsigned char> bytes;
  {
    CVRD42KDoc doc;
    ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
    // Elements 4 and 2 both carry a CAtrPntSew, so the shared attribute has the right class for
    // its new place and the refusal can be put down to double ownership.
    CSewing* second = At(doc.sewingList, 4);
    CObject* own = second->attribute;
    second->attribute = At(doc.sewingList, 2)->attribute;
    bytes = SaveBytes(doc);
    second->attribute = own;
  }
  CVRD42KDoc doc;
  EXPECT_EQ(LoadBytes(doc, bytes), 0);
  EXPECT_NE(doc.LastFailure().find("owned twice"), std::string::npos) << doc.LastFailure();

  {
    CVRD42KDoc listed;
    ASSERT_EQ(LoadBytes(listed, Fixture("golden_v6.sqd")), 1);
    // The returned position is kept so that exactly the added entry can be removed again; the
    // element itself is also the list's first entry and must stay there once.
    POSITION pos = listed.sewingList.AddTail(At(listed.sewingList, 0));
    bytes = SaveBytes(listed);
    listed.sewingList.RemoveAt(pos);
  }
  EXPECT_EQ(LoadBytes(doc, bytes), 0);
}

TEST_F(DocumentTest, ObjectsOnlyReferencedAreKeptAndFreedWithTheDocument) {
  std::vector<unsigned char> bytes;
  {
    CVRD42KDoc doc;
    ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
    // Drop the stop command from the command list: only the chain holds it.
    CMachine* stop = doc.commandList.RemoveTail();
    bytes = SaveBytes(doc);
    // The command goes back to the list that owns it, so it is freed with the document. The saved
    // bytes still describe the pattern without it.
    doc.commandList.AddTail(stop);
  }
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, bytes), 1) << doc.LastFailure();
  EXPECT_EQ(doc.commandList.GetCount(), 3);
  ASSERT_EQ(doc.unownedObjects.size(), 1u);
  // The trim command is still the third in the list, and its next link leads to the stop command.
  // Comparing the pointers shows that the unowned object and the chained one are the same.
  EXPECT_EQ(doc.unownedObjects[0], At(doc.commandList, 2)->next);
  EXPECT_NE(sq5::DumpDocument(doc).find("U0 CMachine"), std::string::npos);
}

// A pattern-level speed command linked after prev (or as the chain's head),
// held by the command list when owned, else only by the chain.
CMachine* ChainSpeedCommand(CVRD42KDoc& doc, CMachine* prev, int speed, bool owned) {
  CMachine* c = NewMachine();
  c->kind = kCmdSewingSpeed;
  c->parameter1 = speed;
  c->needleIndex = -1;
  c->prev = prev;
  // Both directions of the link are set, and a command without a predecessor becomes the
  // document's head. Passing null for prev twice would replace the head, so callers hand in the
  // result of the previous call.
  if (prev) prev->next = c; else doc.header.docCommandHead = c;
  if (owned) doc.commandList.AddTail(c);
  return c;
}

TEST_F(DocumentTest, ObjectsOnlyReferencedComeInLoadOrderWhereverTheHeapPutsThem) {
  // A chain of 3,000 commands, every 7th held only by the chain. The load
  // runs once on a fresh heap and once on one whose free blocks are
  // scattered, so that the objects' addresses follow the load order or not.
  const int kCount = 3000;
  CVRD42KDoc doc;
  doc.OnNewDocument();
  CMachine* prev = nullptr;
  for (int i = 0; i < kCount; ++i) {
    // Commands 3, 10, 17 and so on up to 2999 stay out of the command list, 429 in all. The
    // parameter holds the index, which later identifies these commands again and shows their
    // order.
    prev = ChainSpeedCommand(doc, prev, i, i % 7 != 3);
  }
  const auto bytes = SaveBytes(doc);
  // The document does not own the commands missing from its list, so they are deleted here. The
  // successor is read before the deletion, and the command at index 0 is a listed one, so the head
  // stays valid. The remaining links may point at freed commands, so the chain must not be walked
  // or saved after this loop.
  for (CMachine* c = doc.header.docCommandHead; c != nullptr;) {
    CMachine* next = c->next;
    if (c->parameter1 % 7 == 3) delete c;
    c = next;
  }
  for (const bool scattered : {false, true}) {
    std::vector<std::unique_ptr<CMachine>> holes;
    if (scattered) {
      for (int i = 0; i < 2 * kCount; ++i) holes.emplace_back(NewMachine());
      // Every second one of the 6,000 commands is freed, from the back, leaving 3,000 gaps of the
      // right size between blocks still in use. New commands can land in these gaps in an order
      // unlike the load order, which would upset a reader that sorted its objects by address.
      for (int i = static_cast<int>(holes.size()) - 1; i >= 0; i -= 2) holes[i].reset();
    }
    CVRD42KDoc again;
    ASSERT_EQ(LoadBytes(again, bytes), 1) << again.LastFailure();
    std::vector<int32_t> unowned;
    for (const CObject* object : again.unownedObjects)
      unowned.push_back(static_cast<const CMachine*>(object)->parameter1);
    std::vector<int32_t> expected;
    for (int i = 3; i < kCount; i += 7) expected.push_back(i);
    EXPECT_EQ(unowned, expected) << (scattered ? "scattered heap" : "fresh heap");
    EXPECT_EQ(SaveBytes(again), bytes);
  }
}

// The length is the point: a reader, writer or clean-up that followed next by recursion would go
// 200,000 calls deep.
TEST_F(DocumentTest, LongChainsAndLargeListsLoadAndSave) {
  // A pattern-level chain of 200,000 commands and 200,000 sewing elements.
  const int kCount = 200000;
  CVRD42KDoc doc;
  doc.OnNewDocument();
  CMachine* prev = nullptr;
  for (int i = 0; i < kCount; ++i) {
    prev = ChainSpeedCommand(doc, prev, i % 10000, true);  // a speed of at most four digits
    // Each element starts at x = i and advances by 1, so the walk across the elements ends at
    // 200,000, well inside the coordinate limit of 2,000,000. A larger step could get the file
    // refused for its coordinates.
    doc.sewingList.AddTail(doctest::MakeSewing(kSewPoint, NewAtrPntSew(), {i, 0}, {{1, 0}}));
  }
  auto bytes = SaveBytes(doc);
  CVRD42KDoc again;
  ASSERT_EQ(LoadBytes(again, bytes), 1) << again.LastFailure();
  EXPECT_EQ(again.commandList.GetCount(), kCount);
  EXPECT_EQ(again.sewingList.GetCount(), kCount);
  int n = 0;
  // The parameter starts again at 0 after 9999, so command 10,000 is expected to hold 0. The
  // counter keeps running without the wrap and then proves the chain's full length.
  for (CMachine* c = again.header.docCommandHead; c != nullptr; c = c->next) ASSERT_EQ(c->parameter1, n++ % 10000);
  EXPECT_EQ(n, kCount);
  EXPECT_EQ(SaveBytes(again), bytes);
}

// A load's long arrays come from the arena's chunks (kernel/small_vector.h;
// the load's own arena in builds without AddressSanitizer): edits that grow,
// cut, replace and free them leave the values an edit of ordinary arrays
// leaves, and the chunks go with the document or the failed load.
TEST_F(DocumentTest, ArraysOfALoadAreEditedAndFreedAsAnyOther) {
  // Later counts are compared with this starting value, not with zero, so chunks already alive
  // when the test begins do not matter.
  const size_t chunks = sq5::ArrayArena::LiveChunks();
  CVRD42KDoc doc;
  doc.OnNewDocument();
  for (int i = 0; i < 200; ++i) {
    // The elements have 20 to 69 steps, so their arrays differ in size and are long enough to be
    // taken from the arena.
    std::vector<IntPoint> steps(size_t(20 + i % 50), IntPoint{1, i % 2 ? 1 : -1});
    steps[0] = {0, 0};
    doc.sewingList.AddTail(doctest::MakeSewing(kSewPoint, NewAtrPntSew(), {0, 10 * i}, steps));
  }
  auto bytes = SaveBytes(doc);
  CVRD42KDoc again;
  {
    // (An arena opened around the load serves it in every build.)
    sq5::ArrayArena arena(true);
    // A load cut short frees what it read, chunks and all.
    for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
      std::vector<unsigned char> part(bytes.begin(), bytes.begin() + long(cut));
      EXPECT_EQ(LoadBytes(again, part), 0);
    }
    ASSERT_EQ(LoadBytes(again, bytes), 1) << again.LastFailure();
  }
  // The arena object itself has gone out of scope here, yet its chunks are still alive because
  // arrays in the loaded document use them. A chunk's life follows its arrays, not the arena that
  // handed it out.
  EXPECT_GT(sq5::ArrayArena::LiveChunks(), chunks);
  // The same edits are applied to a document built by hand and to the loaded one, so the first
  // serves as the expected result for the second. The index i picks the edit and must count alike
  // in both, including across removed elements.
  for (CVRD42KDoc* d : {&doc, &again}) {
    int i = 0;
    for (POSITION at = d->sewingList.GetHeadPosition(); at != nullptr; ++i) {
      // GetNext moves at on to the following entry, so the current position is kept for RemoveAt.
      // Removing an entry already passed leaves the walk intact.
      POSITION here = at;
      CSewing* s = d->sewingList.GetNext(at);
      switch (i % 5) {
        case 0:  // grown past its block
          for (int k = 0; k < 100; ++k) s->steps.push_back({k, -k});
          break;
        case 1:  // cut, then shrunk into its object
          s->pointCodes.erase(s->pointCodes.begin() + 2, s->pointCodes.end());
          s->pointCodes.shrink_to_fit();
          break;
        case 2:  // replaced
          s->displayPoints = std::vector<IntPoint>(7, IntPoint{i, i});
          break;
        case 3:  // freed with its element
          d->sewingList.RemoveAt(here);
          delete s->attribute;
          delete s;
          break;
        default:  // values changed where they lie
          for (IntPoint& p : s->steps) p.x += 1;
      }
    }
  }
  // The edits change arrays without adjusting the stored counts, so these bytes are meant for
  // comparison and not for loading. The load at the end of the test uses the bytes saved before
  // the edits.
  EXPECT_EQ(SaveBytes(again), SaveBytes(doc));
  again.DeleteContents();
  doc.DeleteContents();
  EXPECT_EQ(sq5::ArrayArena::LiveChunks(), chunks) << "every chunk went with its last array";
  if (sq5::ArrayArena::OpenByDefault()) {  // the load's own arena
    ASSERT_EQ(LoadBytes(again, bytes), 1) << again.LastFailure();
    EXPECT_GT(sq5::ArrayArena::LiveChunks(), chunks);
    again.DeleteContents();
    EXPECT_EQ(sq5::ArrayArena::LiveChunks(), chunks);
  }
}

TEST_F(DocumentTest, NewDocumentResetsTheHeader) {
  CVRD42KDoc doc;
  // These fields get values that neither the reset nor a fresh header would be expected to hold.
  // Resolution and the feed pitch must then return to 0, while the others set here must come
  // through unchanged.
  doc.header.machineType = 5;
  doc.header.gridPitch = 500;
  doc.header.gridShown = 1;
  doc.header.totalStitchCount = 42;
  doc.header.offsetDistance = 50;
  doc.header.resolution = 50;
  doc.header.pitchFeed = 3000;
  ASSERT_EQ(doc.OnNewDocument(), 1);
  const PatternHeader& h = doc.header;
  EXPECT_EQ(doc.GetTitle(), "Patern1");
  EXPECT_EQ(doc.version, 0);
  // The reset fills the texts with spaces up to the last byte and leaves no terminator, so they
  // are compared by explicit length; a C string comparison would read past the array.
  EXPECT_EQ(std::string(h.seriesName, 11), std::string(11, ' '));
  EXPECT_EQ(std::string(h.modelName, 64), std::string(64, ' '));
  EXPECT_EQ(std::string(h.comment, 257), std::string(257, ' '));
  EXPECT_EQ(std::string(h.updatedDate, 32), std::string(32, ' '));
  EXPECT_EQ(h.resolution, 0);
  EXPECT_EQ(h.pitchFeed, 0);
  EXPECT_EQ(h.machineDataCode, 10);
  EXPECT_EQ(h.margins[2], 10);
  EXPECT_EQ(h.sewingLineWidth, 2);
  EXPECT_EQ(h.shapeLineWidth, 1);
  EXPECT_EQ(h.gridPrintColour, 0x00FFFFFF);
  EXPECT_EQ(h.bitmapFile[0], 0);
  // Kept across the reset.
  EXPECT_EQ(h.machineType, 5);
  EXPECT_EQ(h.gridPitch, 500);
  EXPECT_EQ(h.gridShown, 1);
  EXPECT_EQ(h.totalStitchCount, 42);
  EXPECT_EQ(h.offsetDistance, 50);
}

TEST_F(DocumentTest, CopySettingsToHeaderBoundsEveryText) {
  CVRD42KDoc doc;
  doc.ResetHeader();
  PatternSettings saved = g_PatternSettings;
  // The source fills its whole array, so a plain string copy would run on into the next field. The
  // result must be 63 letters, leaving the last of the 64 bytes for the terminator.
  std::memset(g_PatternSettings.modelName, 'M', sizeof g_PatternSettings.modelName);  // no terminator
  std::strcpy(g_PatternSettings.seriesName, "ZLX");
  std::strcpy(g_PatternSettings.bitmapFile, "x.bmp");
  g_PatternSettings.activeTension2Base = 99;
  g_PatternSettings.pitchHorizontalZigzag = 700;
  std::strcpy(doc.header.templateFile, "stale");
  doc.CopySettingsToHeader();
  EXPECT_EQ(std::string(doc.header.modelName), std::string(63, 'M'));
  // Four bytes are written, the three letters and the terminator, and the other seven keep the
  // spaces from ResetHeader.
  EXPECT_EQ(std::memcmp(doc.header.seriesName, "ZLX\0       ", 11), 0);  // rest kept
  EXPECT_STREQ(doc.header.bitmapFile, "x.bmp");
  EXPECT_EQ(doc.header.templateFile[0], 0);
  EXPECT_EQ(doc.header.pitchHorizontalZigzag, 700);
  g_PatternSettings = saved;
}

TEST_F(DocumentTest, BoundsIncludeTheLayerOrigin) {
  CLAY2Doc layer2;
  IntPoint upper, lower;
  g_Layer2Offset = {500, 0};
  // An empty document returns 1 and gives zero corners, even though a layer offset is set. With
  // sewing present the result is 0.
  EXPECT_EQ(layer2.GetDataBounds(1, &upper, &lower), 1);
  EXPECT_EQ(upper, (IntPoint{0, 0}));
  EXPECT_EQ(lower, (IntPoint{0, 0}));
  EXPECT_EQ(layer2.GetSewingBounds(&upper, &lower), 1);
  layer2.sewingList.AddTail(doctest::MakeSewing(kSewPoint, nullptr, {100, 100}, {{0, 0}, {100, 100}}));
  EXPECT_EQ(layer2.GetSewingBounds(&upper, &lower), 0);
  // The element's points are (100, 100) and (200, 200). The layer's origin (500, 0) counts as a
  // further point, so x reaches 500 and y goes down to 0, giving (500, 200) and (100, 0).
  EXPECT_EQ(upper, (IntPoint{500, 200}));
  EXPECT_EQ(lower, (IntPoint{100, 0}));
  CVRD42KDoc layer1;
  layer1.sewingList.AddTail(doctest::MakeSewing(kSewPoint, nullptr, {100, 100}, {{0, 0}, {100, 100}}));
  // The first argument decides whether the origin is counted: with 0 the lower corner is the
  // element's own (100, 100), with 1 it is pulled to (0, 0).
  EXPECT_EQ(layer1.GetDataBounds(0, &upper, &lower), 0);
  EXPECT_EQ(lower, (IntPoint{100, 100}));
  EXPECT_EQ(layer1.GetDataBounds(1, &upper, &lower), 0);
  EXPECT_EQ(lower, (IntPoint{0, 0}));
  g_Layer2Offset = {0, 0};
}

TEST_F(DocumentTest, FailedSaveKeepsTheOldFile) {
  const std::string path = TempPath("keep.sqd");
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);
  // The folder does not exist, so the file cannot be created. The call must return 0 and leave a
  // reason in LastFailure, even though the same document was saved successfully just before.
  EXPECT_EQ(doc.OnSaveDocument("/nonexistent-folder/x.sqd"), 0);
  EXPECT_FALSE(doc.LastFailure().empty());
  EXPECT_EQ(doctest::ReadFile(path), Fixture("golden_v6.sqd"));
  std::remove(path.c_str());
}

TEST_F(DocumentTest, SaveToCurrentPathStampsAndCopies) {
  const std::string path = TempPath("current.sqd");
  PatternSettings saved = g_PatternSettings;
  CVRD42KDoc doc;
  ASSERT_EQ(LoadBytes(doc, Fixture("golden_v6.sqd")), 1);
  g_PatternSettings = {};
  std::strcpy(g_PatternSettings.modelName, "NEW");
  // Marks the pattern as new, which makes the save stamp a creation date. The expected 19
  // characters are the length of a date and time such as 2024/01/02 03:04:05.
  g_NewPattern = 1;
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", path.c_str());
  // Success is 0 here, unlike OnSaveDocument, which returns 1.
  ASSERT_EQ(doc.SaveToCurrentPath(), 0);
  EXPECT_STREQ(doc.header.modelName, "NEW");
  EXPECT_EQ(std::strlen(doc.header.createdDate), 19u);
  // The bounds travel from the sewing elements into the settings and from there into the header,
  // so all three must agree after the save. The settings were cleared beforehand, so the corners
  // cannot be left over from the loaded file.
  EXPECT_EQ(doc.header.dataMaxPoint, g_PatternSettings.dataMaxPoint);
  IntPoint upper, lower;
  doc.GetSewingBounds(&upper, &lower);
  EXPECT_EQ(g_PatternSettings.dataMaxPoint, upper);
  EXPECT_EQ(g_PatternSettings.dataMinPoint, lower);
  CVRD42KDoc again;
  ASSERT_EQ(again.OnOpenDocument(path.c_str()), 1);
  EXPECT_STREQ(again.header.modelName, "NEW");
  g_NewPattern = 0;
  g_DataFilePath[0] = 0;
  g_PatternSettings = saved;
  std::remove(path.c_str());
}

}  // namespace

namespace {

// Runs the dump tool; returns its exit status and output.
int RunDump(const std::string& file, std::string* output) {
  std::string tool = std::string(SQ5_BINARY_DIR) + "/bin/sq5-dump";
  // Standard error is joined to standard output so that the reason for a refusal reaches the
  // caller. The quotes keep spaces in either path from splitting the command.
  std::string command = "'" + tool + "' '" + file + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  // pclose returns a wait status, not the exit code, so the code has to be extracted. A tool ended
  // by a signal gives -1, the same as a pipe that could not be opened.
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DumpToolTest, PrintsTheDumpOrTheReasonOfRefusal) {
  // The tool is a separate build target, so its absence skips the test rather than failing it.
  if (access((std::string(SQ5_BINARY_DIR) + "/bin/sq5-dump").c_str(), X_OK) != 0)
    GTEST_SKIP() << "sq5-dump is not built";
  std::string output;
  EXPECT_EQ(RunDump(doctest::FixturePath("golden_v6.sqd"), &output), 0);
  auto expected = Fixture("golden_v6.dump");
  EXPECT_EQ(output, std::string(expected.begin(), expected.end()));

  auto golden = Fixture("golden_v6.sqd");
  std::string cut = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_cut.sqd";
  std::FILE* f = std::fopen(cut.c_str(), "wb");
  std::fwrite(golden.data(), 1, golden.size() / 2, f);
  std::fclose(f);
  // RunDump appends to the string it is given, so the first run's dump has to be cleared before
  // the refusal is examined.
  output.clear();
  EXPECT_EQ(RunDump(cut, &output), 1);
  EXPECT_NE(output.find("end of file"), std::string::npos) << output;
  std::remove(cut.c_str());
}

// Lengths of versions 1 and 2 are in 0.01 mm: every reader of the file
// format hands over the header and the sewing attributes in 0.001 mm, once
// (a second upgrade or the copy into the settings changes nothing more);
// version 3 on stays as stored. The fixtures hold the same numbers in every
// version.
TEST_F(DocumentTest, OldVersionsAreReadInThousandthsOfAMillimetre) {
  // The length fields of an element's attribute, by kind.
  auto lengths = [](const CSewing* s) {
    // At most one of the casts succeeds, since an attribute has one class; an element without an
    // attribute yields an empty vector on both sides of the comparison.
    std::vector<int32_t> out;
    if (auto* a = s->AttributeAs<CAtrGap>()) out = {a->pitch};
    if (auto* a = s->AttributeAs<CAtrNormal>()) out = {a->pitch};
    if (auto* a = s->AttributeAs<CAtrJigzag>()) out = {a->normalPitch, a->zigzagPitch, a->width};
    if (auto* a = s->AttributeAs<CAtrSaten>()) out = {a->normalPitch, a->satinPitch};
    if (auto* a = s->AttributeAs<CAtrTatami>()) out = {a->normalPitch, a->tatamiPitch};
    if (auto* a = s->AttributeAs<CAtrPntSew>()) out = {a->speed, a->backTackCount};
    return out;
  };
  CVRD42KDoc golden;
  ASSERT_EQ(ReadPatternDocument(doctest::FixturePath("golden_v6.sqd"), golden, {}), 0);
  for (const char* file : {"old_v1.sqd", "old_v2.sqd", "old_v3.sqd"}) {
    SCOPED_TRACE(file);
    CVRD42KDoc doc;
    ASSERT_EQ(ReadPatternDocument(doctest::FixturePath(file), doc, {}), 0);
    // Versions 1 and 2 count in 0.01 mm, so a stored 3000 becomes 30000 in 0.001 mm. Version 3
    // keeps its 3000.
    const int factor = doc.version <= 2 ? 10 : 1;
    EXPECT_EQ(doc.header.resolution, 100);
    EXPECT_EQ(doc.header.pitchNormal, golden.header.pitchNormal * factor);
    EXPECT_EQ(doc.header.pitchFeed, golden.header.pitchFeed * factor);
    EXPECT_EQ(doc.header.maxSewPitch, golden.header.maxSewPitch * factor);
    EXPECT_EQ(doc.header.maxSewSpeed, golden.header.maxSewSpeed);  // a speed, not a length
    // Version 1 files do not hold the corner radius and version 3 is not converted, so version 2
    // is the one case in which the scaled value can be checked.
    if (doc.version == 2) { EXPECT_EQ(doc.header.cornerRadius, golden.header.cornerRadius * 10); }
    ASSERT_EQ(doc.sewingList.GetCount(), golden.sewingList.GetCount());
    for (int i = 0; i < doc.sewingList.GetCount(); ++i) {
      const CSewing* s = At(doc.sewingList, i);
      std::vector<int32_t> want = lengths(At(golden.sewingList, i));
      // Point sewing holds a speed and a count: never upgraded.
      if (s->AttributeAs<CAtrPntSew>() == nullptr)
        for (int32_t& v : want) v *= factor;
      EXPECT_EQ(lengths(s), want) << "element " << i << " kind " << int(s->kind);
    }
    const int32_t pitch = At(doc.sewingList, 1)->AttributeAs<CAtrNormal>()->pitch;
    // The pitch is taken before this call and compared after it and again after the copy into the
    // settings, because a repeated conversion would multiply it by 10 once more.
    EXPECT_EQ(doc.UpgradeDocumentUnits(), 0);
    EXPECT_EQ(At(doc.sewingList, 1)->AttributeAs<CAtrNormal>()->pitch, pitch);
    doc.CopyHeaderToSettings();
    EXPECT_EQ(g_PatternSettings.pitchNormal, doc.header.pitchNormal);
    EXPECT_EQ(At(doc.sewingList, 1)->AttributeAs<CAtrNormal>()->pitch, pitch);
  }
  // Loaded as stored, the copy into the settings upgrades it as well.
  CVRD42KDoc stored;
  // LoadBytes skips the conversion that ReadPatternDocument makes, so the first pitch is still the
  // stored 3000. CopyHeaderToSettings then converts the document itself to 30000, not just the
  // values it copies, so callers must expect the sewing attributes to change.
  ASSERT_EQ(LoadBytes(stored, Fixture("old_v2.sqd")), 1);
  EXPECT_EQ(At(stored.sewingList, 0)->AttributeAs<CAtrGap>()->pitch, 3000);
  stored.CopyHeaderToSettings();
  EXPECT_EQ(At(stored.sewingList, 0)->AttributeAs<CAtrGap>()->pitch, 30000);
  EXPECT_EQ(g_PatternSettings.pitchFeed, golden.header.pitchFeed * 10);
}

}  // namespace
