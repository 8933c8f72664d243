/*
 * Builds the two modal template dialogs and moves field texts between their widgets and the
 * per-pattern store in DialogData. The chosen shape gives a row and a field layout, from which
 * CreatePages builds the tabs before LoadPageValues fills them. StorePageValues copies the widgets
 * back; it has to run before the run, open and save calls, which are handed no widgets, and before
 * pages are destroyed if their edits are to survive. Widgets are found again by object names made
 * from control numbers. The install and uninstall functions at the end register the dialogs and
 * the preview window and take them out again.
 */
#include "templates/ui/template_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/editor_globals.h"
#include "dialogs/ui/field_labels.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "platform/resource_text.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/user_host.h"
#include "platform/c_number.h"
#include "platform/message_box.h"
#include "platform/ui/dialog_registry.h"
#include "platform/ui/screen_fit.h"
#include "templates/template_command.h"
#include "templates/template_files.h"
#include "templates/template_state.h"
#include "templates/tool_run.h"
#include "view/ui/file_filters.h"
#include "view/ui/preview_bar.h"

namespace {

// Texts of a dialog's block (dialog x 100 + n).
enum DialogTextIndex {
  kTxShapeGroup = 1,
  kTxScoop = 2,
  kTxFlat = 3,
  kTxRegistration = 4,
  kTxByNumber = 5,
  kTxSeparateFile = 6,
  kTxOpen = 7,
  kTxSave = 8,
  kTxOk = 9,
  kTxPreview = 10,
  kTxCancel = 11,
  kTxHelp = 12,
  kTxNoFields = 13,
};

// An empty text shows nothing, so a caller can pass on a result's message without testing it
// first.
void ShowText(QWidget* /*owner*/, const std::string& text) {
  if (!text.empty()) sq5::UserMessage(sq5::kMsgOwnText, text, "");
}

// The file dialog of Open and Save for a template kept as a separate file:
// template files, starting in the data folder, whose folder the choice
// becomes. A name typed without its extension is given .TP, so Open finds
// what Save wrote; whether to overwrite is the template dialog's question.
// The chosen path, empty when cancelled.
std::string ChooseTemplateFile(QWidget* parent, bool open) {
  QFileDialog dialog(parent, sq5::UiText(GetDialogTitleText(open ? 0 : 1)),
                     QString::fromLocal8Bit(GetHdDataFolder()));
  dialog.setObjectName(QStringLiteral("templateFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilters(sq5::DialogFilters(GetFileFilterText(5, 0)));
  if (!open) {
    dialog.setDefaultSuffix(QStringLiteral("TP"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  }
  // A cancel returns before g_HdDataFolder is written, so the next file dialog still starts where
  // this one did.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().front();
  if (chosen.isEmpty()) return {};
  const QByteArray folder = QFileInfo(chosen).absolutePath().toLocal8Bit();
  // The folder buffer has a fixed size: snprintf keeps it terminated and cuts a longer path. The
  // returned path comes from the dialog's own string and is not shortened by this.
  std::snprintf(g_HdDataFolder, sizeof g_HdDataFolder, "%s", folder.constData());
  return chosen.toLocal8Bit().toStdString();
}

// Names of the button-sewing shapes: dialog text 22030 + pattern number.
constexpr int kYvkShapeNameText = 22030;

struct PageClass {
  int resource;
  const char* name;
};

// Searched by resource number, so the order of the entries is free.
const PageClass kYvkPages[] = {
    {1107, "CPPgYVK1MUKO"}, {1088, "CPPgYVK1P01S"}, {1089, "CPPgYVK1P01B"}, {1090, "CPPgYVK1P02B"},
    {1091, "CPPgYVK1P03S"}, {1092, "CPPgYVK1P03B"}, {1093, "CPPgYVK1P04S"}, {1094, "CPPgYVK1P04B"},
    {1095, "CPPgYVK1P05B"}, {1096, "CPPgYVK1P06S"}, {1097, "CPPgYVK1P06B"}, {1098, "CPPgYVK1P07B"},
    {1099, "CPPgYVK1P08B"}, {1100, "CPPgYVK1P09B"}, {1101, "CPPgYVK1P10B"}, {1102, "CPPgYVK1P11B"},
    {1103, "CPPgYVK1P12B"}, {1104, "CPPgYVK1NWF1"}, {1105, "CPPgYVK1NWF2"}, {1106, "CPPgYVK1NWSM"}};

// Indexed by shape page number, so the order matters: entry n belongs to resource 1054 + n, except
// entry 0, which has resource 221.
const char* const kKfnShapePages[30] = {
    "CPPgKFN1K00", "CPPgKFN1K01", "CPPgKFN1K02", "CPPgKFN1K03", "CPPgKFN1K04", "CPPgKFN1K05",
    "CPPgKFN1K06", "CPPgKFN1K07", "CPPgKFN1K08", "CPPgKFN1K09", "CPPgKFN1K10", "CPPgKFN1K11",
    "CPPgKFN1K12", "CPPgKFN1K13", "CPPgKFN1K14", "CPPgKFN1K15", "CPPgKFN1K16", "CPPgKFN1K17",
    "CPPgKFN1K18", "CPPgKFN1K19", "CPPgKFN1K20", "CPPgKFN1K21", "CPPgKFN1K22", "CPPgKFN1K23",
    "CPPgKFN1K24", "CPPgKFN1K25", "CPPgKFN1K26", "CPPgKFN1K27", "CPPgKFN1K28", "CPPgKFN1K29"};

}  // namespace

// ---- Property pages ---------------------------------------------------------------

const char* TemplatePropertyPage::ClassName(int kind, int resource) {
  if (kind == kTemplateYvk) {
    for (const PageClass& p : kYvkPages)
      if (p.resource == resource) return p.name;
    return "CPPgYVK1MUKO";
  }
  if (resource == 221) return kKfnShapePages[0];
  if (resource >= 1055 && resource <= 1083) return kKfnShapePages[resource - 1054];
  switch (resource) {
    case 1084: return "CPPgKFN1SITA";
    case 1085: return "CPPgKFN1NSE1";
    case 1086: return "CPPgKFN1NSE2";
    case 1087: return "CPPgKFN1MES";
    default: return "CPPgKFN1MES";
  }
}

namespace {

// Texts of the page groups and the shape names (dialog text ids).
constexpr int kKfnGroupText = CDlgTpKFN1::kTextBase + 20;   // 21920 ... 21928
constexpr int kKfnSpeedUnitText = CDlgTpKFN1::kTextBase + 29;
// Two consecutive texts, used for slots 10 and 11 of patterns 25 to 28 in place of the labels in
// the layout.
constexpr int kKfnFlowingOffsetText = CDlgTpKFN1::kTextBase + 30;  // left, right
constexpr int kYvkGroupText = CDlgTpYVK1::kTextBase + 14;   // 22014 ... 22020

// The group box a buttonhole slot sits in (text id, 0 none).
int KfnGroup(int slot) {
  if (slot == 21 || slot == 24 || slot == 25 || (slot >= 29 && slot <= 32)) return kKfnGroupText;
  if (slot >= 26 && slot <= 28) return kKfnGroupText + 1;
  if (slot >= 33 && slot <= 35) return kKfnGroupText + 2;
  if (slot == 22 || slot == 23) return kKfnGroupText + 3;
  if (slot >= 36 && slot <= 40) return kKfnGroupText + 4;
  if (slot >= 41 && slot <= 44) return kKfnGroupText + 5;
  if (slot >= 45 && slot <= 48) return kKfnGroupText + 6;
  if (slot == 49 || slot == 50) return kKfnGroupText + 7;
  if (slot >= 51 && slot <= 58) return kKfnGroupText + 8;
  return 0;
}

// The group box of a button-sewing field, by its control.
int YvkGroup(int editId) {
  switch (editId) {
    case 746: case 747: return kYvkGroupText;      // hole spacing
    case 748: case 749: return kYvkGroupText + 1;  // first stitch
    case 752: case 753: return kYvkGroupText + 2;  // needle drop
    case 754: case 755: return kYvkGroupText + 3;  // scoop position
    case 761: case 762: return kYvkGroupText + 4;  // area 1
    case 763: case 764: return kYvkGroupText + 5;  // area 2
    case 765: case 766: return kYvkGroupText + 6;  // area 3
    default: return 0;
  }
}

// The number a field's dimension carries in the pictures of its page
// (scripts/make_template_pictures.py), 0 none.
int FieldNumber(int kind, int page, int editId) {
  struct Number {
    int id, n;
  };
  static const Number kYvk[] = {{746, 1},  {747, 2},  {748, 3},  {749, 4},  {750, 5},  {751, 6},
                                {752, 7},  {753, 8},  {754, 9},  {755, 10}, {759, 11}, {760, 12},
                                {761, 13}, {762, 14}, {763, 15}, {764, 16}, {765, 17}, {766, 18}};
  static const Number kKfnShape[] = {{742, 1}, {743, 2},  {744, 3},  {745, 4},  {748, 5},  {749, 6},
                                     {750, 7}, {751, 8},  {752, 9},  {753, 10}, {754, 11}, {756, 12},
                                     {759, 13}, {760, 14}, {764, 15}, {765, 16}};
  static const Number kKfnUnderlay[] = {{772, 1}, {775, 2}, {777, 3}, {778, 4},
                                        {779, 5}, {780, 6}, {781, 7}, {787, 8}};
  static const Number kKfnStartEnd[] = {{802, 1}, {801, 2}, {803, 3}, {804, 4},
                                        {805, 5}, {807, 6}, {808, 7}};
  // Generic over the table type because the tables are arrays of different lengths.
  const auto find = [editId](const auto& table) {
    for (const Number& n : table)
      if (n.id == editId) return n.n;
    return 0;
  };
  if (kind == kTemplateYvk) return find(kYvk);
  switch (page) {
    case 0: return find(kKfnShape);
    case 1: return find(kKfnUnderlay);
    case 2: return find(kKfnStartEnd);
    default: return 0;
  }
}

// The illustrations of a page (resources :/templates/NAME.svg).
std::vector<QString> PagePictures(int kind, int resource, int page, int pattern) {
  if (kind == kTemplateYvk) {
    switch (resource) {
      case 1096: case 1097: return {QStringLiteral("yvk_two_holes_vertical")};
      case 1101: return {QStringLiteral("yvk_two_holes_horizontal")};
      case 1102: return {QStringLiteral("yvk_three_holes_down")};
      case 1103: return {QStringLiteral("yvk_three_holes_up")};
      case 1104: case 1105: return {QStringLiteral("yvk_shank_wrapping")};
      case 1106: return {QStringLiteral("yvk_shank_button"), QStringLiteral("yvk_shank_wrapping")};
      case 1107: return {};
      default: return {QStringLiteral("yvk_four_holes")};
    }
  }
  switch (page) {
    case 0: {
      // The shape by its first end (half-moon drawn as round); the four
      // patterns that are not offered have no picture.
      if (pattern < 0 || pattern == 9 || pattern == 19 || pattern == 24 || pattern == 29) return {};
      static const char* const kFirstEnd[30] = {
          "square", "eyelet", "radial", "square", "eyelet", "radial", "round",  "round",
          "round",  "round",  "square", "eyelet", "radial", "round",  "round",  "square",
          "eyelet", "radial", "round",  "round",  "square", "eyelet", "radial", "round",
          "round",  "square", "eyelet", "radial", "round",  "round"};
      // Pattern 26, for example, gives "eyelet" and "flowing", so the file is kfn_eyelet_flowing.
      // The table above ends at 29, which is the highest pattern this may be called with.
      const char* bottom = pattern >= 25 && pattern <= 28 ? "flowing" : "bar";
      return {QStringLiteral("kfn_%1_%2").arg(QLatin1String(kFirstEnd[pattern]), QLatin1String(bottom))};
    }
    case 1: return {QStringLiteral("kfn_underlay")};
    case 2: return {QStringLiteral("kfn_start_end")};
    default: return {};
  }
}

// The badge numbers a picture shows.
std::vector<int> PictureNumbers(const QByteArray& svg) {
  std::vector<int> out;
  // Matches text elements that end in nothing but digits after a tag: ">12</text>" yields 12,
  // while ">12 mm</text>" yields nothing.
  static const QRegularExpression badge(QStringLiteral(">(\\d+)</text>"));
  for (auto it = badge.globalMatch(QString::fromUtf8(svg)); it.hasNext();) out.push_back(it.next().captured(1).toInt());
  return out;
}

}  // namespace

// Creates the controls empty; the dialog fills them afterwards through LoadPageValues. A null
// layout is allowed and gives a page without fields. The pictures are read before the fields
// because the labels need to know which numbers are shown.
TemplatePropertyPage::TemplatePropertyPage(QWidget* parent, int resource, int kind, int page,
                                           const TemplateFieldDef* layout, int pattern)
    : QWidget(parent), resource_(resource) {
  setObjectName(QString::fromLatin1(ClassName(kind, resource)));
  auto* row = new QHBoxLayout(this);
  auto* fields = new QVBoxLayout;
  row->addLayout(fields, 1);
  const int textBase = kind == kTemplateKfn ? CDlgTpKFN1::kTextBase : CDlgTpYVK1::kTextBase;

  // The pictures, and the numbers their dimensions carry.
  std::vector<int> numbers;
  auto* pictures = new QVBoxLayout;
  for (const QString& name : PagePictures(kind, resource, page, pattern)) {
    QFile file(QStringLiteral(":/templates/%1.svg").arg(name));
    // A picture that cannot be opened is skipped together with its numbers, so no label refers to
    // a badge that is not on the page.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray svg = file.readAll();
    for (int n : PictureNumbers(svg)) numbers.push_back(n);
    // Drawn once at the page's pixel ratio (the pages are rebuilt with
    // every shape change).
    QSvgRenderer renderer(svg);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 1.5 it holds
    // 360 x 270 pixels and the drawing still covers 240 x 180.
    QPixmap pixmap(QSize(240, 180) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and the drawing need not cover all of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, 240, 180));
    painter.end();
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture_%1").arg(name));
    picture->setPixmap(pixmap);
    picture->setFixedSize(240, 180);
    pictures->addWidget(picture);
  }
  if (pictures->count() > 0) {
    pictures->addStretch(1);
    row->addLayout(pictures);
  } else {
    // The layout has no parent until it is added to the row, so an unused one has to be deleted
    // here.
    delete pictures;
  }

  // Fields without a group go into one form where the first of them
  // stands; each group box holds its own form.
  std::map<int, QFormLayout*> forms;
  // Returns the form of a group and creates it on first use. The boxes therefore appear in the
  // order in which the slots first need them, and later slots of the same group join the existing
  // box.
  const auto formOf = [&](int group) -> QFormLayout* {
    auto it = forms.find(group);
    if (it != forms.end()) return it->second;
    auto* form = new QFormLayout;
    if (group == 0) {
      fields->addLayout(form);
    } else {
      auto* box = new QGroupBox(sq5::DialogText(group), this);
      box->setObjectName(QStringLiteral("group_%1").arg(group));
      box->setLayout(form);
      fields->addWidget(box);
      // The active-tension group shows the mode note at its top.
      if (kind == kTemplateKfn && group == kKfnGroupText + 8) {
        // Left empty here; UpdateNotes finds the label by this name and writes its text.
        auto* note = new QLabel(box);
        note->setObjectName(QStringLiteral("ctl737"));
        form->addRow(note);
      }
    }
    forms[group] = form;
    return form;
  };

  if (kind == kTemplateKfn && page == 0) {
    // CreatePages looks up this label by name and writes the shape name into it once the pages
    // exist.
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("ctl931"));
    formOf(0)->addRow(title);
  }
  // A page of resource 1107 has no fields; neither has a page whose layout
  // puts nothing on it.
  if (layout != nullptr && !(kind == kTemplateYvk && resource == 1107)) {
    for (int i = 0; i < TemplateSlotCount(kind); ++i) {
      const TemplateFieldDef& f = layout[i];
      // Slots of kind 255, 3 or 4 get no control, and slots of other pages are left to those
      // pages. Load and store must therefore accept that a slot has no widget.
      if (f.kind == 255 || f.kind == 3 || f.kind == 4 || f.page != page) continue;
      int labelText = f.label;
      // The flowing bar-tack pages name their two offsets so.
      if (kind == kTemplateKfn && pattern >= 25 && pattern <= 28 && (i == 10 || i == 11))
        labelText = kKfnFlowingOffsetText + (i - 10);
      QString label = sq5::DialogText(labelText);
      const int number = f.radio ? 0 : FieldNumber(kind, page, f.editId);
      // The number is put before the label only when a loaded picture shows it, for example "(11)
      // " for number 11.
      if (number > 0 && std::find(numbers.begin(), numbers.end(), number) != numbers.end())
        label = QStringLiteral("(%1) ").arg(number) + label;
      QFormLayout* form = formOf(kind == kTemplateKfn ? KfnGroup(i) : YvkGroup(f.editId));
      // A radio field becomes a small widget holding its buttons and their group. Load, store and
      // enable reach the group through the parent of the first button, so the buttons have to stay
      // direct children of this box.
      if (f.radio) {
        auto* box = new QWidget(this);
        auto* buttons = new QHBoxLayout(box);
        buttons->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(box);
        group->setObjectName(QStringLiteral("group%1").arg(f.radioIds[0]));
        // For a radio field the limit is the number of buttons, while for an edit field it is the
        // maximum text length. The button's position is also its id in the group and the value
        // stored in PageText.
        for (int b = 0; b < f.limit; ++b) {
          int text = b == 0 ? kTextRadioOff : kTextRadioOn;
          if (kind == kTemplateKfn && f.number == 2 && f.kind == 2)
            text = b == 0 ? kTextSingle : b == 1 ? kTextNormalDouble : kTextCrossDouble;
          auto* radio = new QRadioButton(sq5::DialogText(text), box);
          radio->setObjectName(QStringLiteral("ctl%1").arg(f.radioIds[b]));
          group->addButton(radio, b);
          buttons->addWidget(radio);
        }
        // The switch field decides whether the switch-dependent fields can be edited. The same
        // test on kind and number stands in LoadPageValues and SwitchSelection and has to be
        // changed in all three places.
        const bool isSwitch = (kind == kTemplateYvk && f.number == 16) || (kind == kTemplateKfn && f.number == 1);
        // idClicked comes from clicks and not from setChecked, so loading stored values into the
        // page does not raise this event.
        if (isSwitch)
          connect(group, &QButtonGroup::idClicked, this,
                  [this, kind] { emit PageEvent(kind == kTemplateKfn ? 1 : 2); });
        form->addRow(label, box);
      } else {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ctl%1").arg(f.editId));
        edit->setMaxLength(f.limit);
        // Unlike idClicked, textChanged is also raised by setText, so this event arrives in the
        // middle of LoadPageValues. Its handler must not store the page, or fields not yet loaded
        // would overwrite their stored texts with blanks.
        if (kind == kTemplateYvk && f.number == 11)
          connect(edit, &QLineEdit::textChanged, this, [this] { emit PageEvent(3); });
        form->addRow(label, edit);
      }
      // Counts real fields and not notes or titles; CreatePages chooses the first tab by it.
      ++fields_;
    }
  }
  // The speed group carries its unit.
  if (auto it = forms.find(kKfnGroupText + 7); kind == kTemplateKfn && it != forms.end())
    it->second->addRow(new QLabel(sq5::DialogText(kKfnSpeedUnitText), this));
  // The first buttonhole page is left out because it has its title label even when it has no
  // fields.
  if (fields_ == 0 && !(kind == kTemplateKfn && page == 0))
    formOf(0)->addRow(new QLabel(sq5::DialogText(textBase + kTxNoFields), this));
  // The notes: the marble width (button sewing, shank page) and the
  // active-tension mode (buttonhole, knife page; in its group when the page
  // has one).
  if (kind == kTemplateYvk && resource == 1106) {
    auto* note = new QLineEdit(this);
    note->setObjectName(QStringLiteral("ctl738"));
    note->setReadOnly(true);
    note->setAlignment(Qt::AlignCenter);
    fields->addWidget(note);
  }
  // The label exists already when a slot of the tension group was placed on this page; a second
  // one with the same name would never be found by UpdateNotes.
  if (kind == kTemplateKfn && page == 3 && findChild<QLabel*>(QStringLiteral("ctl737")) == nullptr) {
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("ctl737"));
    formOf(0)->addRow(note);
  }
  // Takes up the spare height, so the fields stay together at the top of the page.
  fields->addStretch(1);
}

// ---- The dialogs ------------------------------------------------------------------

TemplateDialog::TemplateDialog(QWidget* parent, int kind)
    : sq5::FormDialog(parent, kind == kTemplateKfn ? "CDlgTpKFN1" : "CDlgTpYVK1",
                      kind == kTemplateKfn ? CDlgTpKFN1::kTextBase : CDlgTpYVK1::kTextBase, kTemplateHelpTopic),
      kind_(kind) {
  // The caption: the template title and the model.
  QString caption = sq5::UiText(GetTemplateTabText(0));
  if (const MachineModelRecord* m = GetModelRecord(GetTemplateModelIndex())) {
    // The model table's names carry their series already ("KFN-2630"):
    // the series is put before a name only where it lacks it.
    char buffer[96];
    // The length is bounded by the size of the field. With series "KFN", both "KFN-2630" and a
    // bare "2630" end up as " ( KFN-2630 )".
    const size_t series = strnlen(m->seriesName, sizeof m->seriesName);
    if (series > 0 && std::strncmp(m->modelName, m->seriesName, series) == 0)
      std::snprintf(buffer, sizeof buffer, " ( %s )", m->modelName);
    else
      std::snprintf(buffer, sizeof buffer, " ( %s-%s )", m->seriesName, m->modelName);
    caption += sq5::UiText(buffer);
  }
  setWindowTitle(caption);
  const TemplateDialogSettings& saved = DialogData(kind).settings;
  auto* top = new QVBoxLayout(this);
  auto* shapeBox = NewGroup(kTxShapeGroup);
  auto* shapeLayout = new QHBoxLayout(shapeBox);
  if (kind == kTemplateYvk) {
    seriesGroup_ = new QButtonGroup(this);
    shapeLayout->addWidget(NewRadio(727, kTxScoop, seriesGroup_));
    shapeLayout->addWidget(NewRadio(735, kTxFlat, seriesGroup_));
    // A saved value other than 1 counts as 0, so series_ can index combos_. previousSeries_ starts
    // equal to it, and a first click on the button already checked does nothing.
    series_ = previousSeries_ = saved.series == 1 ? 1 : 0;
    CheckIndex(seriesGroup_, series_);
    connect(seriesGroup_, &QButtonGroup::idClicked, this, [this](int id) { OnSeries(id); });
  }
  const int comboIds[2] = {kind == kTemplateYvk ? 736 : 724, 725};
  for (int s = 0; s < (kind == kTemplateYvk ? 2 : 1); ++s) {
    // Button sewing gets one combo per series. Both are filled at once and only their visibility
    // changes, so each keeps its own selection while the other is shown.
    QComboBox* combo = NewCombo(comboIds[s]);
    const int count = ComboCount(kind, s);
    for (int c = 0; c < count; ++c) {
      const TemplateShapeDef* row = ShapeForCombo(kind, s, c, nullptr);
      // Button-sewing shapes by their names (22030 + pattern), the
      // buttonhole shapes by theirs (text block 12530).
      QString text = kind == kTemplateKfn ? sq5::UiText(GetShapeNameText(row->pattern))
                                          : sq5::DialogText(kYvkShapeNameText + row->pattern);
      combo->addItem(text);
    }
    // The saved position belongs to the active series; the other combo starts at 0, and so does
    // this one when the saved position lies past its end.
    combo->setCurrentIndex(s == series_ && saved.combo < count ? saved.combo : 0);
    combo->setVisible(s == series_);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so SelectShape
    // can move the combo without rebuilding the pages.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this] { OnShapeChange(); });
    combos_[s] = combo;
    shapeLayout->addWidget(combo);
  }
  top->addWidget(shapeBox);

  auto* regBox = NewGroup(kTxRegistration);
  auto* regLayout = new QHBoxLayout(regBox);
  registration_ = new QButtonGroup(this);
  regLayout->addWidget(NewRadio(726, kTxByNumber, registration_));
  regLayout->addWidget(NewRadio(728, kTxSeparateFile, registration_));
  CheckIndex(registration_, saved.registration == 1 ? 1 : 0);
  QLineEdit* number = NewEdit(729, 3);
  number->setText(QString::fromStdString(saved.number));
  regLayout->addWidget(number);
  auto* open = new QPushButton(Text(kTxOpen), regBox);
  Name(open, 730);
  auto* save = new QPushButton(Text(kTxSave), regBox);
  Name(save, 731);
  regLayout->addWidget(open);
  regLayout->addWidget(save);
  connect(open, &QPushButton::clicked, this, [this] { OnOpenTemplate(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveTemplate(); });
  top->addWidget(regBox);

  tabs_ = new QTabWidget(this);
  Name(tabs_, 732);
  top->addWidget(tabs_);

  auto* buttons = NewButtons(top, kTxOk, kTxCancel, kTxHelp);
  // The action role keeps the button box from accepting or rejecting the dialog, so it stays open
  // when the preview run fails.
  auto* preview = buttons->addButton(Text(kTxPreview), QDialogButtonBox::ActionRole);
  Name(preview, 733);
  connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });

