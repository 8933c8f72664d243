// The bar of the print preview in which a machine-data or template preview
// is shown: template 218 (Open, Previous, Next, Back) while browsing the
// patterns of a device, template 1108 (OK, Back) for a single preview. Its
// buttons send their commands through the view's command routing; Previous
// and Next are enabled while the preview list has a pattern that way.
#pragma once

#include <map>

#include <QString>
#include <QWidget>

class QPushButton;
class QTimer;

namespace sq5 {

// Bar templates.
inline constexpr int kPreviewBrowseBar = 218;
inline constexpr int kPreviewOpenBar = 1108;

// Texts of the bars in the "dialogs" tables of the language bundle: the
// browse bar's buttons from 21801, the OK bar's from 21811 (its template
// number does not fit the id scheme, so it shares the browse bar's block).
inline constexpr int kTextBrowseOpen = 21801;
inline constexpr int kTextBrowsePrev = 21802;
inline constexpr int kTextBrowseNext = 21803;
inline constexpr int kTextBrowseBack = 21804;
inline constexpr int kTextOpenOk = 21811;
inline constexpr int kTextOpenBack = 21812;

class PreviewBar : public QWidget {
  Q_OBJECT
 public:
  // A bar of template 218 or 1108.
  PreviewBar(int templateId, QWidget* parent = nullptr);

  int TemplateId() const { return templateId_; }
  // The button of a control id (720 to 723), null when the bar has none.
  QPushButton* Button(int id) const;
  // Enables Previous and Next from the preview list, and moves the keyboard
  // focus off a control that became hidden or disabled.
  void UpdateButtons();

 private:
  void AddButton(int id, int textId);

  int templateId_;
  std::map<int, QPushButton*> buttons_;
  QTimer* idle_ = nullptr;
};

// Shows a bar of template 218 or 1108 across the top of the main window
// `frame`, in a tool bar line of its own under the menus and the frame's
// bars and above the view, so that it covers neither the menus nor the
// previewed pattern. Returns the bar; ClosePreviewBar takes it away with
// its line. While a bar is shown the frame holds the commands that would
// change the pattern shown (FrameControls::HoldForPreview).
PreviewBar* OpenPreviewBar(int templateId, QWidget* frame);
void ClosePreviewBar(PreviewBar* bar);

}  // namespace sq5
