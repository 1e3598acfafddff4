// The crop and effects dialogs opened from a row, their choices stored by OK
// and converted: the output shows what the dialog's right view showed.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "app/main_window.h"
#include "editing/windows/crop_dialog.h"
#include "editing/windows/edit_band.h"
#include "editing/windows/effects_dialog.h"
#include "support/fixtures.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/vex_button_trun.h"

namespace fs = std::filesystem;

namespace {

// Luma PSNR of a BGR picture against RGB bytes of the same size: the
// encoder's 4:2:0 chroma blurs the test pattern's colour edges, the
// brightness shows whether the pictures are the same.
double Psnr(const effects::TFastBMP& a, const std::string& rgb) {
  double sum = 0;
  size_t n = 0;
  // The weights add up to 1, so luma stays within 0 to 255, which is the peak used for the ratio
  // below.
  auto luma = [](double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; };
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x, ++n) {
      // Data that ends early scores 0, below any threshold used here, and nothing is read past its
      // end.
      if ((n + 1) * 3 > rgb.size()) return 0;
      const uint8_t* p = a.Row(y) + x * 3;
      const uint8_t* q = reinterpret_cast<const uint8_t*>(rgb.data()) + n * 3;
      // The picture stores blue first and the raw bytes red first, so the two index orders mirror
      // one another.
      double d = luma(p[2], p[1], p[0]) - luma(q[0], q[1], q[2]);
      sum += d * d;
    }
  // Left-over bytes mean the sizes differ, and an empty picture would divide by zero below.
  if (n == 0 || rgb.size() != n * 3) return 0;
  double mse = sum / double(n);
  // Equal pictures have no error to divide by, so they score a fixed 99.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The first frame of `file` as RGB at w x h.
std::string FirstFrame(const std::string& file, int w, int h) {
  // The scale filter forces the requested size, so the byte count is w * h * 3 on success. Error
  // text is discarded; a failed decode shows up as short data, which Psnr scores 0.
  return testsupport::RunCommand("ffmpeg -v error -i '" + file +
                                 "' -frames:v 1 -vf scale=" + std::to_string(w) + ":" + std::to_string(h) +
                                 ":flags=bicubic -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

// The window is built in SetUp and destroyed in TearDown, so the program folder and the message
// recorder, both members, exist before it and outlive it.
class EditDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = std::make_unique<app::TOrvane>();
    ASSERT_EQ(w_->Initialise(), "");
    w_->show();
  }
  void TearDown() override { w_.reset(); }
  // Runs `act` inside the dialog the row's request opens.
  void WithDialog(QDialog* d, std::function<void()> request, std::function<void()> act) {
    // Set before `act` runs: an action that spins the event loop lets the 5 ms timer fire again,
    // and the flag stops a second entry.
    bool acted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, d, [&] {
      if (acted || !d->isVisible()) return;
      acted = true;
      act();
    });
    poll.start();
    // The request has to return after the dialog has closed, with the timer firing from the
    // dialog's own event loop. If the dialog doesn't open, `acted` is still false here and the
    // test fails.
    request();
    EXPECT_TRUE(acted);
    EXPECT_FALSE(d->isVisible());
  }
  std::string Convert() {
    // Waits up to two minutes for both the end of the run and the return of the run button, then
    // builds the path of the first row's output from the name stored in the item.
    w_->run_button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w_->Run().Running() && w_->run_button->isVisible(); }, 120000));
    const tasks::TDVDItem& item = w_->TaskList()[0];
    EXPECT_TRUE(item.Done);
    return (dir_.path() / "OutputVideo" / (item.OutputName + item.OutputExt)).string();
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  testsupport::RecordedMessages recorded_;
  // Binds to a member of `recorded_`, so it must stay declared after it.
  std::vector<std::string>& messages_ = recorded_.texts;
  std::unique_ptr<app::TOrvane> w_;
};