  // The pages are always built; a kept tab (after a preview) is shown.
  const int first = CreatePages(0, 0);
  // A saved tab that no longer exists is ignored by ShowPage, which leaves the current tab as it
  // is.
  ShowPage(saved.tab >= 0 ? saved.tab : first);
}

QComboBox* TemplateDialog::shapeCombo() const { return combos_[kind_ == kTemplateYvk ? series_ : 0]; }

// Finds the control of a slot on the built pages, for a radio field its first button. Returns null
// for a negative slot, without a layout, and for a slot that has no control; a slot that is not
// negative must be below TemplateSlotCount.
QWidget* TemplateDialog::FieldWidget(int slot) const {
  if (layout_ == nullptr || slot < 0) return nullptr;
  const TemplateFieldDef& f = layout_[slot];
  const int id = f.radio ? f.radioIds[0] : f.editId;
  for (TemplatePropertyPage* p : pages_)
    if (QWidget* w = p->findChild<QWidget*>(QStringLiteral("ctl%1").arg(id))) return w;
  return nullptr;
}

void TemplateDialog::DestroyPages() {
  // Each tab is the scrolling area that holds its page.
  std::vector<QWidget*> areas;
  // removeTab does not delete the widget, and after it the tab widget no longer lists it, so the
  // areas are collected first. Deleting an area also deletes the page inside it, which is why
  // pages_ is only cleared.
  for (int i = 0; i < tabs_->count(); ++i) areas.push_back(tabs_->widget(i));
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (QWidget* area : areas) delete area;
  pages_.clear();
}

