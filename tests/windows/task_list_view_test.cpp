/*
 * Drives the task list widget with synthetic mouse input and checks the list, its signals, its
 * menu and its painted pixels. Each test gets a fresh fixture with three rows, a scroll bar, a
 * recording host and empty receivers for the dialog requests. Coordinates are a row top plus an
 * offset inside the row, so x picks the control and Y picks the row. The tests change items
 * directly in the shared list and expect the view to act on the new values at the next click or
 * repaint. Receivers matter throughout: a control is offered only while something is connected to
 * its signal.
 */
#include "tasks/windows/task_list_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "support/recorded_messages.h"
#include "tasks/list_row_text.h"
#include "tasks/task_removal.h"
#include "ui/skin.h"
#include "ui/vex_scroll_bar.h"

using namespace tasks;
using ListWidget = tasks::windows::TaskListView;

namespace {

// Builds a black 130 x 99 picture with a coloured band from y = 8 to y = 90, which leaves 8 black
// lines above and below. The band is flat apart from the centred word, so a pixel test must sample
// inside it and away from the middle.
QImage FakeThumbnail(QColor c) {
  QImage img(130, 99, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.fillRect(QRect(0, 8, 130, 83), c);
  p.setPen(Qt::white);
  p.drawText(img.rect(), Qt::AlignCenter, "clip");
  return img;
}

// Makes a ready, checked and untrimmed item whose names derive from n: Item(2) has the source
// "/videos/holiday_2.mp4". The hue is 40 * n and must stay below 360, so n may go up to 8.
std::unique_ptr<TDVDItem> Item(int n) {
  auto it = std::make_unique<TDVDItem>();
  it->OutputName = "holiday_" + std::to_string(n) + "_mp4_Output_" + std::to_string(n);
  it->OutputExt = ".mkv";
  it->SourcePath = "/videos/holiday_" + std::to_string(n) + ".mp4";
  it->SourceExt = "MP4";
  it->Checked = true;
  // Times are in microseconds: 95'000'000 is the 00:01:35 of DurationText. TrimEnd equal to
  // Duration means nothing is cut off.
  it->Duration = it->TrimEnd = 95'000'000;
  it->DurationText = "00:01:35";
  it->SourceSizeText = "24 MB";
  it->OutputSizeText = "18 MB";
  it->FrameWidth = it->SourceWidth = 1280;
  it->FrameHeight = it->SourceHeight = 720;
  it->OutWidth = 640;
  it->OutHeight = 360;
  it->AudioTracks = {"English aac, 48000 Hz, stereo,1", "French aac, 48000 Hz, stereo,2"};
  // Order matters to the drop-down test: "None" has to be entry 0 and "Add subtitle" the last one,
  // here entry 2.
  it->Subtitles = {"None", "English,3", "Add subtitle"};
  it->Thumbnail = FakeThumbnail(QColor::fromHsv(40 * n, 160, 200));
  it->StatusText = "Ready";
  it->VideoStreamCount = 1;
  it->AudioStreamCount = 2;
  return it;
}

// Stands in for the main window. Only the logo state and the last forgotten path are kept, each
// call overwriting the one before; the other calls do nothing, so the view can run alone.
struct RecordingCore : tasks::TaskListHost {
  bool logo = false;
  std::string forgotten;
  void ShowLogo(bool s) override { logo = s; }
  void ForgetMergeSource(const std::string& p) override { forgotten = p; }
  void BeginWait() override {}
  void EndWait() override {}
  void ProcessEvents() override {}
  void RepaintList() override {}
  void SetListCommandsEnabled(bool) override {}
  void ClosePlayerFile() override {}
  void SetPreviewDuration(const std::string&) override {}
  void LoadOutputSettings(tasks::TDVDItem&) override {}
  void ForgetMergeGroup(int) override {}
  void ClearMergeModels() override {}
  void HideItemListBox() override {}
  void DisableOutputSettings() override {}
};

struct ListViewFixture : testing::Test {
  // Declared before the window, so it is destroyed after the window and the widgets that show it.
  TaskList list;
  QWidget window;
  ui::TVexScrollBar* bar = nullptr;
  ListWidget* view = nullptr;
  RecordingCore core;
  // Read through the callback given to SetRunActive, so a test can start or end a run in the
  // middle just by assigning it.
  bool run = false;

  void SetUp() override {
    // The folder is set and the skin cache emptied before the first widget is built, so that state
    // left by an earlier test does not reach this one.
    settings::SetProgramFolder(testsupport::ProgramDir().string() + "/");
    ui::ClearSkinCache();
    window.resize(1000, 650);
    bar = new ui::TVexScrollBar(&window);
    bar->setGeometry(734, 115, 17, 470);
    view = new ListWidget(list, bar, &window);
    view->move(1, 115);
    view->SetCoreView(&core);
    view->SetRunActive([this] { return run; });
    // Without these connections the edit buttons and the preview would not be offered, and clicks
    // on them would do nothing. RetryRequested is left unconnected on purpose of the download
    // test, which checks both situations.
    OpenDialogsFrom(view);
    // Row indexes start at 0 but names at 1: row 1 shows holiday_2.
    for (int i = 0; i < 3; ++i) list.Append(Item(i + 1));
    list.CurrentTask = 0;
    view->Repaint();
    window.show();
  }
  void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(view, b, {}, QPoint(x, y));
  }
  void Move(int x, int y) {
    // sendEvent delivers the move before it returns, so the cursor and hover state can be checked
    // on the next line. No button is held, which makes it a hover and not a drag.
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  // Gives the view's y for an unscrolled list only. After scrolling, pass the scroll position to
  // RowTop directly, as the wheel test does.
  static int Y(int row, int dy) { return RowTop(row, 0) + dy; }
  // Stand-ins for the trim, crop, effects and preview windows.
  static void OpenDialogsFrom(ListWidget* v) {
    QObject::connect(v, &ListWidget::ClipRequested, v, [](int) {});
    QObject::connect(v, &ListWidget::CropRequested, v, [](int) {});
    QObject::connect(v, &ListWidget::EffectRequested, v, [](int) {});
    QObject::connect(v, &ListWidget::PreviewRequested, v, [](int, bool) {});
  }
};

}  // namespace

TEST_F(ListViewFixture, RowClickSelectsAndCheckBoxToggles) {
  Click(400, Y(2, 40));
  EXPECT_EQ(list.CurrentTask, 2);
  // x = 164 at 10 pixels below the row top hits the check box; the same click also makes the row
  // current.
  Click(164, Y(1, 10));
  EXPECT_EQ(list.CurrentTask, 1);
  EXPECT_FALSE(list[1].Checked);
  Click(164, Y(1, 10));
  EXPECT_TRUE(list[1].Checked);
  // A downloading row keeps its check mark, but the click still selects it, which is why the
  // current row is 0 at the end.
  list[0].Downloading = true;
  Click(164, Y(0, 10));
  EXPECT_TRUE(list[0].Checked);
  // Below the rows nothing changes.
  Click(400, Y(4, 40));
  EXPECT_EQ(list.CurrentTask, 0);
}

TEST_F(ListViewFixture, CloseButtonRemovesTheRow) {
  QSignalSpy changed(view, &ListWidget::ListChanged);
  Click(715, Y(1, 10));
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(core.forgotten, "/videos/holiday_2.mp4");
  // The rows behind the removed one move up: the former row 2 is now row 1.
  EXPECT_EQ(list[1].SourcePath, "/videos/holiday_3.mp4");
  EXPECT_EQ(changed.count(), 1);
  run = true;  // not during a run
  Click(715, Y(1, 10));
  EXPECT_EQ(list.count(), 2);
}

namespace {
// Replaces a real download and just notes that it was told to stop.
struct StillRunning : tasks::DownloadControl {
  void Terminate() override { terminated = true; }
  bool terminated = false;
};
}  // namespace

TEST_F(ListViewFixture, ARunningDownloadAsksBeforeItsRowGoesAndAFailedOneOffersRetry) {
  bool keep = true;
  // The answer is worked out at each question from keep, captured by reference: keep = true
  // declines the removal, keep = false agrees to it.
  testsupport::RecordedMessages messages([&](const std::string&) { return !keep; });
  // The test holds its own shared pointer, so terminated can still be read after the row and its
  // item are gone.
  auto running = std::make_shared<StillRunning>();
  list[1].Downloading = true;
  list[1].DownloadThread = running;
  Click(715, Y(1, 10));  // the row's close button
  EXPECT_EQ(messages.texts, std::vector<std::string>{tasks::kRemoveDownloadQuestion});
  EXPECT_EQ(list.count(), 3) << "declined: the download goes on";
  EXPECT_FALSE(running->terminated);
  // The menu command works on the current row and must meet the same refusal as the close button,
  // or the count would drop to 2.
  list.CurrentTask = 1;
  view->Remove1->trigger();
  EXPECT_EQ(list.count(), 3);
  keep = false;
  Click(715, Y(1, 10));
  EXPECT_EQ(list.count(), 2);
  EXPECT_TRUE(running->terminated);

  // A failed download says why and offers Retry, which the window takes.
  messages.texts.clear();
  // Row 1 is now the former row 2, since the removal above shifted it up.
  list[1].Downloading = true;
  list[1].DownloadFailed = true;
  list[1].DownloadError = "The server answered HTTP 404.";
  EXPECT_EQ(tasks::DownloadTextsOf(list[1]).Note,
            "Download failed! The server answered HTTP 404. Right-click the row and choose Retry.");
  Click(400, Y(1, 40), Qt::RightButton);
  EXPECT_FALSE(view->Retry1->isVisible()) << "nothing takes the request yet";
  view->PopupMenu_list->hide();
  // The spy is itself a receiver, so creating it is what makes Retry appear at the next right
  // click. It has to come after the check that Retry is hidden.
  QSignalSpy retry(view, &ListWidget::RetryRequested);
  Click(400, Y(1, 40), Qt::RightButton);
  EXPECT_TRUE(view->Retry1->isVisible());
  view->Retry1->trigger();
  view->PopupMenu_list->hide();
  ASSERT_EQ(retry.count(), 1);
  EXPECT_EQ(retry[0][0].toInt(), 1);
  Click(715, Y(1, 10));
  EXPECT_TRUE(messages.texts.empty()) << "a failed download goes without a question";
  EXPECT_EQ(list.count(), 1);
}

TEST_F(ListViewFixture, EditButtonsAskForTheirDialogs) {
  QSignalSpy clip(view, &ListWidget::ClipRequested);
  QSignalSpy effect(view, &ListWidget::EffectRequested);
  int state_during = -1;
  // The slot runs inside the click, while the request is being emitted, so it sees the button
  // state that is already reset once Click returns.
  QObject::connect(view, &ListWidget::ClipRequested, view, [&] { state_during = view->State().ClipState; });
  Move(630, Y(2, 90));
  Click(630, Y(2, 90));
  ASSERT_EQ(clip.count(), 1);
  EXPECT_EQ(clip.at(0).at(0).toInt(), 2);
  EXPECT_EQ(state_during, kEditHover);  // lit while its dialog shows
  // The hover is dropped after the dialog even though the pointer has not moved off the button.
  EXPECT_EQ(view->State().ClipState, kEditNormal);
  EXPECT_EQ(view->State().EditHoverRow, -1);
  // A converted item's buttons do nothing.
  list[1].Done = true;
  Click(700, Y(1, 90));
  EXPECT_EQ(effect.count(), 0);
}

TEST_F(ListViewFixture, ThumbnailAndDoubleClickPreview) {
  QSignalSpy preview(view, &ListWidget::PreviewRequested);
  Click(60, Y(1, 40));
  ASSERT_EQ(preview.count(), 1);
  EXPECT_EQ(preview.at(0).at(0).toInt(), 1);
  // The second argument tells the two ways apart: true from the thumbnail, false from a double
  // click on the row.
  EXPECT_TRUE(preview.at(0).at(1).toBool());  // the subtitle is prepared first
  Move(400, Y(2, 40));
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(400, Y(2, 40)));
  ASSERT_EQ(preview.count(), 2);
  EXPECT_EQ(preview.at(1).at(0).toInt(), 2);
  EXPECT_FALSE(preview.at(1).at(1).toBool());
}

