#include "shell/app_object.h"

#include <QLibraryInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTranslator>

#include "app/message_tables.h"
#include "app/startup.h"
#include "shell/app_object_dialogs.h"
#include "shell/frame_factory.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/resource_text.h"
#include "view/ui/help_window.h"

namespace {

// Fixed text: the frame cannot be created before its texts are known.
constexpr char kFrameNotCreated[] = "The main window could not be created.";

QString UiText(const std::string& text) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
  return QString::fromStdString(utf8);
}

QMessageBox::StandardButtons ButtonsOf(int buttons) {
  switch (buttons) {
    case sq5::kMbOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case sq5::kMbYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case sq5::kMbYesNo: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel: return sq5::kIdCancel;
    case QMessageBox::Yes: return sq5::kIdYes;
    case QMessageBox::No: return sq5::kIdNo;
    default: return sq5::kIdOk;
  }
}

// The framework's message box: the application's name as caption, texts in
// the code page of the bundle in use. The owner is the active window.
int ShowQtMessageBox(void*, const std::string& text, const std::string& caption,
                     int buttons) {
  QMessageBox box(QMessageBox::NoIcon, UiText(caption), UiText(text),
                  ButtonsOf(buttons), QApplication::activeWindow());
  return AnswerOf(box.exec());
}

}  // namespace

CVRD42KApp::CVRD42KApp(int& argc, char** argv, std::string programFolder)
    : QApplication(argc, argv), m_programFolder(std::move(programFolder)) {
  setApplicationName(QStringLiteral("SQ-5"));
  if (m_programFolder.empty()) m_programFolder = sq5::ProgramFolder();
  for (int i = 1; i < argc; ++i) m_arguments.emplace_back(argv[i]);
  InstallMessageBox();
}

CVRD42KApp::~CVRD42KApp() {
  delete m_pMainWnd.data();
  sq5::UninstallHelpWindow();
  sq5::SetMessageBoxHandler(nullptr);
}

CVRD42KApp* CVRD42KApp::instance() {
  return qobject_cast<CVRD42KApp*>(QCoreApplication::instance());
}

void CVRD42KApp::InstallQtTranslation() {
  // The standard dialogs (file, colour, print, folder) speak the language
  // of the bundle: 1 Japanese, 3 Simplified Chinese; English needs none.
  const char* locale = m_language == 1 ? "ja" : m_language == 3 ? "zh_CN" : nullptr;
  if (locale == nullptr) return;
  auto* translator = new QTranslator(this);
  if (translator->load(QStringLiteral("qtbase_%1").arg(QLatin1String(locale)),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(translator);
  else
    delete translator;
}

void CVRD42KApp::InstallMessageBox() {
  sq5::SetMessageBoxHandler(ShowQtMessageBox);
}

bool CVRD42KApp::InitInstance() {
  const sq5::StartupResult result =
      sq5::RunFirstStartupPhase({m_programFolder, m_arguments});
  m_started = true;
  if (!result.ok) return false;
  m_language = result.language;
  m_hLanguageLibrary = &sq5::ActiveLanguageLibrary();
  InstallQtTranslation();
  sq5::InstallHelpWindow();
  QMainWindow* frame = CreateMainFrame();
  if (frame == nullptr) {
    sq5::ShowMessageBox(nullptr, kFrameNotCreated, kAppCaption, sq5::kMbOk);
    return false;
  }
  m_pMainWnd = frame;
  frame->setAcceptDrops(true);
  frame->show();
  return true;
}

int CVRD42KApp::ExitInstance(int exitCode) {
  if (m_started) {
    // The recent-file list is saved by a start that got its window.
    if (m_pMainWnd != nullptr) sq5::ApplicationRecentFiles().Save();
    // The frame's closing sequence frees the tables; a start that never
    // got that far frees them here. Freeing twice is harmless.
    FreeMessageTables();
    sq5::EndApplication();
    m_started = false;
  }
  return exitCode;
}

int CVRD42KApp::Run() {
  const int code = InitInstance() ? exec() : 0;
  return ExitInstance(code);
}

void CVRD42KApp::OnAppAbout() {
  CAboutDlg box(m_pMainWnd);
  box.exec();
}