// Rebuilds the tabs for the shape selected in the combo and returns the tab to show. Mode 1 stores
// the old page first; with other modes the caller has stored it or there is none yet. Keep 1 asks
// for the current tab to be kept where possible.
int TemplateDialog::CreatePages(int mode, int keep) {
  const int position = shapeCombo()->currentIndex();
  // The combo already shows the new shape, but row_ and layout_ still describe the old one, so the
  // texts go to the pattern they were typed for. This has to stay ahead of the ShapeForCombo call
  // below.
  if (mode == 1) StorePageValues();
  // Read before the pages go, because removing tabs changes the current index.
  const int currentTab = tabs_->currentIndex();
  DestroyPages();
  row_ = ShapeForCombo(kind_, series_, position, &layout_);
  if (row_ == nullptr) return 0;
  const int pageCount = kind_ == kTemplateKfn ? 4 : 2;
  // Numbers of the tab captions. The two zeros are never used, as button sewing has two pages;
  // text 0 is the dialog title.
  const int tabTexts[2][4] = {{1, 2, 3, 4}, {5, 6, 0, 0}};
  for (int p = 0; p < pageCount; ++p) {
    // The page scrolls where the screen is too short for it; the buttons
    // below the tabs stay in sight.
    auto* area = new sq5::ScrollingPage(tabs_);
    auto* page = new TemplatePropertyPage(area, row_->pages[p], kind_, p, layout_, row_->pattern);
    area->setWidget(page);
    connect(page, &TemplatePropertyPage::PageEvent, this, [this](int e) { OnPageEvent(e); });
    pages_.push_back(page);
    tabs_->addTab(area, sq5::UiText(GetTemplateTabText(tabTexts[kind_ == kTemplateKfn ? 0 : 1][p])));
  }
  // Loading comes before the switch is evaluated, since SwitchSelection reads the radio button
  // that loading has just checked.
  LoadPageValues();
  if (kind_ == kTemplateKfn) {
    if (auto* title = pages_[0]->findChild<QLabel*>(QStringLiteral("ctl931")))
      title->setText(sq5::UiText(GetShapeNameText(row_->pattern)));
  }
  EnableSwitchedFields(SwitchSelection());
  UpdateNotes();
  if (kind_ == kTemplateKfn) return keep == 1 ? (currentTab >= 0 ? currentTab : 0) : 0;
  // Button sewing may have a page without fields. The old tab is kept only when both pages have
  // some; otherwise the first page with fields is shown, so with fields on the second page alone
  // the result is 1.
  const bool first = pages_[0]->hasFields(), second = pages_[1]->hasFields();
  if (keep == 1 && first && second) return currentTab >= 0 ? currentTab : 0;
  return first ? 0 : second ? 1 : 0;
}

