// Command marks and the position mark; the identical-needle-point command
// with scripted confirmations; the information windows' contents.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "platform/message_box.h"
#include "tests/view/scripted_host.h"
#include "tests/view_paint/drawing_fixture.h"
#include "dialogs/ui/sb_douitudel_dlg.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/marks.h"
#include "view/paint_state.h"
#include "view/reference_spins.h"
#include "view/editor_context.h"
#include "view/ui/info_texts.h"
#include "view/ui/info_windows.h"
#include "view/ui/view_commands_ui.h"
#include "view/ui/marks_paint.h"
#include "view/ui/paint_elements.h"
#include "view/view_globals.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/reset_all_state.h"

#include <QApplication>
#include <QRadioButton>

using drawtest::Canvas;
using drawtest::Command;
using drawtest::Sewing;

namespace {

// Runs the command marks, the position mark, the identical-point command and the information
// windows on a pattern that has been saved and opened again. A test builds a local document,
// Open() passes it through a file into doc_, and the functions under test then reach doc_ through
// the global document pointers. Drawing is checked by reading single pixels of a Canvas, and
// dialogs and confirmations are answered by a scripted host that also records what was asked.
// Pointers and list positions must therefore be taken from doc_ after Open(), not from the
// document that was built.
class MarksAndPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Zoom = 1.0;
    g_ActiveLayer = 1;
    g_LayerOffsetRemoved = 0;
    g_NeedleDisplayEmphasis = 0;
    g_PatternOrigin = {0, 0};
  }
  // The global pointers refer to the member doc_, which is destroyed after TearDown, so they are
  // cleared while it still exists.
  void TearDown() override { g_EditDoc = g_Layer1Doc = nullptr; }
  // The file name carries the test's own `name`, so two tests do not share a file. The file is
  // removed as soon as doc_ has been read from it. A test may call this twice: the second call
  // replaces the contents of doc_, and earlier element pointers must not be used after it.
  void Open(CVRD42KDoc& doc, const char* name) {
    const std::string path = std::string(SQ5_BINARY_DIR) + "/view_marks_" + name + ".sqd";
    ASSERT_TRUE(drawtest::RoundTrip(doc, path, doc_)) << doc.LastFailure() << doc_.LastFailure();
    std::remove(path.c_str());
    g_EditDoc = g_Layer1Doc = &doc_;
  }
  // Counts feeds as well as sewing elements. In the IdenticalFixture pattern 0 is the element with
  // two runs, 1 the feed, 2 the element without movement and 3 the one with the speed command. The
  // index must exist in the list.
  CSewing* SewingAt(int i) { return doc_.sewingList.GetAt(doc_.sewingList.FindIndex(i)); }
  CVRD42KDoc doc_;
};

// A kind without a mark gives a null pointer rather than an empty string, so a caller has to test
// the result before drawing with it.
TEST(CommandLetters, KindsWithAndWithoutMarks) {
  EXPECT_STREQ(sq5::CommandMarkLetter(13), "E");
  EXPECT_STREQ(sq5::CommandMarkLetter(1), "G");
  EXPECT_STREQ(sq5::CommandMarkLetter(29), "Y");
  EXPECT_EQ(sq5::CommandMarkLetter(0), nullptr);
  EXPECT_EQ(sq5::CommandMarkLetter(30), nullptr);
}

