/*
 * Tests the output settings dialog on a small task list, from filling its lists to saving its
 * values as a user profile. A change in a control is applied to every item of the list at once;
 * closing with changes asks whether to keep them, and declining restores controls and items alike.
 * The message dialog and the save dialog are given answer functions, so no test waits for a user.
 * Further tests measure the layout with the shipped profiles, checking that no text is cut off or
 * runs into its neighbour.
 */
#include "profiles/windows/output_settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTimer>

#include "profiles/quality.h"
#include "profiles/windows/save_profile_dialog.h"
#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "tasks/apply_profile.h"
#include "ui/message_dialog.h"
#include "ui/style_sheet.h"
#include "ui/vex_button.h"

using namespace profiles;

namespace {

// The comma-separated lists fill the dialog's combo boxes, and the numeric fields choose the entry
// shown: 640 and 480 select "640*480", 800000 selects "800 kbps", and Norm 1 appears as "PAL". A
// number without a matching entry would upset the tests that compare the current text.
TFormat Mp4() {
  TFormat f;
  f.Name = "MP4 Video";
  f.ShortName = "MP4";
  f.Ext = ".mp4";
  f.Picture = "MP4";
  f.SizeList = "Smart Fit,640*480,320*240";
  f.VideoBitrateList = "Smart Fit,800 kbps,1500 kbps";
  f.FrameRateList = "25 fps,29.97 fps";
  f.AudioBitrateList = "96 kbps,128 kbps";
  f.SampleRateList = "44100 Hz,48000 Hz";
  f.ChannelList = "1 Channel Mono,2 Channels Stereo,6 Channels";
  f.AudioEnclist = "aac,mp3";
  f.VideoEnclist = "libx264";
  f.Width = 640;
  f.Height = 480;
  f.Video_Bitrate = 800000;
  f.Frame_Rate = 25;
  f.Sample_Rate = 44100;
  f.Audio_Bitrate = 128000;
  f.Channels = 2;
  f.AudioEncoder = "aac";
  f.VideoEncoder = "libx264";
  f.Norm = 1;
  return f;
}

// Two items converted with profile 0, the dialog filled from the current
// one, and a message dialog that records its texts and gives `answer`.
struct SettingsFixture : testing::Test {
  testsupport::TempDir dir;
  settings::SettingsStore store{dir.path().string() + "/"};
  ProfileCatalogue catalogue;
  tasks::TaskList list;
  ui::TForm_Tips tips;
  QStringList asked;
  bool answer = false;
  // Declared last, so the dialog is destroyed before the list, catalogue and store it was built
  // on.
  std::unique_ptr<TForm_Set> dlg;

