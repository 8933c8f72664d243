// The application object and main frame come here.
namespace sq5 { void AppUiLinked() {} }