// Three commands hang at needle 1, the point (40, 0). The first mark is centred at (40, 30) and
// the others follow 15 units apart at x = 55 and 70. Each box reaches 7 units from its centre, so
// the first covers x 33 to 47 and y 23 to 37, and the probes below sit on its background, top edge
// and right edge.
TEST_F(MarksAndPoints, ChainOfMarksWithOneLeaderLine) {
  CVRD42KDoc doc;
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {40, 0}, {40, 0}}));
  CSewing* s = doc.sewingList.GetHead();
  Command(doc, s, 1, kCmdThreadTrim, 0);
  Command(doc, s, 1, kCmdStop, 1);
  Command(doc, s, 1, kCmdSewingSpeed, 0);
  Open(doc, "chain");
  Canvas canvas;
  DrawAllCommandMarks(&canvas.painter, 1);
  for (int k = 0; k < 3; ++k) {
    const int x = 40 + 15 * k;
    EXPECT_EQ(canvas.At(x - 6, 24), RGB(128, 128, 128)) << k;  // box background
    EXPECT_EQ(canvas.At(x, 37), RGB(255, 255, 0)) << k;        // raised top edge
    EXPECT_EQ(canvas.At(x + 7, 30), RGB(0, 0, 0)) << k;        // right edge
  }
  EXPECT_EQ(canvas.At(40, 15), RGB(0, 0, 255));  // the one leader line
  // Halfway up under the second mark there is nothing: the chain is joined to its needle point by
  // its first mark alone.
  EXPECT_EQ(canvas.At(55, 15), RGB(255, 255, 255));
  DrawCommandMark(&canvas.painter, doc_.commandList.GetHead(), 0);
  EXPECT_EQ(canvas.At(34, 24), RGB(255, 0, 0));  // highlighted
  // Correction-point mode draws no marks.
  g_CorrectionPointMode = 1;
  Canvas none;
  DrawAllCommandMarks(&none.painter, 0);
  DrawCommandMarkChain(&none.painter, doc_.commandList.GetHead(), 1);
  EXPECT_EQ(none.At(34, 24), RGB(255, 255, 255));
  // The hit test still finds marks in correction-point mode, although they are not drawn. The
  // point (57, 33) lies in the second box, x 48 to 62, so the command at index 1 is expected.
  EXPECT_EQ(sq5::FindCommandMarkAt(doc_, 57, 33), doc_.commandList.GetAt(doc_.commandList.FindIndex(1)));
}

// The point is scaled by the zoom: (10, -4) at zoom 2 gives (20, -8). With the third argument 1
// the offset is added first: (1, 0) with offset (5, 5) gives x = 6, while (0, 0) falls on the
// offset itself and gets no mark.
TEST_F(MarksAndPoints, PositionMarkOnlyAwayFromTheLayerOrigin) {
  IntPoint at{};
  EXPECT_FALSE(sq5::PositionMarkPoint({0, 0}, {0, 0}, 0, 1.0, &at));
  EXPECT_TRUE(sq5::PositionMarkPoint({10, -4}, {0, 0}, 0, 2.0, &at));
  EXPECT_EQ(at.x, 20);
  EXPECT_EQ(at.y, -8);
  EXPECT_FALSE(sq5::PositionMarkPoint({0, 0}, {5, 5}, 1, 1.0, &at));
  EXPECT_TRUE(sq5::PositionMarkPoint({1, 0}, {5, 5}, 1, 1.0, &at));
  EXPECT_EQ(at.x, 6);
  CVRD42KDoc doc;
  Open(doc, "origin");
  g_PatternOrigin = {100, 50};
  Canvas canvas;
  DrawAllCommandMarks(&canvas.painter, 1);
  // The probe lies 5 units above the origin point (100, 50), on the mark and not at its centre.
  EXPECT_EQ(canvas.At(100, 55), RGB(250, 101, 120));
}

// Element 1: zero runs at 2..3 (plain) and at 5 (with a trim command);
// element 2: every move zero; element 3: a run at its end after a speed
// command.
void IdenticalFixture(CVRD42KDoc& doc) {
  // Step 0 is the start and not a move, so its zero does not begin a run. The needle points are x
  // = 0, 10, 10, 10, 20, 20, 30, with repeats at 2, 3 and 5.
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0},
                                {{0, 0}, {10, 0}, {0, 0}, {0, 0}, {10, 0}, {0, 0}, {10, 0}}));
  // A feed with a zero move at 1. It is here to show that the identical-point command leaves feeds
  // alone and that RemoveZeroFeedMoves() takes them.
  doc.sewingList.AddTail(Sewing(kSewFeed, {30, 0}, {{0, 0}, {0, 0}, {20, 0}}));
  doc.sewingList.AddTail(Sewing(kSewNormal, {50, 0}, {{0, 0}, {0, 0}, {0, 0}}));
  doc.sewingList.AddTail(Sewing(kSewNormal, {50, 0}, {{0, 0}, {10, 0}, {0, 0}}));
  CSewing* first = doc.sewingList.GetHead();
  Command(doc, first, 5, kCmdThreadTrim, 0);
  Command(doc, first, 6, kCmdStop, 0);
  // The speed command sits at needle 1, the point just before the closing run at needle 2. That
  // position is what makes the run one of the end-with-speed kind.
  Command(doc, doc.sewingList.GetTail(), 1, kCmdSewingSpeed, 3);
}