  void SetUp() override {
    catalogue.Profiles = {Mp4(), Mp4()};
    catalogue.Profiles[1].Name = "Other";
    // The last index of the two catalogue profiles. User profiles saved later take the places from
    // index 2 on.
    catalogue.CatalogueHigh = 1;
    for (int n = 0; n < 2; ++n) {
      auto item = std::make_unique<tasks::TDVDItem>();
      item->SourceWidth = 1280;
      item->SourceHeight = 720;
      // Times are in microseconds, so each item lasts ten seconds, untrimmed at its end.
      item->Duration = item->TrimEnd = 10'000'000;
      list.Append(std::move(item));
      tasks::ApplyProfileToItem(list[n], catalogue.Profiles[0], 0);
    }
    // The second item is the current one. The loops over both items therefore show that a change
    // also reaches an item that is not current.
    list.CurrentTask = 1;
    // The answer is read when the question comes up, not when the function is set, so a test can
    // change it between two questions. The window titles are kept to count and compare the
    // questions.
    tips.SetAnswerer([this](ui::TForm_Tips& t) {
      asked << t.windowTitle();
      return answer;
    });
    ui::SetMessageDialog(&tips);
    dlg = std::make_unique<TForm_Set>(list, catalogue, store);
    dlg->LoadCurrentItem();
    dlg->show();
  }
  // The message dialog is registered globally but belongs to the fixture, so the pointer is
  // cleared before the fixture is destroyed.
  void TearDown() override { ui::SetMessageDialog(nullptr); }
};

TEST_F(SettingsFixture, FillsFromTheCurrentItemAndEnablesTheLists) {
  EXPECT_EQ(dlg->size(), QSize(650, 460));
  EXPECT_EQ(dlg->Video_size1->currentText(), "640*480");
  EXPECT_EQ(dlg->video_quality1->currentText(), "800 kbps");
  EXPECT_EQ(dlg->Channels->currentText(), "2 Channels Stereo");
  EXPECT_EQ(dlg->Norm->currentText(), "PAL");
  EXPECT_TRUE(dlg->Video_size1->isEnabled());
  EXPECT_FALSE(dlg->audiochannels_item->isEnabled());
  EXPECT_EQ(dlg->FirstAudioEncoder(), QString("aac"));
  EXPECT_EQ(dlg->NormIndex(), 1);
  EXPECT_FALSE(dlg->Changed());

  // Disabling has to reach the lists that were enabled a moment ago, and the VBR box with them.
  dlg->DisableOutputSettings();
  EXPECT_FALSE(dlg->Video_size1->isEnabled());
  EXPECT_FALSE(dlg->VBR_CHECK->isEnabled());
}

// Four settings of different kinds are changed and found in both items before the dialog is
// closed. Declining then has to undo work already done in the items, not merely drop unsaved
// input.
TEST_F(SettingsFixture, AChangeReachesEveryItemAndDecliningRestoresControlsAndItems) {
  QSignalSpy applied(dlg.get(), &TForm_Set::SettingsApplied);
  dlg->Video_size1->setCurrentText("320*240");
  dlg->Audio_Volume->setCurrentText("150");
  dlg->Channels->setCurrentText("6 Channels");
  dlg->Subtitle_item->setCurrentText("Disable");
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(list[n].OutWidth, 320);
    EXPECT_EQ(list[n].OutHeight, 240);
    EXPECT_EQ(list[n].Volume, 150);
    EXPECT_EQ(list[n].Channels, 6);
    EXPECT_FALSE(list[n].KeepSubtitles);
  }
  // Only a lower bound is checked, since the number of signals per change is not part of what this
  // test fixes.
  EXPECT_GE(applied.count(), 3);

  answer = false;
  dlg->cancel_buttonClick();
  EXPECT_EQ(asked, QStringList{"Do you want to save changes?"});
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->Video_size1->currentText(), "640*480");
  EXPECT_EQ(dlg->Audio_Volume->currentText(), "Keep original");
  EXPECT_EQ(dlg->Subtitle_item->currentText(), "Keep original");
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(list[n].OutWidth, 640);
    // A volume of -1 stands for the entry "Keep original", while an entry such as "150" is stored
    // as that number.
    EXPECT_EQ(list[n].Volume, -1);
    EXPECT_EQ(list[n].Channels, 2);
    EXPECT_TRUE(list[n].KeepSubtitles);
  }
}

TEST_F(SettingsFixture, ConfirmingKeepsTheChangesAndNoChangeAsksNothing) {
  dlg->video_quality1->setCurrentText("1500 kbps");
  answer = true;
  dlg->cancel_buttonClick();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(dlg->video_quality1->currentText(), "1500 kbps");
  // The bit rate text is read in thousands: "1500 kbps" becomes 1,500,000.
  EXPECT_EQ(list[0].VideoBitrate, 1'500'000);

  dlg->show();  // a new opening remembers afresh
  // Nothing was changed since the dialog was shown again, so it closes without a second question
  // and the count stays at 1.
  dlg->yyysys_max->click();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_FALSE(dlg->isVisible());
}

