#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The serial back end uses Qt SerialPort, which wants an application object.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
