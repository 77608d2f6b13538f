// The player's files through the real editor: a save that fails says so and keeps the
// earlier file, a load of what is no preset changes nothing and sends nothing, and a
// windows.ini that is a FIFO or huge neither blocks nor slows the start.
#include <sys/stat.h>

#include <QPushButton>
#include <QTest>
#include <cerrno>

#include "editor/find_widget.h"
#include "editor/window_places.h"
#include "editor_fixture.h"
#include "file_bytes.h"
#include "files/io_seam.h"
#include "tests/files/small_disk.h"

namespace {

using marrowen::pedal::EmulatedPedal;

const QByteArray kEarlier = "\xEF\xBB\xBF" "00000001\r00000002\r00000003";

QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isFifo(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class PlayerFilesTest : public EditorFixture {
 protected:
  // A pedal connected and read, so the panel is live: any changed value would be sent.
  void connectAndRead() {
    pedal = addPedal();
    startEditor();
    knowFactoryAddresses();
    action("connectAction")->trigger();
    ASSERT_TRUE((app->controller().state() != ConnectionState::Closed));
    findWidget<QPushButton>(main, "requestButton")->click();
    ASSERT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
    pedal->clearReceived();
    dialogs.messages.clear();
  }
  void TearDown() override {
    marrowen::files::resetIoSeam();
    EditorFixture::TearDown();
  }

  std::shared_ptr<EmulatedPedal> pedal;
};

TEST_F(PlayerFilesTest, SavePresetOnAFullDiskSaysSoAndKeepsTheEarlierFile) {
  connectAndRead();
  struct Case {
    const char* name;
    bool realDisk;
  } cases[] = {{"full tmpfs", true}, {"injected: no room after a short write", false}};
  for (const Case& c : cases) {
    SmallDisk disk;
    QTemporaryDir plain;
    QString folder = plain.path();
    if (c.realDisk) {
      if (!disk.mounted()) {
        std::fprintf(stderr, "note: %s; the full-disk case is skipped\n", disk.whyNot().c_str());
        continue;
      }
      folder = disk.path();
    }
    const QString file = folder + "/my sound.txt";
    writeBytes(file, kEarlier);
    if (c.realDisk) {
      ASSERT_TRUE(disk.fill());
    } else {
      marrowen::files::ioSeam().write = [](int fd, const void* data, size_t size) -> ssize_t {
        static int calls = 0;
        if (calls++ % 2 == 0) return ::write(fd, data, size / 3);
        errno = ENOSPC;
        return -1;
      };
    }
    const QStringList before = namesIn(folder);
    dialogs.messages.clear();
    dialogs.files.push_back(folder + "/my sound");
    action("savePresetAction")->trigger();
    marrowen::files::resetIoSeam();

    EXPECT_EQ(dialogs.messages,
              QStringList{"Could not save the preset: the disk is full. Your earlier file is unchanged."})
        << c.name;
    EXPECT_EQ(readBytes(file), kEarlier) << c.name;
    EXPECT_EQ(namesIn(folder), before) << c.name;
    EXPECT_TRUE(pedal->received().empty()) << c.name;
  }
}

TEST_F(PlayerFilesTest, LoadPresetOfWhatIsNoPresetChangesNothingAndSendsNothing) {
  connectAndRead();
  const QString d = home.path();
  writeBytes(d + "/empty.txt", "");
  writeBytes(d + "/prose.txt", "Dear player,\nthis is a letter.\n");
  writeBytes(d + "/only_line_ends.txt", "\xEF\xBB\xBF\r\n\r\n");
  writeBytes(d + "/sixteen_lines.txt", QByteArray("00000001\n").repeated(16));
  const QStringList files{d + "/empty.txt", d + "/prose.txt", d + "/only_line_ends.txt", d + "/sixteen_lines.txt",
                          "/proc/self/status"};
  const std::array<std::uint32_t, marrowen::kParameterCount> values = app->controller().settings().parameters.values();
  const int logged = logLines().size();
  for (const QString& f : files) {
    dialogs.messages.clear();
    dialogs.files.push_back(f);
    action("loadPresetAction")->trigger();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Error loading file: \"" + f + "\" is not a preset file. Nothing was changed."})
        << f.toStdString();
    EXPECT_EQ(app->controller().settings().parameters.values(), values) << f.toStdString();
    EXPECT_TRUE(pedal->received().empty()) << f.toStdString();
  }
  // The log shows no loaded text, only the empty entries of loads that read nothing.
  for (const QString& line : logLines().mid(logged)) EXPECT_TRUE(line.isEmpty()) << line.toStdString();

  // A real preset of three lines still loads, and its values reach the pedal.
  writeBytes(d + "/three.txt", "0000000a\n00000b00\n000C0000\n");
  dialogs.messages.clear();
  dialogs.files.push_back(d + "/three.txt");
  action("loadPresetAction")->trigger();
  EXPECT_EQ(dialogs.messages, QStringList{"File loaded successfully: " + d + "/three.txt"});
  EXPECT_EQ(app->controller().settings().parameters.values()[0], 0x0Au);
}

// The place the windows are kept in may be anything: the editor starts, shows its main
// window and leaves a FIFO as it was; a huge file is not read.
TEST_F(PlayerFilesTest, AWindowsIniThatIsAFifoOrHugeDoesNotHoldUpTheStart) {
  const QString ini = WindowPlaces::defaultFile();
  ASSERT_TRUE(ini.startsWith(home.path())) << ini.toStdString();
  for (const bool fifo : {true, false}) {
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    if (fifo) {
      ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    } else {
      QFile huge(ini);  // sparse: a gigabyte that costs no disk
      ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
      ASSERT_TRUE(huge.resize(qint64(1) << 30));
    }
    startEditor();
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main)) << fifo;
    main->move(40, 30);
    main->hide();  // keeps its place
    app.reset();
    if (fifo) {
      EXPECT_TRUE(isFifo(ini));
    } else {
      // The huge file was no window place file; it is replaced by one that is.
      EXPECT_LT(QFileInfo(ini).size(), 1024);
      EXPECT_TRUE(readBytes(ini).contains("position=@Point("));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
  }
}

// Window places written by earlier versions (through QSettings) come back, and a new
// place is kept beside them without losing them.
TEST_F(PlayerFilesTest, WindowPlacesOfEarlierVersionsAreKept) {
  const QString ini = WindowPlaces::defaultFile();
  writeBytes(ini, "[General]\nother=1\n\n[consoleWindow]\nposition=@Point(300 200)\n");
  startEditor();
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  main->hide();
  app.reset();
  const QByteArray text = readBytes(ini);
  EXPECT_TRUE(text.contains("[consoleWindow]\nposition=@Point(300 200)\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("[" + main->objectName().toLatin1() + "]")) << text.toStdString();
}

}  // namespace