// The level list lies over the bit rate list and is visible only while the VBR box is checked.
// Choosing a level counts as a change, so closing asks, and declining clears the box and returns
// the level to index 0.
TEST_F(SettingsFixture, VbrShowsItsLevelOverTheBitRateList) {
  EXPECT_FALSE(dlg->Vbr_value->isVisible());
  dlg->VBR_CHECK->setChecked(true);
  EXPECT_TRUE(dlg->Vbr_value->isVisible());
  // It covers the bit rate list exactly, no narrower.
  EXPECT_EQ(dlg->Vbr_value->geometry(), dlg->video_quality1->geometry());
  dlg->Vbr_value->setCurrentIndex(2);
  EXPECT_TRUE(dlg->VbrChecked());
  EXPECT_EQ(dlg->VbrValueText(), "Lowest");
  EXPECT_TRUE(dlg->Changed());
  answer = false;
  dlg->cancel_buttonClick();
  EXPECT_FALSE(dlg->VbrChecked());
  EXPECT_EQ(dlg->VbrValueIndex(), 0);
}

// The quality entries come with the encoders that run at a constant
// quality (x264 here), with the VBR box off; an encoder without a quality
// takes them away and gives the box back.
TEST_F(SettingsFixture, QualityEntriesFollowTheVideoEncoder) {
  // The profile is altered after the dialog was filled, so the current item is loaded again to
  // rebuild the lists.
  catalogue.Profiles[0].VideoEnclist = "libx264,mpeg4";
  dlg->LoadCurrentItem();
  QStringList rates;
  for (int i = 0; i < dlg->video_quality1->count(); ++i) rates << dlg->video_quality1->itemText(i);
  EXPECT_EQ(rates, (QStringList{"Smart Fit", "800 kbps", "1500 kbps", "Quality: high", "Quality: standard",
                                "Quality: small"}));
  EXPECT_FALSE(dlg->VBR_CHECK->isEnabled());

  dlg->video_quality1->setCurrentText("Quality: small");
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(list[n].Quality, kQualitySmall);
    EXPECT_EQ(list[n].VideoBitrate, 800'000) << "the bit rate stays for when the quality goes";
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with "about ". At a constant quality the size is given as an estimate.
    EXPECT_EQ(list[n].OutputSizeText.rfind("about ", 0), 0u) << list[n].OutputSizeText;
  }

  // The mpeg4 encoder removes the three quality entries, leaving 3 of 6. The selected one is gone,
  // so the list falls back to the 800 kbps the items kept all along, and their quality is reset.
  dlg->Video_Encoder->setCurrentText("mpeg4");
  EXPECT_EQ(dlg->video_quality1->count(), 3);
  EXPECT_EQ(dlg->video_quality1->currentText(), "800 kbps");
  EXPECT_TRUE(dlg->VBR_CHECK->isEnabled());
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(list[n].Quality, kQualityNone);
    EXPECT_EQ(list[n].VideoEncoder, "mpeg4");
  }
}

// The first activation shows the notice and stores "1", which keeps the second one quiet. The flag
// signal does not depend on the notice: all three switches are reported, including the one that
// turns merging off.
TEST_F(SettingsFixture, TheMergeNoticeComesOnce) {
  QSignalSpy merge(dlg.get(), &TForm_Set::MergeFlagChanged);
  dlg->Join_check->setChecked(true);
  dlg->Join_check->setChecked(false);
  dlg->Join_check->setChecked(true);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith("1.After activate the \"Merge into one file\""));
  EXPECT_EQ(store.MergeTip(), "1");
  ASSERT_EQ(merge.count(), 3);
  EXPECT_TRUE(merge.at(2).at(0).toBool());
}

