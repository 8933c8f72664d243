#include "replay.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/image_layer.h"
#include "app/undo.h"
#include "editing/editing_state.h"
#include "platform/code_page.h"
#include "shell/main_frame.h"
#include "view/ui/vrd42k_view.h"
#include "view/paint_state.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "replay_commands.h"

namespace replay {

// Pattern file `path` read into `doc` on the side: the editor's picture
// is left alone; a file that cannot be read fails the line.
void ReadPatternAside(const std::string& path, CVRD42KDoc& doc) {
  int read = 0;
  {
    const sq5::KeepImageLayer keep;
    read = doc.OnOpenDocument(path.c_str());
  }
  if (read == 0) throw Failure{"cannot read pattern " + path + ": " + doc.LastFailure()};
}

// The dump of a pattern file without what a save stamps or keeps of the
// view.
std::string PatternDump(const std::string& path) {
  CVRD42KDoc doc;
  ReadPatternAside(path, doc);
  // What a save writes of the editor rather than of the pattern: the date
  // it stamps and the view it keeps (canvas size, scroll position, the
  // elements' display points, the command marks).
  static const char* const kViewState[] = {"updatedDate", "canvasWidth",
                                           "canvasHeight", "scrollPosX", "scrollPosY"};
  std::istringstream dump(sq5::DumpDocument(doc));
  std::string result, line;
  bool inDisplayPoints = false, inCommand = false;
  while (std::getline(dump, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (!line.empty() && line[0] != ' ') inCommand = line.find(" CMachine") != std::string::npos;
    // The elements' display points and the machine commands' marks are
    // view units of the zoom in force.
    if (inDisplayPoints && !key.empty() && key.front() == '[') continue;
    inDisplayPoints = key == "displayPoints";
    if (inDisplayPoints) continue;
    if (inCommand && (key == "maxPoint" || key == "minPoint" || key == "markPoint")) continue;
    if (std::find(std::begin(kViewState), std::end(kViewState), key) == std::end(kViewState))
      result += line + '\n';
  }
  return result;
}

// `expect link FILE none|LINKED X Y`: the layer-2 file pattern FILE
// links, and the offset of the link.
void Replay::ExpectLink(const std::vector<std::string>& w) {
  CVRD42KDoc doc;
  ReadPatternAside(Path(w[2]), doc);
  const std::string linked = doc.header.layerFile;
  const IntPoint offset = doc.header.layerOffset;
  const std::string found = linked.empty() ? "none"
                                           : linked + " " + std::to_string(offset.x) + " " +
                                                 std::to_string(offset.y);
  const std::string wanted = w[3] == "none" ? "none" : Path(w[3]) + " " + w[4] + " " + w[5];
  if (found != wanted) throw Failure{w[2] + " links " + found + ", not " + wanted};
}

void Replay::Expect(const std::vector<std::string>& w) {
  const std::string& what = w[1];
  const auto fail = [](const std::string& why) { throw Failure{why}; };
  if (what == "message" || what == "no-message") {
    // Every box shown since the last look, with the numbers its text is.
    std::vector<int> fresh;
    std::string list;
    for (size_t i = seenShown_; i < shown_.size(); ++i) {
      const Shown& box = shown_[i];
      fresh.insert(fresh.end(), box.numbers.begin(), box.numbers.end());
      std::string numbers;
      for (int k : box.numbers) numbers += (numbers.empty() ? "" : "/") + std::to_string(k);
      list += " " + (numbers.empty() ? "'" + sq5::Cp932ToUtf8(box.text) + "'" : numbers);
    }
    seenShown_ = shown_.size();
    if (what == "no-message") {
      if (!fresh.empty() || !list.empty()) fail("messages shown:" + list);
      return;
    }
    for (size_t i = 2; i < w.size(); ++i) {
      const int k = Int(w[i]);
      if (std::find(fresh.begin(), fresh.end(), k) == fresh.end())
        fail("message " + w[i] + " not shown (shown:" + (list.empty() ? " none" : list) + ")");
    }
  } else if (what == "beeps") {
    const int beeps = view_->beepCount() - seenBeeps_;
    seenBeeps_ = view_->beepCount();
    if (beeps != Int(w[2])) fail(std::to_string(beeps) + " beeps");
  } else if (what == "tool") {
    const int state = Int(w[2]), sub = Int(w[3]);
    const bool sub2Given = w.size() == 5;
    if (g_ToolState != state || g_SubTool != sub || (sub2Given && g_SubTool2 != Int(w[4])))
      fail("tool " + std::to_string(g_ToolState) + " " + std::to_string(g_SubTool) + " " +
           std::to_string(g_SubTool2));
  } else if (what == "undo") {
    // The steps Undo and Redo can still take: the snapshots below the
    // current one, and the redo steps kept.
    // A greyed command has none.
    const int32_t* counters = g_UndoState[sq5::ActiveUndoLayer()];
    const QAction* undoAction = frame_->action(sq5::cmd::kEditUndo);
    const QAction* redoAction = frame_->action(sq5::cmd::kEditRedo);
    const int undo = g_UndoAvailable != 0 && undoAction != nullptr && undoAction->isEnabled()
                         ? std::max(0, counters[sq5::kUndoSteps] + 1)
                         : 0;
    const int redo = g_RedoAvailable != 0 && redoAction != nullptr && redoAction->isEnabled()
                         ? std::max(0, static_cast<int>(counters[sq5::kUndoRedoSteps]))
                         : 0;
    if (undo != Int(w[2]) || redo != Int(w[3]))
      fail("undo " + std::to_string(undo) + " redo " + std::to_string(redo));
  } else if (what == "points") {
    if (g_InputPointCount != Int(w[2])) fail(std::to_string(g_InputPointCount) + " input points");
  } else if (what == "pointer") {
    if ((g_PointerActive != 0) != (w[2] == "on"))
      fail(std::string("pointer ") + (g_PointerActive ? "on" : "off"));
  } else if (what == "enabled" || what == "greyed" || what == "checked" || what == "unchecked") {
    int id = 0;
    CommandId(w[2], &id);
    QAction* a = frame_->action(id);
    if (a == nullptr) fail("no action for " + w[2]);
    if (what == "enabled" && !a->isEnabled()) fail(w[2] + " is greyed");
    if (what == "greyed" && a->isEnabled()) fail(w[2] + " is enabled");
    if (what == "checked" && !a->isChecked()) fail(w[2] + " is not checked");
    if (what == "unchecked" && a->isChecked()) fail(w[2] + " is checked");
  } else if (what == "current") {
    static const std::map<std::string, int> kinds = {
        {"none", 0}, {"shape", 1}, {"sewing", 2}, {"point-shape", 3}};
    if (g_CurElementKind != kinds.at(w[2]))
      fail("current element kind " + std::to_string(g_CurElementKind));
    if (w.size() == 4) CheckCurrentIndex(Int(w[3]));
  } else if (what == "elements") {
    ExpectElements(w[2], w[3]);
  } else if (what == "link") {
    ExpectLink(w);
  } else if (what == "clear") {
    // The modeless window covers none of the points the tool holds.
    QWidget* window = nullptr;
    for (QWidget* w2 : QApplication::topLevelWidgets())
      if (w2->isVisible() && w2->objectName().toStdString() == w[2]) window = w2;
    if (window == nullptr) fail("no window " + w[2] + " open");
    const QRect taken = window->frameGeometry();
    QWidget* surface = view_->viewport();
    const int count = std::min<int>(g_InputPointCount, static_cast<int>(sq5::g_InputPoints.size()) - 1);
    for (int i = 1; i <= count; ++i) {
      int px = 0, py = 0;
      const IntPoint p = sq5::g_InputPoints[static_cast<size_t>(i)];
      sq5::ModelToDevice(p.x, p.y, &px, &py);
      if (taken.contains(surface->mapToGlobal(QPoint(px, py))))
        fail("point " + std::to_string(i) + " lies under " + w[2]);
    }
  } else if (what == "title") {
    // "<file>  :  <kind>  <model>  [Layer n] - SQ-5": the file named, and
    // the layer shown (0 none) when the line gives one.
    QString title = frame_->windowTitle();
    title.chop(QStringLiteral(" - SQ-5").size());
    const QString name = title.section(QStringLiteral("  :  "), 0, 0);
    const int at = title.indexOf(QStringLiteral("[Layer "));
    const int layer = at < 0 ? 0 : title.mid(at + 7, 1).toInt();
    if (name.toStdString() != w[2] || (w.size() == 4 && layer != Int(w[3])))
      fail("title '" + title.toStdString() + "'");
  } else if (what == "window" || what == "no-window") {
    // A window of the editor, or a bar inside the frame, by its name.
    const bool open = FindOpenWindow(w[2]) != nullptr;
    if (what == "window" && !open) fail("no open window " + w[2]);
    if (what == "no-window" && open) fail(w[2] + " is open");
  } else if (what == "file") {
    if (std::string(g_DataFilePath) != Path(w[2]))
      fail(std::string("the pattern's file is '") + g_DataFilePath + "'");
  } else if (what == "same-needles") {
    ExpectSameNeedles(w[2], w[3]);
  } else if (what == "same-pattern") {
    const std::string a = PatternDump(Path(w[2])), b = PatternDump(Path(w[3]));
    if (a != b) {
      // The first line where the dumps part.
      std::istringstream ia(a), ib(b);
      std::string la, lb;
      while (std::getline(ia, la) && std::getline(ib, lb) && la == lb) {}
      fail(w[2] + " and " + w[3] + " hold different patterns: '" + la + "' / '" + lb + "'");
    }
  }
}

void Replay::ExpectElements(const std::string& file, const std::string& expectedFile) {
  const std::string dump = PatternDump(Path(file));
  const size_t at = dump.find("\nshapes ");
  const std::string elements = at == std::string::npos ? dump : dump.substr(at + 1);
  // SQ5_REPLAY_UPDATE=1 writes the expected file from the dump instead.
  if (const char* update = std::getenv("SQ5_REPLAY_UPDATE"); update != nullptr && update[0] == '1') {
    std::ofstream(Path(expectedFile), std::ios::binary | std::ios::trunc) << elements;
    return;
  }
  std::ifstream in(Path(expectedFile));
  if (!in) throw Failure{"cannot read " + expectedFile};
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (elements == expected) return;
  std::istringstream ia(elements), ib(expected);
  std::string la, lb;
  int line = 1;
  for (; std::getline(ia, la) && std::getline(ib, lb) && la == lb; ++line) {}
  throw Failure{file + " differs from " + expectedFile + " at line " + std::to_string(line) +
                ": '" + la + "' / '" + lb + "'"};
}

namespace {

// Every needle point of pattern FILE in order, absolute, with its kind: a
// feed point (a point of a feed element, or the start of a sewing element
// reached by a move from where the element before it ended) or a sewn
// drop. A point where the needle already stands (an element's first point
// at the end of the one before, a drop repeated in place) counts once.
struct NeedleMove {
  IntPoint at;
  bool feed;
  bool operator!=(const NeedleMove& o) const { return at != o.at || feed != o.feed; }
};

std::vector<NeedleMove> NeedleMoves(const std::string& path, int* sewings) {
  CVRD42KDoc doc;
  ReadPatternAside(path, doc);
  std::vector<NeedleMove> moves;
  IntPoint p{0, 0};
  *sewings = 0;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind != kSewFeed) ++*sewings;
    for (size_t i = 0; i < s->steps.size(); ++i) {
      const IntPoint step = s->steps[i];
      p = IntPoint{p.x + step.x, p.y + step.y};
      if (moves.empty() ? step == IntPoint{0, 0} : moves.back().at == p) continue;
      moves.push_back(NeedleMove{p, s->kind == kSewFeed || i == 0});
    }
  }
  return moves;
}

std::string Describe(const NeedleMove& m) {
  return std::to_string(m.at.x) + "," + std::to_string(m.at.y) + (m.feed ? " (feed)" : "");
}

}  // namespace