TEST_F(EditDialogs, ACroppedFlippedTurnedPictureConvertsAsTheDialogShowsIt) {
  w_->AddFiles({testsupport::Fixture("av.mp4")});
  ASSERT_EQ(w_->TaskList().count(), 1);
  editing::TForm_crop* crop = w_->crop;
  effects::TFastBMP shown;
  WithDialog(
      crop, [&] { emit w_->PaintBox1->CropRequested(0); },
      [&] {
        // The top-left quarter of the drawn frame, flipped and turned right.
        editing::BandRect whole = crop->band->Band();
        // Halving both sides of a 320 x 240 frame gives the 160 x 120 crop box checked on the item
        // below.
        crop->band->SetBand(
            {whole.Left, whole.Top, (whole.Left + whole.Right) / 2, (whole.Top + whole.Bottom) / 2});
        // SetBand places the band from code; the signal is raised by hand in place of a user's
        // drag.
        emit crop->band->Resized();
        crop->FlipHorizontalClick();
        crop->Rotate(90);
        EXPECT_TRUE(crop->Changed());
        EXPECT_TRUE(crop->rest_button->isEnabled());
        // Kept outside the action, because the comparison with the converted file comes after OK
        // has closed the dialog.
        shown = crop->Result();
        crop->OK_button->click();
      });
  const tasks::TDVDItem& item = w_->TaskList()[0];
  EXPECT_TRUE(item.Cropped);
  EXPECT_EQ(item.CropBox.Right - item.CropBox.Left, 160);
  EXPECT_EQ(item.CropBox.Bottom - item.CropBox.Top, 120);
  EXPECT_TRUE(item.FlipHorizontal);
  EXPECT_EQ(item.Rotation, 90);
  // A bare quarter turn of 160 x 120 would be 120 wide. The result is still 160 wide, so the
  // turned picture is fitted back into the frame.
  ASSERT_EQ(shown.Width(), 160);
  std::string out = Convert();
  // 35 dB allows a mean squared luma error of about 20.6, since 255 * 255 / 20.6 is about 3160.
  EXPECT_GE(Psnr(shown, FirstFrame(out, shown.Width(), shown.Height())), 35.0);

  // Opened again it shows what was stored; Cancel after a change asks, and
  // "no" keeps the item as it was.
  WithDialog(
      crop, [&] { emit w_->PaintBox1->CropRequested(0); },
      [&] {
        EXPECT_TRUE(crop->FlipHorizontal());
        EXPECT_EQ(crop->Rotation(), 90);
        // Goes from the stored 90 to a further quarter turn, so that Cancel has a change to ask
        // about.
        crop->Rotate(90);
        // Drops messages recorded so far; the comparison below demands exactly one.
        messages_.clear();
        crop->cancel_button->click();
        EXPECT_EQ(messages_, std::vector<std::string>{"Do you want to save changes?"});
      });
  EXPECT_EQ(w_->TaskList()[0].Rotation, 90);
}

// Both previews play at the source's picture times (25 fps here), whatever
// their timer's tick; a preview that fell behind catches up two pictures a
// tick. The clock is the test's, so the machine's load does not count.
TEST_F(EditDialogs, PreviewsPlayAtTheSourcesPaceAndCatchUpWhenLate) {
  w_->AddFiles({testsupport::Fixture("seek.mp4")});
  editing::FrameEditDialog* dialogs[] = {w_->crop, w_->effects_dialog};
  auto request = [&](editing::FrameEditDialog* d) {
    if (d == w_->crop)
      emit w_->PaintBox1->CropRequested(0);
    else
      emit w_->PaintBox1->EffectRequested(0);
  };
  for (editing::FrameEditDialog* d : dialogs) {
    SCOPED_TRACE(d->objectName().toStdString());
    int64_t clock = 0;
    d->SetClock([&] { return clock; });
    WithDialog(
        d, [&] { request(d); },
        [&] {
          EXPECT_EQ(d->FrameTime(), 40000);
          d->Timer_edit->setInterval(1000000);  // the test ticks by hand
          d->Play();
          ASSERT_TRUE(d->Playing());
          const int64_t start = d->ShownPosition();
          for (int i = 0; i < 100; ++i) {  // one second in 10 ms ticks
            clock += 10000;
            d->Tick();
          }
          EXPECT_NEAR(double(d->ShownPosition() - start), 1000000.0, 40000.0);
          // Half a second late: each tick takes two pictures until it is
          // in time again.
          clock += 500000;
          const int64_t late = d->ShownPosition();
          d->Tick();
          EXPECT_EQ(d->ShownPosition() - late, 80000);
          for (int i = 0; i < 10; ++i) d->Tick();
          EXPECT_NEAR(double(d->ShownPosition() - start), 1500000.0, 40000.0);
          d->StopClick();
          d->reject();
        });
    d->SetClock(nullptr);
  }
}