TEST_F(SettingsFixture, DefaultGivesEveryItemTheCurrentItemsProfile) {
  // The first item is put on another profile than the current item, so that ending with index 0
  // proves the current item's profile was given to both.
  list[0].ProfileIndex = 1;
  dlg->Video_size1->setCurrentText("320*240");
  dlg->Audio_Volume->setCurrentText("50");
  dlg->AspectRatio->setCurrentText("16:9");
  dlg->VBR_CHECK->setChecked(true);
  dlg->Subtitle_item->setCurrentText("Disable");
  dlg->DEFAULT_BUTTONClick();
  for (int n = 0; n < 2; ++n) {
    EXPECT_TRUE(list[n].KeepSubtitles);
    EXPECT_EQ(list[n].ProfileIndex, 0);
    EXPECT_EQ(list[n].OutWidth, 640);
    EXPECT_EQ(list[n].Volume, -1);
    EXPECT_EQ(list[n].AspectRatio, "Auto");
  }
  EXPECT_EQ(dlg->Video_size1->currentText(), "640*480");
  EXPECT_EQ(dlg->Audio_Volume->currentText(), "Keep original");
  EXPECT_EQ(dlg->AspectRatio->currentText(), "Auto");
  EXPECT_EQ(dlg->Norm->currentText(), "PAL");
  EXPECT_FALSE(dlg->VbrChecked());
  EXPECT_EQ(dlg->Subtitle_item->currentText(), "Keep original");
  // The subtitle choice stays on the dialog, with both of its entries.
  EXPECT_TRUE(dlg->Subtitle_item->isVisibleTo(dlg.get()));
  EXPECT_GE(dlg->Subtitle_item->findText("Disable"), 0);
}

// A saved profile goes in directly behind the two catalogue profiles, at index 2, and pushes
// earlier user profiles up by one. Items that refer to those profiles need their index moved with
// them.
TEST_F(SettingsFixture, SaveStoresTheCurrentItemAsTheNewestUserProfile) {
  QSignalSpy changed(dlg.get(), &TForm_Set::UserProfilesChanged);
  TForm_saveof saveof;
  dlg->SetSaveDialog(&saveof);
  QString offered;
  // The name field already holds the current profile's name when the dialog is answered. Returning
  // true stands for OK, false for Cancel.
  saveof.SetAnswerer([&](TForm_saveof& d) {
    offered = d.Edit1->text();
    d.Edit1->setText("Small MP4");
    return true;
  });
  dlg->Video_size1->setCurrentText("320*240");
  dlg->SAVE_BUTTONClick();
  EXPECT_EQ(offered, "MP4 Video");
  // Stops the test here if nothing was added, since the next lines read index 2.
  ASSERT_EQ(catalogue.Profiles.size(), 3u);
  EXPECT_EQ(catalogue.Profiles[2].Name, "Small MP4");
  EXPECT_EQ(catalogue.Profiles[2].Width, 320);
  EXPECT_EQ(catalogue.Profiles[2].categoryid, 0);
  EXPECT_EQ(changed.count(), 1);
  settings::IniFile user = UserIni(dir.path().string() + "/");
  EXPECT_EQ(user.ReadText("Save_1", "Name", ""), "Small MP4");
  EXPECT_EQ(user.ReadInteger("Save_1", "Index", -1), 0);

  // An item on that user profile keeps naming it after the next save.
  list[0].ProfileIndex = 2;
  // The second save lands at index 2 again, so the first "Small MP4" moves to 3, and the item on
  // it must follow from 2 to 3.
  saveof.SetAnswerer([](TForm_saveof&) { return true; });
  dlg->SAVE_BUTTONClick();
  EXPECT_EQ(list[0].ProfileIndex, 3);
  EXPECT_EQ(catalogue.Profiles[3].Name, "Small MP4");

  saveof.SetAnswerer([](TForm_saveof&) { return false; });
  // Cancelled, so the count stays at 4: two catalogue profiles and two saved ones.
  dlg->SAVE_BUTTONClick();
  EXPECT_EQ(catalogue.Profiles.size(), 4u);
}

