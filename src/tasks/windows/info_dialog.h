#pragma once
#include <QString>
#include <functional>
#include <string>

#include "ui/card_dialog.h"

class QLabel;
class QLineEdit;

namespace engine {
class TFFDecoder;
}

namespace tasks {
struct SourceInfoFields;
struct TDVDItem;

// "Source File Information": what the decoder reports about one source
// file, in read-only boxes. Created once; each ShowFor refills every box.
// Borderless, rounded, stays on top, dragged by its top 20 pixels, shown
// modally centred over the main window (its parent).
//
// The decoder is the main window's and is borrowed for each showing: it is
// opened on the file and closed again before the dialog appears. UI thread.
class TForm_INFO : public ui::CardDialog {
  Q_OBJECT
 public:
  TForm_INFO(engine::TFFDecoder& decoder, QWidget* main_window = nullptr);

  // Reads the item's SourcePath (a task item or a row of the downloads
  // window) and shows the dialog modally. A file the decoder cannot open
  // shows nothing and returns false.
  bool ShowFor(const TDVDItem& item);
  bool ShowFor(const std::string& path);

  // The first half of ShowFor: fills the boxes without showing. On failure
  // every box is emptied.
  bool LoadSource(const std::string& path);
  void Fill(const SourceInfoFields& f);

  // How VexButton1 opens a folder; the desktop's file manager by default.
  void SetFolderOpener(std::function<void(const QString&)> open) { open_folder_ = std::move(open); }

  QLineEdit *Edit1, *Edit2, *Edit3, *edit4, *edit5, *edit6, *edit7, *edit8, *edit9, *edit10, *edit11, *edit12,
      *edit13;
  ui::TVexButton* yyysys_max = nullptr;
  ui::TVexButton* VexButton1 = nullptr;
  ui::TVexButton* VexButton2 = nullptr;
  ui::TVexButton* VexButton3 = nullptr;

  void VexButton1Click();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QLineEdit* AddRow(const QString& caption, int y, int width = 306);
  void CreateButtons();

  engine::TFFDecoder& decoder_;
  std::function<void(const QString&)> open_folder_;
};

}  // namespace tasks
