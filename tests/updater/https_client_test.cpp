#include "webupdate/https_client.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fakes.h"
#include "tls_test_server.h"

TEST(HttpsClient, RefusesAServerWhoseCertificateItCannotVerify) {
  TlsTestServer server;
  server.setBody("/v", "1.6");
  ServerSettings untrusting = server.settings();
  untrusting.extraCaCertificates.clear();
  HttpsClient client(untrusting);
  const HttpReply reply = client.get("/v");
  EXPECT_FALSE(reply.replied);
  EXPECT_FALSE(reply.error.isEmpty());
  EXPECT_TRUE(server.requestedPaths.isEmpty());

  HttpsClient trusting(server.settings());
  const HttpReply ok = trusting.get("/v");
  EXPECT_TRUE(ok.replied);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "1.6");
}

TEST(HttpsClient, ServerAddressComesFromTheEnvironmentOnlyWhenItIsHttps) {
  const QByteArray saved = qgetenv("MARROWEN_SERVER_URL");
  struct Case {
    const char* env;  // nullptr: not set
    const char* url;
  };
  const Case cases[] = {
      {nullptr, "https://updates.example.com/download/x"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443/download/x"},
      {"https://mirror.example.org/marrowen/", "https://mirror.example.org/marrowen/download/x"},
      {"http://plain.example.org", "https://updates.example.com/download/x"},
      {"not an address", "https://updates.example.com/download/x"},
  };
  for (const Case& c : cases) {
    if (c.env)
      qputenv("MARROWEN_SERVER_URL", c.env);
    else
      qunsetenv("MARROWEN_SERVER_URL");
    HttpsClient client(ServerSettings::fromEnvironment("ua"));
    EXPECT_EQ(client.urlOf("/download/x").toString().toStdString(), c.url) << (c.env ? c.env : "unset");
  }
  if (saved.isNull())
    qunsetenv("MARROWEN_SERVER_URL");
  else
    qputenv("MARROWEN_SERVER_URL", saved);
}

TEST(HttpsClient, NoReplyGivesTheClientsMessage) {
  HttpsClient client(TlsTestServer::closedPortSettings());
  const HttpReply reply = client.get("/v");
  EXPECT_FALSE(reply.replied);
  EXPECT_TRUE(reply.error.contains("refused", Qt::CaseInsensitive)) << reply.error.toStdString();
}
