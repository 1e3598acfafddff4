#include "ui/message_dialog.h"

#include <QCheckBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/vex_button.h"

namespace {

using ui::TForm_Tips;

TEST(MessageDialog, ModesPlaceTheButtons) {
  struct Case {
    int mode;
    int okX;
    bool cancel;
    bool check;
  } cases[] = {{0, 270, false, false}, {1, 206, true, false}, {2, 206, true, true}};
  TForm_Tips tips;
  for (const Case& c : cases) {
    tips.SetMode(c.mode);
    EXPECT_EQ(tips.OK_button->x(), c.okX) << c.mode;
    EXPECT_EQ(tips.Cancel_button->isVisibleTo(&tips), c.cancel) << c.mode;
    EXPECT_EQ(tips.CheckBox1->isVisibleTo(&tips), c.check) << c.mode;
    if (c.cancel) {
      EXPECT_EQ(tips.Cancel_button->x(), 306);
    }
  }
  tips.SetMode(1);
  tips.SetMode(7);  // unknown: buttons stay as they were
  EXPECT_EQ(tips.OK_button->x(), 206);
  EXPECT_TRUE(tips.Cancel_button->isVisibleTo(&tips));
  EXPECT_EQ(tips.CheckBox1->text(), "I would like to delete source video file.");
}

// Answers the next modal show by clicking one of its buttons.
void ClickSoon(TForm_Tips& tips, QAbstractButton* button) {
  QTimer::singleShot(0, &tips, [button] { button->click(); });
}

TEST(MessageDialog, AnswersConfirmedOnlyForOk) {
  TForm_Tips tips;
  tips.SetMode(1);
  tips.SetText("First line\rSecond line");
  ClickSoon(tips, tips.OK_button);
  EXPECT_TRUE(tips.Run());
  EXPECT_EQ(tips.MemoLines(), (QStringList{"First line", "Second line"}));
  ClickSoon(tips, tips.Cancel_button);
  EXPECT_FALSE(tips.Run());
  ClickSoon(tips, tips.yyysys_max);
  EXPECT_FALSE(tips.Run());
  tips.SetText("Other");
  ClickSoon(tips, tips.OK_button);
  tips.Run();
  EXPECT_EQ(tips.MemoLines(), QStringList{"Other"});  // each show clears the memo
}

TEST(MessageDialog, CheckBoxIsCheckedAtFirstAndKeepsItsState) {
  TForm_Tips tips;
  ui::SetMessageDialog(&tips);
  EXPECT_TRUE(tips.DeleteSourceChecked());
  tips.CheckBox1->setChecked(false);
  tips.SetAnswerer([](TForm_Tips& t) { return t.Mode() == 2; });
  EXPECT_TRUE(ui::ShowMessage(2, "Delete?"));
  EXPECT_FALSE(tips.DeleteSourceChecked());
  EXPECT_FALSE(ui::ShowMessage(1, "Question"));
  ui::SetMessageDialog(nullptr);
  EXPECT_FALSE(ui::ShowMessage(0, "nobody to show it"));
}

}  // namespace