TEST_F(MarksAndPoints, IdenticalPointsAreMarkedAndCounted) {
  CVRD42KDoc doc;
  IdenticalFixture(doc);
  Open(doc, "identical_mark");
  Canvas canvas;
  // Runs are counted, not points: 2..3 and 5 in the first element, the whole third sewing entry
  // and the end of the last one make 4. The feed's zero move would make it 5 and is left out.
  EXPECT_EQ(MarkIdenticalPoints(&canvas.painter), 4);
  EXPECT_EQ(canvas.At(12, 0), RGB(255, 0, 0));  // marker right of needle point 2
  int run = 0;
  EXPECT_EQ(sq5::ClassifyZeroRun(*SewingAt(0), 2, &run), sq5::kZeroRunPlain);
  // The length is counted from the given needle: steps 2 and 3 are zero and step 4 moves, so the
  // run is 2 long.
  EXPECT_EQ(run, 2);
  EXPECT_EQ(sq5::ClassifyZeroRun(*SewingAt(0), 5, &run), sq5::kZeroRunCommands);
  EXPECT_EQ(sq5::ClassifyZeroRun(*SewingAt(2), 1, &run), sq5::kZeroRunWholeElement);
  EXPECT_EQ(sq5::ClassifyZeroRun(*SewingAt(3), 2, &run), sq5::kZeroRunEndSpeed);
  EXPECT_EQ(sq5::ClassifyZeroRun(*SewingAt(0), 1, &run), sq5::kZeroRunNone);
}

// In mode 0 only the two doubtful runs are asked about, in pattern order; the plain run and the
// run with the trim go without a question. Yes to the whole-element question means going on
// without deleting that element, whereas Yes to the speed question deletes the run.
TEST_F(MarksAndPoints, IdenticalPointCommandDeletesExactlyTheRepeats) {
  CVRD42KDoc doc;
  IdenticalFixture(doc);
  Open(doc, "identical_delete");
  sq5::test::ScriptedHost host;
  // Whole-element run: Yes (skip, go on); end-with-speed run: Yes.
  host.answers = {sq5::kIdYes, sq5::kIdYes};
  g_IdenticalPointMode = 0;
  Canvas canvas;
  // The result is the number of runs deleted, here 3, although four points go: two at 2..3, one at
  // 5 and one at the end of the last element.
  EXPECT_EQ(DeleteIdenticalPoints(&canvas.painter), 3);
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmContinueUndeletable, sq5::kConfirmDeleteSpeedCommandPoints}));
  CSewing* first = SewingAt(0);
  ASSERT_EQ(first->needleCount, 4);
  EXPECT_EQ(first->displayPoints.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(sq5::IsZeroStep(*first, i)) << i;
  // The trim moved to the point before its run (old 4, now 2), the stop
  // followed its point (old 6, now 3).
  const CMachine* trim = sq5::CommandChainAt(*first, 2);
  ASSERT_NE(trim, nullptr);
  EXPECT_EQ(trim->kind, kCmdThreadTrim);
  ASSERT_NE(sq5::CommandChainAt(*first, 3), nullptr);
  EXPECT_EQ(sq5::CommandChainAt(*first, 3)->kind, kCmdStop);
  EXPECT_EQ(sq5::CommandChainAt(*first, 3)->needleIndex, 3);
  EXPECT_EQ(SewingAt(1)->needleCount, 3);  // feeds untouched
  EXPECT_EQ(SewingAt(2)->needleCount, 3);  // never deleted
  EXPECT_EQ(SewingAt(3)->needleCount, 2);
  // Deleting points must not lose commands: all three are still in the document's list, attached
  // to points that remain.
  EXPECT_EQ(doc_.commandList.GetCount(), 3);
  EXPECT_EQ(g_CurElementKind, 2);
}

TEST_F(MarksAndPoints, FirstDeletionWritesUndoAndRestartsTheChangeFlags) {
  CVRD42KDoc doc;
  IdenticalFixture(doc);
  Open(doc, "identical_flags");
  // Static variables can be used by the lambdas below without a capture. They keep their values
  // between runs of the test, hence the reset on the next line.
  static int undoCalls, speedCalls;
  undoCalls = speedCalls = 0;
  sq5_test::Scripted().undo().saveUndoSnapshot = [](int mode) { return mode == 0 ? ++undoCalls : 0; };
  sq5_test::Scripted().editCommands().setElementSpeed = [](CSewing*, int insert, int) { speedCalls += insert == 0; };
  sq5::test::ScriptedHost host;
  host.answers = {sq5::kIdYes, sq5::kIdYes};
  g_IdenticalPointMode = 0;
  g_EditChangeFlags = 0x1;
  Canvas canvas;
  EXPECT_EQ(DeleteIdenticalPoints(&canvas.painter), 3);
  // One snapshot, taken in mode 0, covers all three deletions, so it must not be written again for
  // each run.
  EXPECT_EQ(undoCalls, 1);
  // Points deleted (0x40) and commands moved (0xC0); the flag of before the
  // command is gone.
  EXPECT_EQ(g_EditChangeFlags, 0xC0);
  // The element speed is put in order after each run that carried commands
  // (the trim run and the run with the speed command).
  EXPECT_EQ(speedCalls, 2);
  // The needle total counts the sewing, not the feed's points: 4 + 3 + 2.
  EXPECT_EQ(host.fields[sq5::kBarFieldTotalNeedles], "      9");
  // Puts the providers back, so that the counting lambdas do not stay in place for later tests.
  sq5_test::ResetProviders();
}

