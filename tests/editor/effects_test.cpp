/*
 * These tests check the main window's effect list and the upload of the carried algorithm image to
 * an emulated pedal. EffectsTest attaches one instantly answering pedal. startConnected connects,
 * then forgets the connect bytes and messages. checkClick clicks the first entry and checks the
 * chosen effect, the panel's place beside the main window, the input-level address read again from
 * the factory header, the dial's enabled state and the first two new log lines. The upload tests
 * compare the bytes the pedal receives with a 0x0D 0x00 preamble followed by the decoded resource,
 * and follow the status label and the upload check timer through delayed and missing answers.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/find_widget.h"
#include "core/hex_text.h"
#include "core/algorithm_image.h"
#include "resources/carried_resources.h"
#include "editor/dial_widget.h"
#include "editor/panel_window.h"
#include "editor_fixture.h"
#include "pedal/emulated_pedal.h"

namespace {

using marrowen::ParameterIndex;
using marrowen::pedal::EmulatedPedal;

class EffectsTest : public EditorFixture {
 protected:
  // An editor connected to an instantly answering pedal, with the connect bytes forgotten.
  void startConnected() {
    pedal = addPedal();
    startEditor();
    main->show();
    chooseMenuItem(main, "connectAction");
    ASSERT_TRUE((app->controller().state() != ConnectionState::Closed));
    pedal->clearReceived();
    // Messages from connecting are cleared so that expectNothingSent can demand an exact list.
    dialogs.messages.clear();
  }
  void clickEntry(int row) {
    QListWidget* list = findWidget<QListWidget>(main, "effectList");
    // Clicks the centre of the row's visual rectangle inside the viewport, as a mouse would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  int selectedRow() const {
    const auto items = findWidget<QListWidget>(main, "effectList")->selectedItems();
    // Returns -1 when nothing is selected.
    return items.isEmpty() ? -1 : findWidget<QListWidget>(main, "effectList")->row(items.first());
  }
  std::vector<std::uint8_t> carriedImage() const {
    const auto text = readCarriedResource(QStringLiteral("marrowen_mk3_0008"));
    // The resource text is trimmed and then decoded from hex into the bytes an upload should send.
    return marrowen::hexTextToBytes(text.value().trimmed().toStdString()).value();
  }

  // Nothing reached the pedal, the messages match exactly, the status label shows only its prefix,
  // the check timer is stopped and no write was logged.
  void expectNothingSent(const QStringList& messages) {
    EXPECT_TRUE(pedal->received().empty());
    EXPECT_EQ(dialogs.messages, messages);
    EXPECT_EQ(findWidget<QLabel>(main, "statusLabel")->text(), "Status: ");
    EXPECT_FALSE(findWidget<QTimer>(main, "uploadCheckTimer")->isActive());
    EXPECT_FALSE(logLines().contains("write to device"));
  }
  void checkClick(bool connected) {
    PanelWindow* panel = app->panelWindow();
    // The panel is moved away first, so the later position check proves that the click placed it.
    panel->move(5, 400);  // wherever it was before
    // The address is erased first, so matching kFactoryHeader[12] afterwards proves the click read
    // the addresses again.
    app->controller().settings().parameters.setAddress(ParameterIndex::InputLevel, marrowen::kNoParameterAddress);
    const auto before = logLines().size();
    clickEntry(0);
    EXPECT_EQ(app->controller().selectedEffect(), "Marrowen MK3 0008");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Marrowen MK3 0008");
    const QRect frame = main->frameGeometry();
    // The panel's top-left corner sits at the main frame's right edge (left + width) and at its
    // top.
    EXPECT_EQ(panel->frameGeometry().topLeft(), QPoint(frame.left() + frame.width(), frame.top()));
    EXPECT_EQ(app->controller().settings().parameters.address(ParameterIndex::InputLevel), EmulatedPedal::kFactoryHeader[12]);
    EXPECT_EQ(findWidget<DialWidget>(panel, "inputLevelDial")->isEnabled(), connected);
    // Only the lines logged since the click are checked: the effect index first, then the effect
    // name.
    const QStringList log = logLines().mid(before);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], "efx index :0");
    EXPECT_EQ(log[1], "selected effect name: Marrowen MK3 0008");
    EXPECT_TRUE(dialogs.messages.isEmpty());
  }

  std::shared_ptr<EmulatedPedal> pedal;
};

// With no pedal attached the list still holds the one carried effect, with no row selected and no
// effect chosen.
TEST_F(EffectsTest, TheListHoldsTheCarriedEffectWithNoneSelected) {
  startEditor();
  ASSERT_EQ(findWidget<QListWidget>(main, "effectList")->count(), 1);
  EXPECT_EQ(findWidget<QListWidget>(main, "effectList")->item(0)->text(), "Marrowen MK3 0008");
  EXPECT_EQ(selectedRow(), -1);
  EXPECT_TRUE(app->controller().selectedEffect().isEmpty());
}

// Clicks the entry and checks the choice, the log, the panel's place, addresses and state.

TEST_F(EffectsTest, ClickingWithoutAConnectionOpensADisabledPanelFlushRight) {
  startEditor();
  main->show();
  checkClick(false);
}

TEST_F(EffectsTest, ClickingAfterAConnectOpensAnEnabledPanelAndAgainReadsTheAddressesAnew) {
  startConnected();
  checkClick(true);
  checkClick(true);
}

TEST_F(EffectsTest, ArrowsMoveTheSelectionByOneWithoutChoosing) {
  startEditor();
  main->show();
  QListWidget* list = findWidget<QListWidget>(main, "effectList");
  list->addItem(QStringLiteral("Second"));
  list->addItem(QStringLiteral("Third"));
  list->setFocus();
  struct Step {
    Qt::Key key;
    int row;
  };
  // Up with nothing selected stays at -1. Up at row 0 and Down at the last row both stay put.
  // Every key press is still logged, even when the selection does not move.
  const Step steps[] = {{Qt::Key_Up, -1},  {Qt::Key_Down, 0}, {Qt::Key_Up, 0},   {Qt::Key_Down, 1},
                        {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
  QStringList expectedLog;
  for (const Step& step : steps) {
    QTest::keyClick(list, step.key);
    EXPECT_EQ(selectedRow(), step.row) << "after " << (step.key == Qt::Key_Up ? "up" : "down");
    expectedLog << (step.key == Qt::Key_Up ? "arrow up pressed" : "arrow down pressed");
  }
  EXPECT_EQ(logLines(), expectedLog);
  // Arrow keys only move the selection, so no effect is chosen and the panel stays hidden.
  EXPECT_TRUE(app->controller().selectedEffect().isEmpty());
  EXPECT_FALSE(app->panelWindow()->isVisible());
}

TEST_F(EffectsTest, UploadSendsThePreambleThenTheWholeImageAndShowsTheAnswer) {
  startConnected();
  clickEntry(0);
  clickButton(main, "uploadButton");
  EXPECT_EQ(dialogs.confirmations, QStringList{"Upload the selected algorithm?"});
  const std::vector<std::uint8_t> image = carriedImage();
  ASSERT_EQ(image.size(), 4640u);
  const std::vector<std::uint8_t> head{0x00, 0x12, 0x20, 0x00, 0x0B, 0x00, 0xE8};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), image.begin()));
  // The pedal must receive 0x0D 0x00 followed by all 4640 image bytes, 4642 bytes in total.
  std::vector<std::uint8_t> expected{0x0D, 0x00};
  expected.insert(expected.end(), image.begin(), image.end());
  EXPECT_EQ(pedal->received(), expected);
  EXPECT_EQ(pedal->state().uploadsCompleted, 1);
  EXPECT_EQ(pedal->state().lastImage, image);
  const QStringList log = logLines();
  for (const char* line : {"resource name: Marrowen_MK3_0008", "size: 4640", "num of bytes: 4640",
                           "write to device", "received: Upload complete\r\n"})
    EXPECT_TRUE(log.contains(line)) << line;
  // The size line must come before the byte-count line.
  EXPECT_LT(log.indexOf("size: 4640"), log.indexOf("num of bytes: 4640"));
  // The answer as the pedal sent it, without its line end.
  EXPECT_EQ(findWidget<QLabel>(main, "statusLabel")->text(), "Upload complete");
  EXPECT_FALSE(findWidget<QTimer>(main, "uploadCheckTimer")->isActive());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(EffectsTest, AnsweringNoSendsNothing) {
  startConnected();
  clickEntry(0);
  dialogs.answers.push_back(false);
  clickButton(main, "uploadButton");
  expectNothingSent({});
}

// With no effect chosen the question is still asked. The resource name is then empty, which leaves
// two spaces in the message.
TEST_F(EffectsTest, UploadBeforeAnyChoiceSendsNoPreambleAndSaysTheResourceIsMissing) {
  startConnected();
  clickButton(main, "uploadButton");
  EXPECT_EQ(dialogs.confirmations, QStringList{"Upload the selected algorithm?"});
  expectNothingSent({"Resource  not found"});
}

TEST_F(EffectsTest, UploadWhileAnotherExchangeRunsSendsNothing) {
  startConnected();
  clickEntry(0);
  // While this exchange object holds the link, the link counts as busy, so the upload is refused
  // with a log line.
  marrowen::PedalLink::Exchange other(app->controller().link());
  clickButton(main, "uploadButton");
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_TRUE(logLines().contains(
      "busy: the pedal is answering another command; the upload was not started"));
}

TEST_F(EffectsTest, AnAnswerAfterSixSecondsShowsUploadFailedInBetween) {
  startConnected();
  clickEntry(0);
  pedal->replyFaults().extraDelayMs = 6000;
  QStringList labels;
  // Each timeout of the check timer records the status label at that moment.
  QObject::connect(findWidget<QTimer>(main, "uploadCheckTimer"), &QTimer::timeout, main, [&] { labels << findWidget<QLabel>(main, "statusLabel")->text(); });
  // The first event the upload's wait handles comes right after the image was written.
  QTimer::singleShot(0, main, [&] { labels << findWidget<QLabel>(main, "statusLabel")->text(); });
  clickButton(main, "uploadButton");
  labels << findWidget<QLabel>(main, "statusLabel")->text();
  // The three labels come from the zero-delay timer during the wait ("Uploading..."), one
  // check-timer timeout before the delayed answer ("Upload Failed"), and the label after the click
  // returns.
  EXPECT_EQ(labels, (QStringList{"Uploading...", "Upload Failed", "Upload complete"}));
  EXPECT_TRUE(logLines().contains("received: Upload complete\r\n"));
  EXPECT_FALSE(findWidget<QTimer>(main, "uploadCheckTimer")->isActive());
}

TEST_F(EffectsTest, AnUnansweredUploadStopsWaitingAndTellsTheUser) {
  startConnected();
  clickEntry(0);
  pedal->replyFaults().extraDelayMs = 60000;
  // The wait limit is lowered to 300 ms so the test need not wait the 60 s delay. The whole image
  // is still sent before the wait gives up.
  main->uploadAnswerLimitMs = 300;
  clickButton(main, "uploadButton");
  EXPECT_EQ(pedal->received().size(), 2u + 4640u);
  EXPECT_EQ(findWidget<QLabel>(main, "statusLabel")->text(), "Upload Failed");
  EXPECT_FALSE(findWidget<QTimer>(main, "uploadCheckTimer")->isActive());
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("The pedal did not answer"));
}

// Hex digits may be either case, and an odd last digit is dropped. A text exactly at capacity is
// accepted. Spaces, non-hex digits and empty text give the not-hex message. Eight digits make 4
// bytes, which exceeds a capacity of 3.
TEST(AlgorithmImageTest, OnlyPureHexThatFitsIsAccepted) {
  const QString notHex = "The algorithm image of \"X_1\" is not hexadecimal text; nothing was sent.";
  struct Case {
    const char* text;
    std::size_t capacity;
    std::vector<std::uint8_t> bytes;
    QString problem;
  };
  const Case cases[] = {
      {"0012200A0b", 8, {0x00, 0x12, 0x20, 0x0A, 0x0B}, {}},
      {"0012200", 8, {0x00, 0x12, 0x20}, {}},  // the odd last digit is ignored
      {"001220", 3, {0x00, 0x12, 0x20}, {}},
      {"0012G0", 8, {}, notHex},
      {"00 122", 8, {}, notHex},
      {"", 8, {}, notHex},
      {"00122000", 3, {},
       "The algorithm image of \"X_1\" has 4 bytes, more than the 3 that can be sent at once; nothing was sent."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const marrowen::AlgorithmImage image = marrowen::parseAlgorithmImage("X_1", c.text, c.capacity);
    EXPECT_EQ(image.bytes, c.bytes);
    EXPECT_EQ(QString::fromStdString(image.problem), c.problem);
  }
}

}  // namespace