// The effects dialog's Stop and Reset go back to 0.2 s, the crop dialog's
// Stop to the start and its Reset nowhere.
TEST_F(EditDialogs, StopAndResetGoWhereEachDialogSays) {
  w_->AddFiles({testsupport::Fixture("seek.mp4")});
  struct Case {
    editing::FrameEditDialog* dialog;
    int64_t after_stop, after_reset;  // -1: where the seek left it
  } cases[] = {{w_->crop, 0, -1}, {w_->effects_dialog, 200000, 200000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->objectName().toStdString());
    WithDialog(
        c.dialog,
        [&] {
          if (c.dialog == w_->crop)
            emit w_->PaintBox1->CropRequested(0);
          else
            emit w_->PaintBox1->EffectRequested(0);
        },
        [&] {
          c.dialog->SeekToKnob(440);
          const int64_t middle = c.dialog->ShownPosition();
          EXPECT_GT(middle, 2000000);
          c.dialog->StopClick();
          EXPECT_EQ(c.dialog->ShownPosition(), c.after_stop);
          c.dialog->SeekToKnob(440);
          c.dialog->Reset();
          EXPECT_EQ(c.dialog->ShownPosition(), c.after_reset < 0 ? middle : c.after_reset);
          c.dialog->reject();
        });
  }
}

TEST_F(EditDialogs, TheWholeFrameIsNotACropAndResetUndoesTheTurns) {
  w_->AddFiles({testsupport::Fixture("av.mp4")});
  editing::TForm_crop* crop = w_->crop;
  WithDialog(
      crop, [&] { emit w_->PaintBox1->CropRequested(0); },
      [&] {
        editing::BandRect whole = crop->band->Band();
        // The left edge moves in by 20 and then back, so a crop is judged by where the band ends
        // up and not by its having been moved.
        crop->band->SetBand({whole.Left + 20, whole.Top, whole.Right, whole.Bottom});
        emit crop->band->Resized();
        crop->band->SetBand(whole);
        emit crop->band->Resized();
        // Four quarter turns make 360 degrees, which must give the same picture width as no turn.
        for (int i = 0; i < 4; ++i) crop->Rotate(90);
        EXPECT_EQ(crop->Result().Width(), 320);  // a whole turn: no square fitting
        crop->rest_button->click();
        EXPECT_EQ(crop->Rotation(), 0);
        EXPECT_FALSE(crop->rest_button->isEnabled());
        crop->OK_button->click();
      });
  EXPECT_FALSE(w_->TaskList()[0].Cropped);
  EXPECT_EQ(w_->TaskList()[0].Rotation, 0);
}