// Fills the controls from the texts kept for the current pattern. As each pattern has its own
// texts, going back to an earlier shape brings back what was typed there.
void TemplateDialog::LoadPageValues() {
  switchState_ = -1;
  std::vector<std::vector<PageText>>& all = DialogData(kind_).texts;
  if (row_ == nullptr || layout_ == nullptr || static_cast<size_t>(row_->pattern) >= all.size()) return;
  const std::vector<PageText>& texts = all[static_cast<size_t>(row_->pattern)];
  for (int i = 0; i < TemplateSlotCount(kind_); ++i) {
    const TemplateFieldDef& f = layout_[i];
    QWidget* w = FieldWidget(i);
    if (f.kind == 255 || w == nullptr) continue;
    const PageText& t = texts[static_cast<size_t>(i)];
    if (f.radio) {
      if (auto* group = w->parentWidget()->findChild<QButtonGroup*>()) {
        // A stored -1, or a position this group does not have, leaves the buttons unchanged.
        if (t.radio >= 0 && group->button(t.radio) != nullptr) group->button(t.radio)->setChecked(true);
      }
      // Remembered so that OnPageEvent can tell a real change of the switch from a click on the
      // button already checked.
      if ((kind_ == kTemplateYvk && f.number == 16) || (kind_ == kTemplateKfn && f.number == 1))
        switchState_ = t.radio;
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setText(sq5::UiText(t.text));
    }
  }
}