// With no run to delete, the command reports it with a message, opens no dialog and must leave the
// tool state, the button and the pointer flag as if it had not been started.
TEST_F(MarksAndPoints, CommandWithoutIdenticalPointsSaysSoAndReleasesItsTool) {
  CVRD42KDoc doc;
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {10, 0}, {10, 0}}));
  Open(doc, "identical_none");
  sq5::RegisterCoreCommands();
  sq5::test::ScriptedHost host;
  ASSERT_TRUE(sq5::RouteViewCommand(1310));
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgNoIdenticalPoints});
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_FALSE(host.buttons[1310]);
  EXPECT_EQ(g_PointerActive, 0);
  EXPECT_EQ(g_CurElementKind, 2);  // the last element became current
  EXPECT_EQ(g_ToolPickPending, 0);
  // Without sewing elements the command does nothing at all.
  doc_.DeleteContents();
  host.messages.clear();
  sq5::RouteViewCommand(1310);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.buttons.empty() || !host.buttons[1310]);
}

TEST_F(MarksAndPoints, DeleteAllAskedAgainOnNoThenDeletes) {
  CVRD42KDoc doc;
  IdenticalFixture(doc);
  Open(doc, "identical_command");
  sq5::RegisterCoreCommands();
  sq5::test::ScriptedHost host;
  // Mode 0 both times: 133 No shows the dialog again, 133 Yes deletes;
  // then 130 (whole element, go on) and 131 (speed at the end) Yes.
  host.dialogResults = {1, 1};
  host.answers = {sq5::kIdNo, sq5::kIdYes, sq5::kIdYes, sq5::kIdYes};
  g_SewingDataChanged = 0;
  sq5::RouteViewCommand(1310);
  EXPECT_EQ(host.dialogs, (std::vector<int>{sq5::kIdenticalPointDialog,
                                            sq5::kIdenticalPointDialog}));
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmDeleteIdenticalPoints, sq5::kConfirmDeleteIdenticalPoints, sq5::kConfirmContinueUndeletable, sq5::kConfirmDeleteSpeedCommandPoints}));
  // The count shown to the user covers every run found, including the whole-element run that is
  // never deleted. It is therefore 4, while only 3 runs go.
  EXPECT_EQ(g_IdenticalRunCount, 4);
  EXPECT_EQ(SewingAt(0)->needleCount, 4);
  EXPECT_EQ(SewingAt(3)->needleCount, 2);
  EXPECT_EQ(g_SewingDataChanged, 1);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_PointerActive, 0);

  // Cancel of the dialog deletes nothing; mode 1 needs no confirmation 133.
  CVRD42KDoc again;
  IdenticalFixture(again);
  Open(again, "identical_cancel");
  // The host keeps its records between commands, so the lists are emptied before the cancel case;
  // otherwise the counts would include the first command's dialogs and questions.
  host.dialogs.clear();
  host.confirmations.clear();
  host.dialogResults = {2};
  sq5::RouteViewCommand(1310);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_TRUE(host.confirmations.empty());
  EXPECT_EQ(SewingAt(0)->needleCount, 7);
  EXPECT_EQ(g_ToolState, 0);
}