TEST_F(ListViewFixture, AudioAndSubtitleDropDown) {
  // Titles go by the same index as AudioTracks; the empty first one adds nothing to its entry.
  list[1].AudioTitles = {"", "Low tone"};
  Click(200, Y(1, 90));
  ASSERT_TRUE(view->ListBox_item->isVisible());
  EXPECT_EQ(view->ListBox_item->count(), 2);
  // The position is in window coordinates: the view's own origin (1, 115) plus 153 across and 100
  // below the row top, so x is 154.
  EXPECT_EQ(view->ListBox_item->geometry().topLeft(), QPoint(1 + 153, 115 + Y(1, 0) + 100));
  // The open list is as wide as its longest entry, a title beside its entry.
  EXPECT_EQ(view->ListBox_item->item(1)->text(), "French aac, 48000 Hz, stereo,2 - Low tone");
  EXPECT_GE(view->ListBox_item->viewport()->width(),
            view->ListBox_item->fontMetrics().horizontalAdvance(view->ListBox_item->item(1)->text()));
  QListWidgetItem* french = view->ListBox_item->item(1);
  // Item views take their mouse input on the viewport, and visualItemRect is in viewport
  // coordinates, so the click has to go there and not to the list box.
  QTest::mouseClick(view->ListBox_item->viewport(), Qt::LeftButton, {},
                    view->ListBox_item->visualItemRect(french).center());
  EXPECT_EQ(list[1].AudioIndex, 1);
  EXPECT_FALSE(view->ListBox_item->isVisible());

  // "Add subtitle" with the file dialog cancelled falls back to "None".
  view->SetSubtitleFileChooser([] { return QString(); });
  Click(350, Y(1, 90));
  ASSERT_EQ(view->ListBox_item->count(), 3);
  EXPECT_EQ(view->ListBox_item->width(), 128);
  QListWidgetItem* add = view->ListBox_item->item(2);
  QTest::mouseClick(view->ListBox_item->viewport(), Qt::LeftButton, {},
                    view->ListBox_item->visualItemRect(add).center());
  EXPECT_EQ(list[1].SubtitleIndex, 0);

  // A loaded file keeps the last entry chosen.
  view->SetSubtitleFileChooser([] { return QString("/subs/a.srt"); });
  QString loaded;
  // The loader gets the row index and the path; returning true reports success. Joining both into
  // one string gives "1/subs/a.srt" for row 1.
  view->SetSubtitleLoader([&](int item, const QString& f) {
    loaded = QString::number(item) + f;
    return true;
  });
  Click(350, Y(1, 90));
  // Fetched again because one list box serves audio and subtitles and is filled anew; a pointer
  // from an earlier opening must not be reused.
  add = view->ListBox_item->item(2);
  QTest::mouseClick(view->ListBox_item->viewport(), Qt::LeftButton, {},
                    view->ListBox_item->visualItemRect(add).center());
  EXPECT_EQ(list[1].SubtitleIndex, 2);
  EXPECT_EQ(loaded, "1/subs/a.srt");
  EXPECT_EQ(RowTextsOf(list[1]).Audio, "French aac, 48000 Hz, stereo,2 - Low tone");
  // Once the file's events are in, the box names the file.
  list[1].SubtitleFile = "/subs/a.srt";
  EXPECT_EQ(RowTextsOf(list[1]).Subtitle, "Add subtitle");
  // The loader above stores no events, so the test adds one. A file name alone is not enough for
  // the box to show it.
  list[1].SubtitleEvents.emplace_back();
  EXPECT_EQ(RowTextsOf(list[1]).Subtitle, "a.srt");
  // A press anywhere on the list hides the drop-down list; so does the wheel.
  Click(350, Y(1, 90));
  Click(400, Y(0, 40));
  EXPECT_FALSE(view->ListBox_item->isVisible());
}

