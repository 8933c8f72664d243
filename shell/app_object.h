// The application object of the editor: runs the first start-up phase,
// creates the main frame, and ends the application.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <string>
#include <vector>

namespace sq5 { class LanguageLibrary; }

class CVRD42KApp : public QApplication {
  Q_OBJECT

 public:
  // The language bundle, the settings file and the rest are taken from
  // `programFolder`; empty means the folder of the running program.
  CVRD42KApp(int& argc, char** argv, std::string programFolder = {});
  ~CVRD42KApp() override;

  // The first start-up phase and the main frame. false: the program ends
  // (a message has been shown).
  bool InitInstance();
  // The end of the application; returns `exitCode`.
  int ExitInstance(int exitCode = 0);
  // InitInstance, the event loop and ExitInstance; the process's exit code.
  int Run();

  // Shows the about box.
  void OnAppAbout();

  QMainWindow* mainWindow() const { return m_pMainWnd; }
  int language() const { return m_language; }
  static CVRD42KApp* instance();

 private:
  void InstallMessageBox();
  // Qt's own translation of its standard dialogs for the bundle's language.
  void InstallQtTranslation();

  std::string m_programFolder;
  std::vector<std::string> m_arguments;
  // The language bundle in use (null until it is loaded).
  sq5::LanguageLibrary* m_hLanguageLibrary = nullptr;
  QPointer<QMainWindow> m_pMainWnd;
  int m_language = 0;
  bool m_started = false;
};