// The reverse of LoadPageValues. It writes to the pattern in row_, not to the one the combo shows,
// which lets callers store after the selection has moved. Slots without a control keep their
// stored value.
void TemplateDialog::StorePageValues() {
  std::vector<std::vector<PageText>>& all = DialogData(kind_).texts;
  if (row_ == nullptr || layout_ == nullptr || static_cast<size_t>(row_->pattern) >= all.size()) return;
  std::vector<PageText>& texts = all[static_cast<size_t>(row_->pattern)];
  for (int i = 0; i < TemplateSlotCount(kind_); ++i) {
    const TemplateFieldDef& f = layout_[i];
    QWidget* w = FieldWidget(i);
    if (f.kind == 255 || w == nullptr) continue;
    PageText& t = texts[static_cast<size_t>(i)];
    if (f.radio) {
      t.radio = -1;
      if (auto* group = w->parentWidget()->findChild<QButtonGroup*>()) t.radio = CheckedIndex(group);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      t.text = sq5::CodePageText(edit->text());
    }
  }
}

void TemplateDialog::ShowPage(int tab) {
  if (tab >= 0 && tab < tabs_->count()) tabs_->setCurrentIndex(tab);
}

// Returns the checked button of the switch field, or -1 when there is no layout, no switch field
// or no control for it.
int TemplateDialog::SwitchSelection() const {
  if (layout_ == nullptr) return -1;
  for (int i = 0; i < TemplateSlotCount(kind_); ++i) {
    const TemplateFieldDef& f = layout_[i];
    if (f.kind == 255 || !f.radio) continue;
    if ((kind_ == kTemplateYvk && f.number == 16) || (kind_ == kTemplateKfn && f.number == 1)) {
      QWidget* w = FieldWidget(i);
      if (w == nullptr) return -1;
      if (auto* group = w->parentWidget()->findChild<QButtonGroup*>()) return CheckedIndex(group);
    }
  }
  return -1;
}

