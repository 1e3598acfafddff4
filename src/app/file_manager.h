#pragma once
#include <QString>

namespace app {

// Shows `file` selected in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems); when no file manager answers,
// opens the folder that holds it. Failures are not reported.
void ShowFileInFolder(const QString& file);
// Opens a folder or a web page with the desktop's default handler.
void OpenWithDesktop(const QString& folder_or_url);

}  // namespace app
