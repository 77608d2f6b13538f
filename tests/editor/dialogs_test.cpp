// The real message boxes: a question answered with Enter or Esc is a No.
#include "editor/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

TEST(QtDialogs, AQuestionDefaultsToNo) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown = box->text();
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      QTest::keyClick(box, key);
    });
    QtDialogs dialogs;
    EXPECT_FALSE(dialogs.confirm("Erase EEPROM?")) << key;
    EXPECT_EQ(shown, "Erase EEPROM?");
  }
}

}  // namespace
