#include "webupdate/program_starter.h"

#include <gtest/gtest.h>

TEST(ProgramStarter, AdministratorRightsAreAskedForOnlyWhenTheFolderIsNotWritable) {
  QProcessEnvironment env;
  env.insert("DISPLAY", ":1");
  env.insert("XAUTHORITY", "/home/u/.Xauthority");
  env.insert("MARROWEN_SERVER_URL", "https://mirror.example.org");
  env.insert("HOME", "/home/u");
  env.insert("LD_PRELOAD", "evil.so");
  const QStringList args{"/t/Marrowen_Editor_Update", "/opt/m/Marrowen_Editor"};
  struct Case {
    bool writable;
    Command command;
  };
  const Case cases[] = {
      {true, {"/opt/m/Marrowen_Win_Updater", args}},
      {false,
       {"pkexec",
        QStringList{"env", "DISPLAY=:1", "XAUTHORITY=/home/u/.Xauthority",
                    "MARROWEN_SERVER_URL=https://mirror.example.org", "/opt/m/Marrowen_Win_Updater"} +
            args}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ElevatedCommand("/opt/m/Marrowen_Win_Updater", args, c.writable, env), c.command)
        << c.writable;
}
