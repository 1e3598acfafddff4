// The main window's keyboard commands and dropped files.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "app/main_window.h"
#include "profiles/windows/profile_menu.h"
#include "tasks/add_sources.h"
#include "tasks/open_filters.h"
#include "tasks/windows/task_list_view.h"
#include "ui/vex_button.h"

namespace app {
namespace {

// Missing data or data without URLs gives an empty list, which both drag handlers read as nothing
// to add. Web addresses are skipped, so a mixed drop of two files and one link adds the two files.
std::vector<std::string> LocalFiles(const QMimeData* mime) {
  std::vector<std::string> files;
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace

bool TOrvane::HandleKey(QKeyEvent* e) {
  if (e->matches(QKeySequence::Open)) {
    // The key counts as handled even while the button is disabled, so the base class does not see
    // it.
    if (ADD_VIDEO->isEnabled()) AddSourcesWithFilter(tasks::AddFilter::AllSupported);
    return true;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    PaintBox1->CheckAllRows();
    return true;
  }
  // The shortcuts above carry modifiers themselves, so this test has to come after them.
  // Shift+Delete stops here, while Enter on the number pad passes because its keypad flag is
  // masked out.
  if (e->modifiers() & ~Qt::KeypadModifier) return false;
  switch (e->key()) {
    case Qt::Key_Escape:
      if (!PRO_MENU->IsOpen()) return false;
      PRO_MENU->CloseMenu();
      return true;
    case Qt::Key_Delete:
      PaintBox1->RemoveCurrentRow(true);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PaintBox1->OpenCurrentInfo();
      return true;
    default:
      return false;
  }
}

void TOrvane::keyPressEvent(QKeyEvent* e) {
  if (!HandleKey(e)) QWidget::keyPressEvent(e);
}

void TOrvane::dragEnterEvent(QDragEnterEvent* e) {
  // Files are added as the add command adds them, so not while it is off.
  if (ADD_VIDEO->isEnabled() && !LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
}

void TOrvane::dropEvent(QDropEvent* e) {
  std::vector<std::string> files = LocalFiles(e->mimeData());
  // The button is tested again because its state can change between entering and dropping.
  if (files.empty() || !ADD_VIDEO->isEnabled()) return;
  e->acceptProposedAction();
  AddFiles(tasks::DroppedSources(files));
}

}  // namespace app