TEST(SaveProfileDialog, LooksAndAnswers) {
  TForm_saveof d;
  EXPECT_EQ(d.size(), QSize(400, 180));
  EXPECT_EQ(d.Edit1->size(), QSize(353, 21));
  EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
  d.show();
  EXPECT_TRUE(d.findChild<ui::TVexButton*>("tips_close")->isHidden());  // left by OK or Cancel only
  d.cancel_button->click();
  EXPECT_FALSE(d.isVisible());
  if (!qEnvironmentVariableIsEmpty("QUINTARA_GRAB_DIR"))
    d.grab().save(qEnvironmentVariable("QUINTARA_GRAB_DIR") + "/saveof.png");
}

TEST_F(SettingsFixture, Renders) {
  // The style sheet applies to the whole application, so it is set only for the picture and
  // removed before the checks.
  qApp->setStyleSheet(ui::ApplicationStyleSheet());
  QPixmap shot = dlg->grab();
  qApp->setStyleSheet(QString());
  EXPECT_EQ(shot.size(), QSize(650, 460));
  if (!qEnvironmentVariableIsEmpty("QUINTARA_GRAB_DIR"))
    shot.save(qEnvironmentVariable("QUINTARA_GRAB_DIR") + "/settings.png");
}

}  // namespace

namespace {

// Where a list writes its chosen entry; wider text is elided.
QRect TextRect(QComboBox* c) {
  // The room for text is what the current style leaves beside the frame and the arrow, so it
  // differs between the style sheet and Qt's own look. It is asked of the style, not taken from
  // the widget's width.
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.rect = c->rect();
  return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
}

// Every text of the dialog, as the shipped profiles fill it, whole and clear
// of its neighbours: entries fit their lists, labels end a few pixels before
// their list, check boxes hold their text, nothing leaves the dialog.
void ExpectNothingCutOrTouching(TForm_Set& dlg, ProfileCatalogue& catalogue, tasks::TaskList& list) {
  // Leaves 10 pixels free at the left, right and bottom, and 30 at the top for the title band. In
  // a dialog of 650 by 460, controls may cover x from 10 to 639 and y from 30 to 449.
  const QRect inside = dlg.rect().adjusted(10, 30, -10, -10);
  for (QLabel* l : dlg.findChildren<QLabel*>()) {
    // The list a label names: the nearest one to its right on its row.
    QComboBox* list_of = nullptr;
    // A label and its list are matched by having exactly the same y, so moving one of them by a
    // pixel takes the label out of this check.
    for (QComboBox* c : dlg.findChildren<QComboBox*>())
      if (c->y() == l->y() && c->x() > l->x() && (!list_of || c->x() < list_of->x())) list_of = c;
    if (!list_of) continue;
    const int text_end = l->x() + l->fontMetrics().horizontalAdvance(l->text());
    // The gap is at least 6 pixels: text ending at 94 passes with a list starting at 100, text
    // ending at 95 does not. The second check compares the text with the label's own width, which
    // can cut it even when the gap is kept.
    EXPECT_LE(text_end + 6, list_of->x()) << l->text().toStdString() << " touches its list";
    EXPECT_LE(text_end, l->geometry().right()) << l->text().toStdString() << " is cut";
  }
  for (QCheckBox* b : dlg.findChildren<QCheckBox*>()) {
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    EXPECT_TRUE(inside.contains(b->geometry())) << b->text().toStdString();
  }
  for (size_t p = 0; p < catalogue.Profiles.size(); ++p) {
    // The profile goes into the item first and the dialog is filled from both, because the lists
    // come from the profile and the chosen values from the item.
    tasks::ApplyProfileToItem(list[0], catalogue.Profiles[p], int(p));
    dlg.LoadFromItem(catalogue.Profiles[p], list[0]);
    for (QComboBox* c : dlg.findChildren<QComboBox*>()) {
      if (c == dlg.audiochannels_item) continue;  // the source's track descriptions, elided when long
      EXPECT_TRUE(inside.contains(c->geometry())) << c->objectName().toStdString();
      // Measured once per list, then compared with every entry, not only the chosen one, since the
      // user can select any of them.
      const int room = TextRect(c).width();
      for (int i = 0; i < c->count(); ++i)
        EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), room)
            << catalogue.Profiles[p].Name << ": " << c->objectName().toStdString() << " cuts \""
            << c->itemText(i).toStdString() << "\"";
    }
    // This sees any failure of the running test so far, so a failed label check above also ends
    // the loop after the first profile.
    if (testing::Test::HasFailure()) break;  // one profile's report is enough
  }
  EXPECT_EQ(dlg.Vbr_value->geometry(), dlg.video_quality1->geometry());
}

}  // namespace

