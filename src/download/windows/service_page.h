#pragma once
// The analysis service's page in the embedded browser, and the scripts that
// walk, fill and click its elements and read its links and markup.
#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <string>
#include <vector>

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

// The scripts, each an expression whose value runJavaScript hands back.
namespace scripts {

// Walks every element: their tag names come back; the first text input gets
// `address` (as a paste would, with its input and change events) when `fill`
// is set, and the first submit input is clicked when `submit` is set.
QString WalkFillSubmit(const std::string& address, bool fill, bool submit);
// The first TEXTAREA gets `text`; true when there was one.
QString FillTextArea(const std::string& text);
// Clicks the first button input; true when there was one.
QString ClickButton();
// [[text, address], ...] of the document's links, text as written (spaces kept).
QString Links();
// {markup, url}: the document as the service's markers were written against
// it (upper-case tag names, simple attribute values unquoted), and its address.
QString Markup();
// True once the document has a body.
QString HasDocument();

}  // namespace scripts

struct PageLink {
  std::string Text;
  std::string Address;
};
std::vector<PageLink> LinksFrom(const QVariant& value);

}  // namespace download