TEST_F(MarksAndPoints, OptionsDialogCountsThePlacesAndWritesTheMode) {
  ASSERT_NE(qApp, nullptr);
  // Only the %d is replaced. The %s stays as plain text, so the bundle's format is not handed on
  // to a formatter that would look for a second argument. A null format gives an empty text.
  EXPECT_EQ(sq5::IdenticalPointCountText("%d places, %s", 4), "4 places, %s");
  EXPECT_EQ(sq5::IdenticalPointCountText(nullptr, 4), "");
  // A value that neither radio button stands for: the dialog still opens with its first choice,
  // and the 1 found after OnOK() can only have been written by it.
  g_IdenticalPointMode = 7;
  SB_DOUITUDEL_DLG dialog;
  auto* each = dialog.findChild<QRadioButton*>(QStringLiteral("ctl1013"));
  auto* all = dialog.findChild<QRadioButton*>(QStringLiteral("ctl1011"));
  ASSERT_NE(each, nullptr);
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->isChecked());  // the first radio when it opens
  each->setChecked(true);
  dialog.OnOK();
  EXPECT_EQ(g_IdenticalPointMode, 1);
  EXPECT_EQ(dialog.result(), 1);
}

// No skips one run and goes on, Cancel ends the whole command. Of the fixture's four runs just two
// are therefore asked about, and the element keeps its 7 needles.
TEST_F(MarksAndPoints, ModeOneAsksForEveryRunAndCancelStops) {
  CVRD42KDoc doc;
  IdenticalFixture(doc);
  Open(doc, "identical_ask");
  sq5::test::ScriptedHost host;
  host.answers = {sq5::kIdNo, sq5::kIdCancel};
  g_IdenticalPointMode = 1;
  Canvas canvas;
  EXPECT_EQ(DeleteIdenticalPoints(&canvas.painter), 0);
  EXPECT_EQ(host.confirmations, (std::vector<int>{sq5::kConfirmDeletePoints, sq5::kConfirmDeletePoints}));
  EXPECT_EQ(SewingAt(0)->needleCount, 7);
}

// The feed loses its zero move at 1 and goes from 3 points to 2. The zero at step 0 is its start
// and stays, and the sewing elements' runs are not touched.
TEST_F(MarksAndPoints, ZeroFeedMovesGoWithoutAsking) {
  CVRD42KDoc doc;
  IdenticalFixture(doc);
  Open(doc, "identical_feeds");
  EXPECT_EQ(RemoveZeroFeedMoves(), 1);
  EXPECT_EQ(SewingAt(1)->needleCount, 2);
  EXPECT_EQ(SewingAt(0)->needleCount, 7);
}

TEST_F(MarksAndPoints, InformationTexts) {
  CVRD42KDoc doc;
  doc.sewingList.AddTail(Sewing(kSewFeed, {0, 0}, {{0, 0}, {10, 0}}));
  auto* gap = doc.sewingList.GetHead()->AttributeAs<CAtrGap>();
  gap->pitch = 2500;
  gap->speed = 0;
  Command(doc, doc.sewingList.GetHead(), 0, kCmdActiveTension, 7);
  Command(doc, doc.sewingList.GetHead(), 1, kCmdThicknessDetection, 3);
  Command(doc, doc.sewingList.GetHead(), 1, kCmdThreadTrim, 0);
  Command(doc, doc.sewingList.GetHead(), 1, kCmdActiveTension2, 2);
  Open(doc, "info");
  g_CurElementKind = 2;
  g_CurSewingPos = doc_.sewingList.GetHeadPosition();
  sq5::InfoTexts t = sq5::ElementInfoTexts(doc_);
  // The pitch is kept in thousandths of the unit shown, so 2500 becomes 2.500 with three decimals.
  EXPECT_EQ(t[662], "2.500");
  // The stored speed is 0, yet the window shows 50 and not the zero.
  EXPECT_EQ(t[670], "50");
  EXPECT_EQ(t[672], "2");
  EXPECT_EQ(t[664], "");
  g_ActiveTensionBase = 100;
  g_ActiveTension2Base = 1000;
  auto cmd = [&](int i) { return doc_.commandList.GetAt(doc_.commandList.FindIndex(i)); };
  // Command() sets just the first parameter, so the second is written straight into the opened
  // document to have something for control 680.
  doc_.commandList.GetAt(doc_.commandList.FindIndex(1))->parameter2 = 9;
  // An active-tension text pairs the stored value with its sum with the base: 7 and 100 + 7 = 107.
  // The base is read when the text is made, so it has to be set before.
  EXPECT_EQ(sq5::CommandInfoTexts(doc_, cmd(0))[676], "7  :  107");
  EXPECT_EQ(sq5::CommandInfoTexts(doc_, cmd(1))[676], "3");
  EXPECT_EQ(sq5::CommandInfoTexts(doc_, cmd(1))[680], "9");
  EXPECT_EQ(sq5::CommandInfoTexts(doc_, cmd(2))[676], "");
  EXPECT_EQ(sq5::CommandInfoTexts(doc_, cmd(3))[676], "2  :  1109");
}

