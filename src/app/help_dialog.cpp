/*
 * Builds the help card around a single text browser whose HTML is part of the program, so showing
 * it needs no help file and no network.
 */
#include "app/help_dialog.h"

#include <QTextBrowser>

namespace app {

TForm_help::TForm_help(QWidget* parent) : ui::CardDialog("Help Center", QSize(560, 420), parent) {
  setObjectName("TForm_help");
  auto* text = new QTextBrowser(this);
  // Leaves a 16-pixel margin in the 560 x 420 card: 16 + 528 = 544 across and 40 + 364 = 404 down.
  text->setGeometry(16, 40, 528, 364);
  text->setFrameShape(QFrame::NoFrame);
  text->setOpenExternalLinks(false);
  // The literals join into one string with nothing between them, so a piece that ends in
  // mid-sentence must keep its trailing space. The bold control names are plain text here and do
  // not follow a changed caption.
  text->setHtml(
      "<h3>Converting files</h3>"
      "<ol>"
      "<li><b>Add Files</b> adds video and audio files to the task list; the arrow beside it "
      "adds only videos or only audio. <b>Download Video</b> fetches a video from a web page.</li>"
      "<li>Click the format field on the right and pick an output profile: a generic format "
      "(MP4, MKV, MP3, ...) or a device (phone, tablet, player, console).</li>"
      "<li><b>Settings</b> changes frame size, bit rates, frame rate, sample rate, channels and "
      "encoders of every task, and saves them as your own profile.</li>"
      "<li>Each row has buttons to trim (<b>Clip</b>), <b>Crop</b> and add picture "
      "<b>Effect</b>s, and boxes to choose the audio track and a subtitle to burn in.</li>"
      "<li><b>Merge</b> joins the checked tasks into one output file.</li>"
      "<li>Choose the output folder at the bottom, then <b>Start conversion</b>. Each row shows "
      "its progress; the remaining time is estimated as the batch runs.</li>"
      "</ol>"
      "<h3>When the batch ends</h3>"
      "<p>The options dialog sets what happens: open the output folder, play a sound, exit, "
      "restart or shut down the computer, and how many tasks run at once.</p>");
}

}  // namespace app
