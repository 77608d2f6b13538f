/*
 * Runs HttpsClient against a local TlsTestServer to check certificate verification, where the
 * server address comes from, redirects, the body cap and the messages for having no server or no
 * listener. The test server records each request path, so a test can show that a refused request
 * never reached it. ServerSettings carry the base URL, the extra CA certificates and the public
 * key the client works with.
 */
#include "webupdate/https_client.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "fakes.h"
#include "tls_test_server.h"

TEST(HttpsClient, RefusesAServerWhoseCertificateItCannotVerify) {
  TlsTestServer server;
  server.setBody("/v", "1.6");
  ServerSettings untrusting = server.settings();
  // Without the test CA the client cannot verify the server's certificate; requestedPaths staying
  // empty shows the refusal came before any request was sent.
  untrusting.extraCaCertificates.clear();
  HttpsClient client(untrusting);
  const HttpReply reply = client.get("/v");
  EXPECT_FALSE(reply.replied);
  EXPECT_FALSE(reply.error.isEmpty());
  EXPECT_TRUE(server.requestedPaths.isEmpty());

  // The same server with its CA trusted answers normally, so the refusal above came from trust
  // alone.
  HttpsClient trusting(server.settings());
  const HttpReply ok = trusting.get("/v");
  EXPECT_TRUE(ok.replied);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "1.6");
}

TEST(HttpsClient, ServerAddressComesFromTheEnvironmentOnlyWhenItIsHttpsAndRightsAreNotRaised) {
  const QByteArray saved = qgetenv("MARROWEN_SERVER_URL");
  // The built-in URL is read while the variable is still as the caller left it, and it is the
  // fallback for every refused case.
  const QUrl builtIn = defaultServerUrl();
  struct Case {
    const char* env;  // nullptr: not set
    bool raisedRights;
    QUrl base;
  };
  // Only a valid https address is taken from the variable, with its path kept as part of the base;
  // http, an unparseable value or raised rights fall back to the built-in URL.
  const Case cases[] = {
      {nullptr, false, builtIn},
      {"https://127.0.0.1:8443", false, QUrl("https://127.0.0.1:8443")},
      {"https://mirror.example.org/marrowen/", false, QUrl("https://mirror.example.org/marrowen/")},
      {"http://plain.example.org", false, builtIn},
      {"not an address", false, builtIn},
      // As root, set-id or under pkexec the environment names no server.
      {"https://mirror.example.org/marrowen/", true, builtIn},
  };
  for (const Case& c : cases) {
    if (c.env)
      qputenv("MARROWEN_SERVER_URL", c.env);
    else
      qunsetenv("MARROWEN_SERVER_URL");
    const ServerSettings s = ServerSettings::forThisBuild("ua", c.raisedRights);
    EXPECT_EQ(s.baseUrl, c.base) << (c.env ? c.env : "unset") << " " << c.raisedRights;
    // The public key never comes from the environment; every case keeps the built-in key.
    EXPECT_EQ(s.publicKey, builtInPublicKey());
  }
  // The variable is restored to exactly its earlier state, unset included.
  if (saved.isNull())
    qunsetenv("MARROWEN_SERVER_URL");
  else
    qputenv("MARROWEN_SERVER_URL", saved);

  ServerSettings mirrorSettings;
  mirrorSettings.baseUrl = QUrl("https://mirror.example.org/marrowen/");
  HttpsClient mirror(mirrorSettings);
  // urlOf appends the request path to the base URL's path, so a base under /marrowen/ keeps that
  // prefix.
  EXPECT_EQ(mirror.urlOf("/download/x").toString(), "https://mirror.example.org/marrowen/download/x");
}

TEST(HttpsClient, RedirectsAreFollowedOnlyWithinTheServer) {
  TlsTestServer server, otherHost;
  otherHost.setBody("/v", "9.9");
  server.setBody("/v", "1.6");
  // /moved redirects to a relative location on the same server, and /away to the second server
  // under the name localhost.
  Route within{302, "Found", ""};
  within.location = "/v";
  server.setRoute("/moved", within);
  Route away{302, "Found", ""};
  away.location = (otherHost.baseUrl("localhost") + "/v").toUtf8();
  server.setRoute("/away", away);
  HttpsClient client(server.settings());

  const HttpReply moved = client.get("/moved");
  EXPECT_TRUE(moved.replied);
  EXPECT_EQ(moved.body, "1.6");

  const HttpReply refused = client.get("/away");
  EXPECT_FALSE(refused.replied);
  EXPECT_FALSE(refused.error.isEmpty());
  // The other server's empty request list shows the redirect was refused before anything was sent
  // to it.
  EXPECT_TRUE(otherHost.requestedPaths.isEmpty());

  // The other server itself is reachable under that name.
  EXPECT_EQ(HttpsClient(otherHost.settings("localhost")).get("/v").body, "9.9");
}

TEST(HttpsClient, BodyLongerThanItsCapEndsTheRequest) {
  TlsTestServer server;
  // The same 65-byte body is served once without a length header and once with one; under the cap
  // of 64 both are refused, the first only as its bytes arrive, while 64 bytes pass.
  Route unannounced{200, "OK", QByteArray(65, '1')};
  unannounced.sendLength = false;
  server.setRoute("/unannounced", unannounced);
  server.setBody("/announced", QByteArray(65, '1'));
  server.setBody("/fits", QByteArray(64, '1'));
  HttpsClient client(server.settings());
  for (const char* path : {"/unannounced", "/announced"}) {
    const HttpReply r = client.get(path);
    EXPECT_FALSE(r.replied) << path;
    EXPECT_EQ(r.error, "the server's answer is larger than 64 bytes") << path;
  }
  EXPECT_EQ(client.get("/fits").body, QByteArray(64, '1'));
}

TEST(HttpsClient, BuildWithoutAServerAsksNoOne) {
  // Default settings have no base URL, so the client refuses with its own message instead of
  // connecting.
  HttpsClient client{ServerSettings{}};
  const HttpReply r = client.get("/v");
  EXPECT_FALSE(r.replied);
  EXPECT_EQ(r.error, "no update server is set up for this build");
}

TEST(HttpsClient, NoReplyGivesTheClientsMessage) {
  // These settings name a port with no listener; the reply's error carries the network layer's
  // wording, which contains "refused".
  HttpsClient client(TlsTestServer::closedPortSettings());
  const HttpReply reply = client.get("/v");
  EXPECT_FALSE(reply.replied);
  EXPECT_TRUE(reply.error.contains("refused", Qt::CaseInsensitive)) << reply.error.toStdString();
}