// State 1 enables the switch-dependent fields and 0 disables them. Other values change nothing, so
// on newly built pages without a switch they stay enabled.
void TemplateDialog::EnableSwitchedFields(int state) {
  if ((state != 0 && state != 1) || layout_ == nullptr) return;
  for (int i = 0; i < TemplateSlotCount(kind_); ++i) {
    const TemplateFieldDef& f = layout_[i];
    if (f.kind == 255 || f.kind > 2 || !f.switchDependent) continue;
    // For a radio field the box around the buttons is switched, because the widget found is just
    // its first button.
    if (QWidget* w = FieldWidget(i)) (f.radio ? w->parentWidget() : w)->setEnabled(state == 1);
  }
}

// Events 1 and 2 report a click on the switch field, and event 3 a changed text that a note
// depends on.
void TemplateDialog::OnPageEvent(int event) {
  if (event == 1 || event == 2) {
    const int s = SwitchSelection();
    if (s != switchState_) {
      EnableSwitchedFields(s);
      switchState_ = s;
    }
    StorePageValues();
  } else if (event == 3) {
    UpdateNotes();
  }
}

// Writes the notes on whichever pages have them: the tension mode from the shared template state,
// the marble note from the text now in control 751.
void TemplateDialog::UpdateNotes() {
  const TemplateState& st = g_TemplateState;
  const TemplateSlot& slot = st.context == 1 ? st.templateSlots[0] : st.templateSlots[1];
  for (TemplatePropertyPage* p : pages_) {
    if (auto* note = p->findChild<QLabel*>(QStringLiteral("ctl737"))) {
      const char* text = GetConfirmText(slot.relativeTension ? sq5::kConfirmTensionAsIncrement : sq5::kConfirmTensionAsAbsolute);
      char buffer[256];
      // The message itself is the format and tensionBase its argument; a missing message gives an
      // empty note. A result over 255 bytes is cut.
      std::snprintf(buffer, sizeof buffer, text != nullptr ? text : "", slot.tensionBase);
      note->setText(sq5::UiText(buffer));
    }
    if (auto* note = p->findChild<QLineEdit*>(QStringLiteral("ctl738"))) {
      std::string text;
      const ParamTable* control = ControlTable(kind_);
      QLineEdit* marble = p->findChild<QLineEdit*>(QStringLiteral("ctl751"));
      if (marble != nullptr && control != nullptr) {
        const int col = FindParamColumn(11, 0, *control);
        const std::string typed = sq5::CodePageText(marble->text());
        // The text must pass the check of its parameter definition before its value is compared,
        // so that rejected input is not taken for a zero. The note is set in either case: typing
        // "2.5" clears one shown earlier.
        if (col >= 0 && CheckParamText(typed.c_str(), control->sewDefs[static_cast<size_t>(col)]) == 0 &&
            sq5::AtofC(typed.c_str()) == 0.0) {
          const char* c = GetConfirmText(sq5::kConfirmButtonsRightSideOnly);
          text = c != nullptr ? c : "";
        }
      }
      note->setText(sq5::UiText(text));
    }
  }
}

