// The progress window's two buttons: OK and close both close it and mark
// the preparation cancelled.
#include "app/progress_window.h"

#include <gtest/gtest.h>

#include <QTest>

#include "ui/vex_button.h"

TEST(ProgressWindow, OkAndCloseBothCancel) {
  app::TProgressWindow w;
  for (ui::TVexButton* b : {w.Ok_button, w.yyysys_max}) {
    w.Open("Preparing", nullptr);
    ASSERT_TRUE(b->isVisible()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.Cancelled());
  }
}