TEST_F(ListViewFixture, PopupMenuByItemAndRun) {
  list[2].Downloading = true;
  list[2].SourcePage = "https://example.test/watch";
  Click(400, Y(2, 40), Qt::RightButton);
  // A right click selects the row before the menu opens, so the menu commands act on the row under
  // the pointer.
  EXPECT_EQ(list.CurrentTask, 2);
  EXPECT_TRUE(view->PopupMenu_list->isVisible());
  EXPECT_TRUE(view->CopyURL1->isVisible());
  EXPECT_FALSE(view->Preview1->isVisible());
  view->PopupMenu_list->hide();
  Click(400, Y(0, 40), Qt::RightButton);
  EXPECT_TRUE(view->Preview1->isVisible());
  EXPECT_FALSE(view->CopyURL1->isVisible());
  view->PopupMenu_list->hide();
  // During a run every item is hidden and nothing pops up.
  run = true;
  Click(400, Y(1, 40), Qt::RightButton);
  EXPECT_FALSE(view->PopupMenu_list->isVisible());
  EXPECT_FALSE(view->Remove1->isVisible());
  // The run has to end first, as rows are not removed during one.
  run = false;
  // Remove1 acts on the current item.
  list.CurrentTask = 2;
  view->Remove1->trigger();
  EXPECT_EQ(list.count(), 2);
  view->Clear1->trigger();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(core.logo);
}