// A click on the series already chosen is ignored, which avoids a needless rebuild.
void TemplateDialog::OnSeries(int series) {
  if (kind_ != kTemplateYvk || series == previousSeries_) return;
  series_ = previousSeries_ = series;
  combos_[series]->setVisible(true);
  combos_[1 - series]->setVisible(false);
  // series_ has changed by now, but storing goes by row_ and layout_, which still belong to the
  // old shape. The rebuild then uses mode 2, as the values are already stored.
  StorePageValues();
  ShowPage(CreatePages(2, 1));
  tabs_->setFocus();
}

void TemplateDialog::OnShapeChange() {
  ShowPage(CreatePages(1, 1));
  shapeCombo()->setFocus();
}

// Moves the controls to the given shape without building its pages; the caller has to call
// CreatePages afterwards, which reads the combo set here.
void TemplateDialog::SelectShape(const TemplateShapeDef& row) {
  if (kind_ == kTemplateYvk) {
    // Patterns up to 12 belong to series 0 and those from 13 on to series 1.
    const int series = row.pattern > 12 ? 1 : 0;
    if (series != previousSeries_) {
      CheckIndex(seriesGroup_, series);
      combos_[series]->setVisible(true);
      combos_[1 - series]->setVisible(false);
    }
    series_ = previousSeries_ = series;
  }
  shapeCombo()->setCurrentIndex(row.combo);
}

// Has to run while the tabs exist, because the tab index would be lost after DestroyPages.
void TemplateDialog::SaveDialogSettings() {
  TemplateDialogSettings& s = DialogData(kind_).settings;
  s.series = series_;
  s.combo = shapeCombo()->currentIndex();
  s.registration = CheckedIndex(registration_) == 1 ? 1 : 0;
  s.number = FieldText(729);
  s.tab = tabs_->currentIndex();
}