TEST_F(EditDialogs, EveryEffectConvertsAndNoneLeavesThePictureAlone) {
  w_->AddFiles({testsupport::Fixture("av.mp4")});
  editing::TForm_edit* edit = w_->effects_dialog;
  std::string plain = Convert();
  std::string plain_copy = (dir_.path() / "plain.mp4").string();
  // Moved out of the output folder, so the conversions and removals in the loop leave the
  // reference alone.
  fs::rename(plain, plain_copy);
  for (int effect = 0; effect < 12; ++effect) {
    SCOPED_TRACE(effect);
    // The previous conversion left the row done; both flags are set again so that the next run
    // takes it.
    w_->TaskList()[0].Done = false;
    w_->TaskList()[0].Checked = true;
    WithDialog(
        edit, [&] { emit w_->PaintBox1->EffectRequested(0); },
        [&] {
          edit->Effects[effect]->click();
          // Entry 0 stands for no effect and isn't required to stay pressed. The loop below starts
          // at 1 for the same reason.
          if (effect != 0) {
            EXPECT_TRUE(edit->Effects[effect]->isChecked());
          }
          for (int k = 1; k < 12; ++k) {
            if (k != effect) {
              EXPECT_FALSE(edit->Effects[k]->isChecked()) << k;
            }
          }
          edit->OK_button->click();
        });
    std::string out = Convert();
    // ffprobe decodes the stream and counts its frames, so 50 shows that the effect neither
    // dropped nor added any.
    std::string probe = testsupport::RunCommand(
        "ffprobe -v error -count_frames -select_streams v -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        out + "'");
    EXPECT_EQ(std::atoi(probe.c_str()), 50);
    if (effect == 0) {
      // Psnr wants a BGR picture first, so the plain frame is copied with its channels reversed: c
      // = 0, red, lands at offset 2.
      effects::TFastBMP reference(320, 240);
      std::string a = FirstFrame(out, 320, 240), b = FirstFrame(plain_copy, 320, 240);
      ASSERT_EQ(a.size(), b.size());
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
          for (int c = 0; c < 3; ++c) reference.Row(y)[x * 3 + 2 - c] = uint8_t(b[(y * 320 + x) * 3 + c]);
      // 45 dB allows a mean squared error of about 2, far stricter than the 35 dB used for the
      // crop, as both files went through the same encoder.
      EXPECT_GE(Psnr(reference, a), 45.0);
    }
    fs::remove(out);
  }
  // Opening an item stored as Grayscale shows Grayscale pressed; a second
  // press leaves no effect at all.
  w_->TaskList()[0].OldFilmLevel = 0;
  // A saturation of -255 is what the dialog shows as entry 3; pressing that entry again takes the
  // level back to 0, and OK stores it.
  w_->TaskList()[0].SaturationLevel = -255;
  WithDialog(
      edit, [&] { emit w_->PaintBox1->EffectRequested(0); },
      [&] {
        EXPECT_TRUE(edit->Effects[3]->isChecked());
        EXPECT_FALSE(edit->Effects[0]->isChecked());
        edit->Effects[3]->click();
        EXPECT_EQ(edit->Levels().SaturationLevel, 0);
        for (int k = 0; k < 12; ++k) EXPECT_FALSE(edit->Effects[k]->isChecked()) << k;
        edit->OK_button->click();
      });
  EXPECT_EQ(w_->TaskList()[0].SaturationLevel, 0);
}

TEST_F(EditDialogs, ShortAndBrokenSourcesGetTheirMessages) {
  w_->AddFiles({testsupport::Fixture("av.mp4")});
  tasks::TDVDItem& item = w_->TaskList()[0];
  // The first source is readable but lasts 0.4 s, taking durations as microseconds. The second
  // claims 2 s, which passes the length check, so the failure to load a picture from an audio file
  // is reached.
  struct Case {
    int64_t duration;
    std::string path;
    std::string message;
  } cases[] = {
      {400000, item.SourcePath, "The video less than 1 second, can not be edit and play."},
      {2000000, testsupport::Fixture("audio.mp3"), "Video loading failed."},
  };
  for (const Case& c : cases) {
    item.Duration = c.duration;
    item.SourcePath = c.path;
    for (QDialog* d : {static_cast<QDialog*>(w_->crop), static_cast<QDialog*>(w_->effects_dialog)}) {
      messages_.clear();
      QTimer poll;
      poll.setInterval(5);
      QObject::connect(&poll, &QTimer::timeout, d, [d] {
        // Closes a dialog that does open, which would otherwise hold the emit below in its event
        // loop.
        if (d->isVisible()) d->reject();
      });
      poll.start();
      if (d == w_->crop)
        emit w_->PaintBox1->CropRequested(0);
      else
        emit w_->PaintBox1->EffectRequested(0);
      // Comparing whole vectors also catches a second message for the same request.
      EXPECT_EQ(messages_, std::vector<std::string>{c.message}) << d->objectName().toStdString();
    }
  }
}

}  // namespace