// Opening the element window a second time must reuse the one that is open, and closing it must
// clear the global pointer, since that pointer is how the other code knows whether a window
// exists.
TEST_F(MarksAndPoints, InformationWindowsOpenOnceAndFollowPicks) {
  ASSERT_NE(qApp, nullptr);
  CVRD42KDoc doc;
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {10, 0}}));
  Command(doc, doc.sewingList.GetHead(), 1, kCmdFeedSpeed, 0);
  Open(doc, "windows");
  g_CurElementKind = 2;
  g_CurSewingPos = doc_.sewingList.GetHeadPosition();
  OnElementInfo(nullptr);
  ELMINF_DLG* first = g_ElementInfoDlg;
  ASSERT_NE(first, nullptr);
  OnElementInfo(nullptr);
  EXPECT_EQ(g_ElementInfoDlg, first);
  EXPECT_EQ(first->Text(672), "2");
  CloseElementInfo();
  EXPECT_EQ(g_ElementInfoDlg, nullptr);
  OpenCommandInfo(nullptr);
  ASSERT_NE(g_CommandInfoDlg, nullptr);
  Canvas canvas;
  // Needle 1 is at (10, 0), so its mark is centred at (10, 30). A hit fills the window and
  // repaints the box in red; the probe (4, 24) is on the box background near its lower left
  // corner.
  EXPECT_EQ(PickCommandInInfoMode(&canvas.painter, 10, 30), 1);
  EXPECT_EQ(g_CommandInfoDlg->Text(676), "50");
  EXPECT_EQ(canvas.At(4, 24), RGB(255, 0, 0));
  // A pick that hits no mark returns 0, but it still has work to do: it disables the button and
  // repaints the previously picked mark in grey.
  EXPECT_EQ(PickCommandInInfoMode(&canvas.painter, 200, 200), 0);
  EXPECT_FALSE(g_CommandInfoDlg->ButtonEnabled());
  EXPECT_EQ(canvas.At(4, 24), RGB(128, 128, 128));
  CloseCommandInfo();
  EXPECT_EQ(g_CommandInfoDlg, nullptr);
  QApplication::processEvents();
}

// Follows a change of the tension base into an open command window: the spin raises the base from
// 100 to 101, and the shown sum goes from 107 to 108 without a new pick.
TEST_F(MarksAndPoints, ReferenceSpinRefreshesTheCommandWindow) {
  ASSERT_NE(qApp, nullptr);
  CVRD42KDoc doc;
  doc.sewingList.AddTail(Sewing(kSewNormal, {0, 0}, {{0, 0}, {10, 0}}));
  Command(doc, doc.sewingList.GetHead(), 1, kCmdActiveTension, 7);
  Open(doc, "spin_info");
  MachineModelRecord model{};
  model.activeTensionMax = 200;
  MachineModelRecord* savedTable = g_ModelTable;
  const int savedCount = g_ModelCount;
  // A local one-entry table takes the place of the global one, so 0 is the only valid model index.
  // The saved pointer and count go back at the end, because `model` ceases to exist with the test.
  g_ModelTable = &model;
  g_ModelCount = 1;
  g_ModelIndex = 0;
  g_ActiveTensionBase = 100;
  sq5::RegisterCoreCommands();
  sq5::InstallInfoWindowHooks();
  sq5::test::ScriptedHost host;
  OpenCommandInfo(nullptr);
  ASSERT_NE(g_CommandInfoDlg, nullptr);
  Canvas canvas;
  CMachine* tension = doc_.commandList.GetHead();
  ASSERT_EQ(PickCommandInInfoMode(&canvas.painter, tension->markPoint.x, tension->markPoint.y), 1);
  EXPECT_EQ(g_CommandInfoDlg->Text(676), "7  :  107");
  // The spin reaches the window through this service, so the check makes sure that the installed
  // hooks have replaced the placeholder before the spin is sent.
  ASSERT_FALSE(sq5::Editor().infoWindows().IsPlaceholder());
  sq5::RouteSpin(719, 0);
  EXPECT_EQ(g_ActiveTensionBase, 101);
  EXPECT_EQ(g_CommandInfoDlg->Text(676), "7  :  108");
  CloseCommandInfo();
  QApplication::processEvents();
  g_ModelTable = savedTable;
  g_ModelCount = savedCount;
}

}  // namespace