// Returns true when the dialog may close; its pages are then already gone. On failure the pages
// stay, the message is shown and the refused field gets the focus.
bool TemplateDialog::Run(bool preview) {
  if (row_ == nullptr) return false;
  // RunTemplateDialog receives the kind and the shape row but no widgets, so the typed values have
  // to be in DialogData first.
  StorePageValues();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (preview) SaveDialogSettings();
  const RunOutcome out = RunTemplateDialog(kind_, *row_, preview);
  // Restored before the message appears, so the user does not answer it under a wait cursor.
  QApplication::restoreOverrideCursor();
  if (out.result == 0) {
    DestroyPages();
    return true;
  }
  // The page is brought to the front first, as a field on a hidden tab could not take the focus.
  if (out.showPage >= 0) ShowPage(out.showPage);
  // The message's own text, then the field it refuses as the page labels it.
  std::string text = out.message;
  if (QWidget* w = FieldWidget(out.focusSlot); w != nullptr && !text.empty()) {
    std::string label;
    const QString shown = sq5::FieldLabelText(w);
    // When the label has no form in the interface code page, the message is shown without it.
    if (!shown.isEmpty() && sq5::Utf8ToUiCodePage(sq5::CurrentUiCodePage(), shown.toStdString(), &label))
      text += "\n\n" + label;
  }
  ShowText(this, text);
  if (QWidget* w = FieldWidget(out.focusSlot)) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setFocus();
      edit->selectAll();
    } else {
      w->setFocus();
    }
  }
  return false;
}

void TemplateDialog::OnOK() {
  if (Run(false)) done(1);
}

void TemplateDialog::OnPreview() {
  // The preview is a print preview: without a printer there is none.
  if (CheckDefaultPrinter(1) == 0) return;
  if (Run(true)) done(2);
}

// Nothing is stored here, so edits made since the last store go with the pages.
void TemplateDialog::OnCancel() {
  CancelTemplateDialog(kind_);
  DestroyPages();
  done(2);
}

// The current values are stored first, and the pages are rebuilt only after a file was opened. A
// cancelled choice, a refused number or a failed open leaves the dialog as it was.
void TemplateDialog::OnOpenTemplate() {
  StorePageValues();
  std::string path;
  if (CheckedIndex(registration_) == 1) {
    path = ChooseTemplateFile(this, true);
    if (path.empty()) return;
  } else {
    const int r = TemplateFilePath(false, FieldText(729).c_str(), &path);
    // Result 1 puts the user back in the number field; any result other than 0 ends the action.
    if (r == 1) FocusField(729);
    if (r != 0) return;
  }
  const TemplateShapeDef* row = OpenTemplateFile(kind_, path);
  if (row == nullptr) return;
  SelectShape(*row);
  // Mode 2 does not store again: the controls still hold the values from before the opening, and
  // storing them now could overwrite the texts of the pattern to be shown.
  ShowPage(CreatePages(2, 1));
  tabs_->setFocus();
}

// The values are stored before the path is asked for, so they are kept in DialogData even when the
// user cancels the choice.
void TemplateDialog::OnSaveTemplate() {
  StorePageValues();
  if (row_ == nullptr) return;
  std::string path;
  if (CheckedIndex(registration_) == 1) {
    path = ChooseTemplateFile(this, false);
    if (path.empty()) return;
  } else {
    const int r = TemplateFilePath(true, FieldText(729).c_str(), &path);
    if (r == 1) FocusField(729);
    if (r != 0) return;
  }
  SaveTemplateFile(kind_, *row_, path);
}

CDlgTpYVK1::CDlgTpYVK1(QWidget* parent) : TemplateDialog(parent, kTemplateYvk) {}
CDlgTpKFN1::CDlgTpKFN1(QWidget* parent) : TemplateDialog(parent, kTemplateKfn) {}

// Registers the dialogs, the preview window and the template sewing part. The functions keep the
// mainWindow pointer, so UninstallTemplateDialogs has to run before that window is destroyed.
void InstallTemplateDialogs(QWidget* mainWindow) {
  sq5::RegisterDialog(CDlgTpKFN1::kTemplate, [mainWindow](QWidget*) {
    // A new dialog is built for each opening; what it remembers from the last one comes from
    // DialogData. Its parent is the main window, not the widget passed in.
    CDlgTpKFN1 dialog(mainWindow);
    return dialog.DoModal();
  });
  sq5::RegisterDialog(CDlgTpYVK1::kTemplate, [mainWindow](QWidget*) {
    CDlgTpYVK1 dialog(mainWindow);
    return dialog.DoModal();
  });
  // The template preview: the bar (OK, Back) over the view that shows it.
  static QPointer<sq5::PreviewBar> bar;
  sq5::ModelessWindow preview;
  preview.open = [mainWindow](QWidget*) {
    // A bar still open is closed first, so there is one at a time. The static QPointer turns null
    // by itself when the bar is destroyed elsewhere.
    sq5::ClosePreviewBar(bar);
    bar = sq5::OpenPreviewBar(sq5::kPreviewOpenBar, mainWindow != nullptr ? mainWindow->window() : nullptr);
    return true;
  };
  preview.close = [] {
    sq5::ClosePreviewBar(bar);
    bar = nullptr;
  };
  sq5::RegisterModelessWindow(sq5::kWindowTemplatePreview, std::move(preview));
  InstallTemplateSewing();
}

void UninstallTemplateDialogs() {
  sq5::UnregisterDialog(CDlgTpKFN1::kTemplate);
  sq5::UnregisterDialog(CDlgTpYVK1::kTemplate);
  // The preview is closed while it is still registered, since the call finds it by its registered
  // number.
  sq5::CloseRegisteredWindow(sq5::kWindowTemplatePreview);
  sq5::UnregisterWindow(sq5::kWindowTemplatePreview);
  UninstallTemplateSewing();
}
