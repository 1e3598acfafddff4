/*
 * Tests the information dialog both by loading a file straight into its boxes and by showing it
 * modally for an item. LoadSource() fills the boxes through the decoder without opening the
 * window; ShowFor() loads, blocks until the dialog is closed and tells whether it was shown.
 * Because it blocks, the tests queue a zero timer beforehand to look at the open dialog and close
 * it.
 */
#include "tasks/windows/info_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "engine/ff_decoder.h"
#include "support/fixtures.h"
#include "tasks/tdvditem.h"
#include "ui/vex_button.h"

using tasks::TForm_INFO;
using testsupport::Fixture;

namespace {

std::vector<QLineEdit*> Boxes(TForm_INFO& d) {
  return {d.Edit1, d.Edit2, d.Edit3,  d.edit4,  d.edit5,  d.edit6, d.edit7,
          d.edit8, d.edit9, d.edit10, d.edit11, d.edit12, d.edit13};
}

}  // namespace

TEST(InfoDialog, WindowShape) {
  engine::TFFDecoder decoder;
  TForm_INFO d(decoder);
  EXPECT_EQ(d.size(), QSize(450, 555));
  EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
  // The mask cuts the corner away but keeps the centre of the 450 by 555 window.
  EXPECT_FALSE(d.mask().contains(QPoint(0, 0)));  // rounded corner
  EXPECT_TRUE(d.mask().contains(QPoint(225, 277)));
  for (QLineEdit* e : Boxes(d)) EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
  EXPECT_EQ(d.findChild<QLineEdit*>("edit13"), d.edit13);
  EXPECT_EQ(d.findChild<ui::TVexButton*>("yyysys_max"), d.yyysys_max);
}

TEST(InfoDialog, LoadFillsBoxesAndAFailedLoadEmptiesThem) {
  engine::TFFDecoder decoder;
  TForm_INFO d(decoder);
  ASSERT_TRUE(d.LoadSource(Fixture("av.mp4")));
  EXPECT_EQ(d.Edit1->text(), "av.mp4");
  EXPECT_EQ(d.edit4->text().toStdString(), testsupport::FixturesDir().string());
  EXPECT_EQ(d.edit7->text(), "h264");
  EXPECT_EQ(d.edit8->text(), "320 X 240 pixels");
  EXPECT_EQ(d.edit9->text(), "25 fps");
  EXPECT_EQ(d.edit10->text(), "aac");
  EXPECT_EQ(d.edit12->text(), "44100 Hz");
  EXPECT_EQ(d.edit13->text(), "2");
  // The decoder is shared with the caller, so a load must leave it closed.
  EXPECT_FALSE(decoder.IsOpen());

  // The next item's boxes never keep the last item's values.
  ASSERT_TRUE(d.LoadSource(Fixture("audio.mp3")));
  EXPECT_EQ(d.Edit1->text(), "audio.mp3");
  EXPECT_EQ(d.edit7->text(), "");
  EXPECT_EQ(d.edit8->text(), "");
  EXPECT_EQ(d.edit10->text(), "mp3");

  // A failed load returns false and must also wipe the mp3 values left by the load before.
  EXPECT_FALSE(d.LoadSource(Fixture("random.avi")));
  for (QLineEdit* e : Boxes(d)) EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
}

TEST(InfoDialog, UnopenableItemShowsNothing) {
  engine::TFFDecoder decoder;
  QWidget main_window;
  TForm_INFO d(decoder, &main_window);
  tasks::TDVDItem item;
  item.SourcePath = Fixture("truncated.mp4");
  bool shown = false;
  // If the dialog did open, this would note it and close it, so the test would fail instead of
  // hanging in the modal loop.
  QTimer::singleShot(0, &d, [&] {
    shown = d.isVisible();
    d.reject();
  });
  EXPECT_FALSE(d.ShowFor(item));
  EXPECT_FALSE(d.isVisible());
  // ShowFor() ran no event loop, so the timer is still pending; it fires here and finds the dialog
  // hidden.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST(InfoDialog, ShowsModallyCentredAndEveryCloseButtonCloses) {
  engine::TFFDecoder decoder;
  QWidget main_window;
  main_window.setGeometry(100, 80, 1000, 650);
  main_window.show();
  TForm_INFO d(decoder, &main_window);
  tasks::TDVDItem item;
  item.SourcePath = Fixture("two_audio.mkv");
  for (ui::TVexButton* b : {d.yyysys_max, d.VexButton2, d.VexButton3}) {
    SCOPED_TRACE(b->objectName().toStdString());
    bool modal = false;
    QPoint centre;
    // Armed anew on each pass, since a single shot serves one ShowFor(). The values are taken
    // before the click, while the dialog is still up.
    QTimer::singleShot(0, &d, [&] {
      modal = d.isVisible() && d.isModal();
      centre = d.frameGeometry().center();
      b->click();
    });
    EXPECT_TRUE(d.ShowFor(item));
    EXPECT_TRUE(modal);
    // Two pixels of slack, across and down together, allow for rounding when a size is halved.
    EXPECT_LE((centre - main_window.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_FALSE(d.isVisible());
  }
  EXPECT_EQ(d.Edit1->text(), "two_audio.mkv");
}

TEST(InfoDialog, FolderButtonOpensTheShownFolder) {
  engine::TFFDecoder decoder;
  TForm_INFO d(decoder);
  std::vector<QString> opened;
  // Replaces the call to the desktop, so that no file manager opens.
  d.SetFolderOpener([&](const QString& f) { opened.push_back(f); });
  d.VexButton1->click();  // nothing shown yet: nothing to open
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(d.LoadSource(Fixture("subs.mkv")));
  d.VexButton1->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toStdString(), testsupport::FixturesDir().string());
}