// Which rows the edit buttons and the menu's " Edit" work on: a source
// without pictures trims only, a converted or merged row edits nothing; a
// control that does nothing for the row is not offered.
TEST_F(ListViewFixture, EditControlsFollowWhatTheRowAllows) {
  QSignalSpy clip(view, &ListWidget::ClipRequested);
  QSignalSpy crop(view, &ListWidget::CropRequested);
  QSignalSpy effect(view, &ListWidget::EffectRequested);
  // Captureless lambdas convert to the plain function pointer, so each case can carry its own
  // change to the item.
  struct Case {
    const char* what;
    void (*make)(TDVDItem&);
    bool clip, crop_effect, edit_menu;
  } cases[] = {
      {"video", [](TDVDItem&) {}, true, true, true},
      {"audio only", [](TDVDItem& i) { i.VideoStreamCount = 0; }, true, false, false},
      {"converted", [](TDVDItem& i) { i.Done = true; }, false, false, false},
      {"merged", [](TDVDItem& i) { i.Merged = true; }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share row 1. Without this reset the missing video stream of "audio only" would
    // carry over into "converted" and "merged".
    list[1].VideoStreamCount = 1;
    list[1].Done = list[1].Merged = false;
    c.make(list[1]);
    clip.clear();
    crop.clear();
    effect.clear();
    // The three positions hit trim, crop and effect in that order; an audio-only row must
    // therefore answer 1, 0, 0.
    for (int x : {630, 660, 700}) {
      Move(x, Y(1, 90));
      Click(x, Y(1, 90));
    }
    EXPECT_EQ(clip.count(), c.clip ? 1 : 0);
    EXPECT_EQ(crop.count(), c.crop_effect ? 1 : 0);
    EXPECT_EQ(effect.count(), c.crop_effect ? 1 : 0);
    Click(400, Y(1, 40), Qt::RightButton);
    ASSERT_TRUE(view->PopupMenu_list->isVisible());
    // The menu entry follows the effect button and not the trim button, because it sends the
    // effect request: an audio-only row can be trimmed yet has no Edit.
    EXPECT_EQ(view->Edit2->isVisible(), c.edit_menu);
    view->PopupMenu_list->hide();
    if (c.edit_menu) {
      // The click at x = 700 has already counted one effect request, which must not be mistaken
      // for the menu's.
      effect.clear();
      view->Edit2->trigger();
      EXPECT_EQ(effect.count(), 1);
    }
  }
}

// The progress strip lies over the row's texts, blended.
TEST_F(ListViewFixture, TheProgressStripIsBlendedOverTheTexts) {
  tasks::windows::TaskRowPainter& painter = view->Painter();
  // Only Progress differs between the two pictures, so any changed pixel comes from the strip.
  list[0].Progress = 0;
  QImage plain = painter.PaintRow(list, 0, view->State(), false);
  list[0].Progress = 100;
  QImage strip = painter.PaintRow(list, 0, view->State(), false);
  // The darkest pixel of "Source File:" is text; under the strip it is not
  // the text's colour any more.
  QPoint darkest;
  // 768 is above the largest possible sum, 3 * 255 = 765, so even a white first pixel is taken and
  // darkest always gets a position.
  int least = 256 * 3;
  for (int y = 28; y < 42; ++y)
    for (int x = 155; x < 230; ++x) {
      QColor c = plain.pixelColor(x, y);
      if (c.red() + c.green() + c.blue() < least) {
        least = c.red() + c.green() + c.blue();
        darkest = {x, y};
      }
    }
  // Makes sure real text was found: the sum must be under 360, an average of 120 per channel.
  // Otherwise the last check would compare mere background.
  ASSERT_LT(least, 3 * 120);
  EXPECT_NE(strip.pixelColor(darkest), plain.pixelColor(darkest));
}

TEST_F(ListViewFixture, WheelScrollsOnlyWhenRowsDoNotFit) {
  list.Append(Item(4));
  view->Repaint();
  view->WheelScroll(false);
  // Four rows fit into the 470 pixel view, so the wheel leaves the position at 0.
  EXPECT_EQ(bar->Position(), 0);
  list.Append(Item(5));
  list.Append(Item(6));
  view->Repaint();
  // Six rows need 634 pixels, 164 more than the view shows, so one wheel step of 30 is not cut
  // short by the end of the range.
  EXPECT_EQ(bar->MaxHeight(), 634);
  view->WheelScroll(false);
  EXPECT_EQ(bar->Position(), 30);
  // The rows follow the scroll position: row 4 now starts 30 pixels higher.
  Click(400, RowTop(4, 30) + 5);
  EXPECT_EQ(list.CurrentTask, 4);
  view->WheelScroll(true);
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ListViewFixture, HoverFadesTheOverlayIn) {
  Move(60, Y(0, 40));
  EXPECT_TRUE(view->ANi_Timer->isActive());
  EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
  // Waiting runs the event loop, which lets the timer tick; the 2000 ms are an upper bound, not
  // the length of the fade.
  QTRY_VERIFY_WITH_TIMEOUT(!view->ANi_Timer->isActive(), 2000);
  EXPECT_EQ(view->State().OverlayAlpha, 255);
  Move(400, Y(0, 40));
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  QTRY_VERIFY_WITH_TIMEOUT(!view->ANi_Timer->isActive(), 2000);
  // Away from the thumbnail the overlay fades back to 80, not to 0.
  EXPECT_EQ(view->State().OverlayAlpha, 80);
}

// Renders the list for a look: three rows (current, trimmed and converting,
// converted) saved under QUINTARA_SHOTS when that is set.
TEST_F(ListViewFixture, RendersRows) {
  list[1].Trimmed = true;
  list[1].TrimStart = 5'000'000;
  list[1].Progress = 42;
  list[1].RemainingText = "Remaining time: 00:00:31";
  list[1].Highlighted = true;
  list[2].Done = true;
  list[2].Progress = 100;
  list[2].OutWidth = -1;
  Move(630, Y(0, 90));
  QImage shot = view->grab().toImage();
  // grab returns device pixels, so this size holds at a pixel ratio of 1.
  EXPECT_EQ(shot.size(), QSize(728, 470));
  // The current row's background is drawn where the first row lies, and the
  // thumbnail shows in it.
  EXPECT_NE(shot.pixelColor(400, Y(0, 50)), shot.pixelColor(400, 460));
  // The thumbnail pixel is (17, 48): inside the coloured band and left of the centred word, where
  // the colour is even.
  EXPECT_EQ(shot.pixelColor(20 + 10, Y(0, 50)), list[0].Thumbnail.pixelColor(20 - 3 + 10 - 10, 48));
  QByteArray dir = qgetenv("QUINTARA_SHOTS");
  if (!dir.isEmpty()) shot.save(QString::fromLocal8Bit(dir) + "/task_list.png");
}

// A row control whose window is not there is neither drawn, nor hit, nor in
// the row menu; it appears once something receives its request.
TEST_F(ListViewFixture, RowControlsWithoutTheirWindowAreHidden) {
  // Shows the same list without a scroll bar, a host or any receiver for its requests; the
  // fixture's view beside it has them all.
  auto* bare = new ListWidget(list, nullptr, &window);
  bare->move(1, 115);
  bare->SetRunActive([this] { return run; });
  bare->show();
  auto move = [&](int x, int y) {
    // The fixture's Move sends to view, so this widget needs its own helper.
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), bare->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bare, &e);
  };
  ListViewState::Offered none = bare->OfferedControls();
  EXPECT_FALSE(none.Clip || none.Crop || none.Effect || none.Preview);

  // The edit buttons and the play overlay leave the row's picture as it is
  // without them.
  QImage with = view->grab().toImage(), without = bare->grab().toImage();
  // Both widgets paint the same item, so a difference in these areas, the edit buttons and then
  // the thumbnail, comes from the controls drawn there.
  EXPECT_NE(with.copy(611 + 10, Y(0, 79), 95, 21), without.copy(611 + 10, Y(0, 79), 95, 21));
  EXPECT_NE(with.copy(14, Y(0, 2), 130, 99), without.copy(14, Y(0, 2), 130, 99));

  for (int x : {630, 663, 697}) {
    move(x, Y(1, 90));
    EXPECT_EQ(bare->cursor().shape(), Qt::ArrowCursor) << x;
    QTest::mouseClick(bare, Qt::LeftButton, {}, QPoint(x, Y(1, 90)));
    EXPECT_EQ(bare->State().EditHoverRow, -1) << x;
    EXPECT_EQ(bare->State().ClipState + bare->State().CropState + bare->State().EffectState, 0) << x;
  }
  move(60, Y(1, 40));
  EXPECT_EQ(bare->cursor().shape(), Qt::ArrowCursor);
  // No fade starts either, since there is no play overlay to show.
  EXPECT_FALSE(bare->ANi_Timer->isActive());

  QTest::mouseClick(bare, Qt::RightButton, {}, QPoint(400, Y(0, 40)));
  ASSERT_TRUE(bare->PopupMenu_list->isVisible());
  EXPECT_FALSE(bare->Preview1->isVisible());
  EXPECT_FALSE(bare->N1->isVisible());
  EXPECT_FALSE(bare->Edit2->isVisible());
  EXPECT_TRUE(bare->Remove1->isVisible());
  bare->PopupMenu_list->hide();

  // A trim window arrives: its button shows and answers.
  int asked = -1;
  // Connecting after the widget is shown is enough: what is offered is worked out again, with no
  // call to refresh it.
  QObject::connect(bare, &ListWidget::ClipRequested, bare, [&](int i) { asked = i; });
  move(630, Y(1, 90));
  EXPECT_EQ(bare->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(bare, Qt::LeftButton, {}, QPoint(630, Y(1, 90)));
  EXPECT_EQ(asked, 1);
  // Each control depends on its own signal, so the trim receiver does not bring crop along.
  EXPECT_FALSE(bare->OfferedControls().Crop);
}
