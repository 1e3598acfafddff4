#pragma once
// The analysis service's page in the embedded browser.
#include <QWebEnginePage>

#include "download/service_scripts.h"

class QWebEngineProfile;

namespace download {

// A page that keeps the service's scripts quiet: no alert, confirm or prompt
// boxes, no console output, no downloads, no new windows. UI thread only.
class ServicePage : public QWebEnginePage {
  Q_OBJECT
 public:
  ServicePage(QWebEngineProfile* profile, QObject* parent);

 protected:
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

}  // namespace download