void Replay::ExpectSameNeedles(const std::string& file1, const std::string& file2) {
  int sewings1 = 0, sewings2 = 0;
  const std::vector<NeedleMove> a = NeedleMoves(Path(file1), &sewings1);
  const std::vector<NeedleMove> b = NeedleMoves(Path(file2), &sewings2);
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && !(a[i] != b[i])) ++i;
  if (i == n && a.size() == b.size()) return;
  const std::string counts = " (" + std::to_string(a.size()) + " needle points in " +
                             std::to_string(sewings1) + " sewing elements, " +
                             std::to_string(b.size()) + " in " + std::to_string(sewings2) + ")";
  if (i == n)
    throw Failure{file1 + " and " + file2 + " part after needle point " + std::to_string(i) + counts};
  throw Failure{file1 + " and " + file2 + " part at needle point " + std::to_string(i) + ": " +
                Describe(a[i]) + " / " + Describe(b[i]) + counts};
}

void Replay::CheckCurrentIndex(int index) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) throw Failure{"no document"};
  const auto indexOf = [](const auto& list, POSITION at) {
    int i = 0;
    for (POSITION p = list.GetHeadPosition(); p != nullptr; ++i) {
      if (p == at) return i;
      list.GetNext(p);
    }
    return -1;
  };
  int found = -1;
  if (g_CurElementKind == 1) found = indexOf(doc->shapeList, g_CurShapePos);
  if (g_CurElementKind == 2) found = indexOf(doc->sewingList, g_CurSewingPos);
  if (g_CurElementKind == 3) found = indexOf(doc->pointShapeList, g_CurPointShapePos);
  if (found != index) throw Failure{"current element is number " + std::to_string(found)};
}

}  // namespace replay
