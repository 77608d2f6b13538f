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
    EXPECT_EQ(elevatedCommand("/opt/m/Marrowen_Win_Updater", args, c.writable, env), c.command)
        << c.writable;
}

TEST(ProgramStarter, AProgramStartedUnderPkexecRunsAsTheUserWhoAskedForRights) {
  const QStringList args{"--demo"};
  EXPECT_EQ(userCommand("/opt/m/Marrowen_Editor", args, std::nullopt), (Command{"/opt/m/Marrowen_Editor", args}));
  EXPECT_EQ(userCommand("/opt/m/Marrowen_Editor", args, Invoker{1000, 1001, "ana", "/home/ana"}),
            (Command{"setpriv", {"--reuid=1000", "--regid=1001", "--init-groups", "env", "HOME=/home/ana", "USER=ana",
                                 "LOGNAME=ana", "/opt/m/Marrowen_Editor", "--demo"}}));
}