TEST(OutputSettingsLayout, NoTextIsCutOrTouchingAtTheDefaultFonts) {
  ProfileCatalogue catalogue;
  // Without the shipped profiles the loop over them would check nothing and pass, so a failed load
  // ends the test.
  ASSERT_TRUE(LoadCatalogue(testsupport::ProgramDir().string() + "/format.dat", catalogue));
  settings::SetProgramFolder(testsupport::ProgramDir().string() + "/");
  testsupport::TempDir dir;
  settings::SettingsStore store{dir.path().string() + "/"};
  tasks::TaskList list;
  auto item = std::make_unique<tasks::TDVDItem>();
  item->SourceWidth = 1280;
  item->SourceHeight = 720;
  item->Duration = item->TrimEnd = 10'000'000;
  list.Append(std::move(item));
  list.CurrentTask = 0;
  // The program's look, and Qt's own in case the style sheet is missing.
  for (bool styled : {true, false}) {
    SCOPED_TRACE(styled ? "application style sheet" : "no style sheet");
    qApp->setStyleSheet(styled ? ui::ApplicationStyleSheet() : QString());
    // Built anew in each pass, after the style is set, so that its layout is measured under the
    // fonts of that style.
    TForm_Set dlg(list, catalogue, store);
    dlg.show();
    ExpectNothingCutOrTouching(dlg, catalogue, list);
    if (!qEnvironmentVariableIsEmpty("QUINTARA_GRAB_DIR") && styled) {
      dlg.LoadCurrentItem();
      dlg.grab().save(qEnvironmentVariable("QUINTARA_GRAB_DIR") + "/settings_layout.png");
    }
  }
  qApp->setStyleSheet(QString());
}

// The caption "Setting" is drawn in the title band again after the save
// question, whichever way it was answered.
TEST_F(SettingsFixture, TheCaptionStaysAfterTheSaveQuestion) {
  // Counts the nearly white pixels, lightness above 230 of 255, in an 80 by 22 area of the title
  // band where the caption is drawn. Comparing counts needs no stored picture.
  auto caption_pixels = [&] {
    QImage band = dlg->grab(QRect(8, 4, 80, 22)).toImage();
    int white = 0;
    for (int y = 0; y < band.height(); ++y)
      for (int x = 0; x < band.width(); ++x) white += band.pixelColor(x, y).lightness() > 230;
    return white;
  };
  const int before = caption_pixels();
  // Makes sure the caption was there to begin with; otherwise two empty bands would compare as
  // equal.
  ASSERT_GT(before, 20);
  for (bool keep : {false, true}) {
    // Without a change the dialog would close unasked. The first pass declines, which restores
    // 640*480, so the same choice is a change again in the second pass.
    dlg->Video_size1->setCurrentText("320*240");
    answer = keep;
    dlg->cancel_buttonClick();
    ASSERT_FALSE(dlg->isVisible());
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), "Setting");
    EXPECT_EQ(caption_pixels(), before) << keep;
  }
  EXPECT_EQ(asked.size(), 2);
}
