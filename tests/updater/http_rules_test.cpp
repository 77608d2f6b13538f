/*
 * Table-driven checks of three pure HTTP rules: reading a reply's announced length against a cap,
 * deciding whether a redirect may be followed, and telling whether a body matches the length it
 * announced. Each case pairs an input with the expected verdict and the exact refusal text, which
 * is empty when the reply is accepted.
 */
#include "webupdate/http_rules.h"

#include <gtest/gtest.h>

TEST(HttpRules, AnnouncedLengthIsDigitsWithinTheCapOrTheReplyIsRefused) {
  struct Case {
    QByteArray value;
    bool present;
    AnnouncedLength::Kind kind;
    qint64 bytes;
    QString refusal;
  };
  const QString invalid = "the server's answer has no valid length";
  const QString tooLarge = "the server's answer is larger than 64 bytes";
  // A missing header gives None and refuses nothing, but a present empty one is Invalid. Only
  // decimal digits, with surrounding spaces, are read: signs, lists, hex and exponents are
  // Invalid, a number past 64 bits is Invalid, and the largest qint64 parses but is TooLarge
  // against the cap of 64.
  const Case cases[] = {
      {"", false, AnnouncedLength::None, -1, ""},
      {"64", true, AnnouncedLength::Valid, 64, ""},
      {" 0 ", true, AnnouncedLength::Valid, 0, ""},
      {"65", true, AnnouncedLength::TooLarge, 65, tooLarge},
      {"99999999999999999999", true, AnnouncedLength::Invalid, -1, invalid},  // past 64 bits
      {"9223372036854775807", true, AnnouncedLength::TooLarge, 9223372036854775807LL, tooLarge},
      {"", true, AnnouncedLength::Invalid, -1, invalid},
      {"-1", true, AnnouncedLength::Invalid, -1, invalid},
      {"+5", true, AnnouncedLength::Invalid, -1, invalid},
      {"12, 12", true, AnnouncedLength::Invalid, -1, invalid},
      {"0x10", true, AnnouncedLength::Invalid, -1, invalid},
      {"1e3", true, AnnouncedLength::Invalid, -1, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    // The cap of 64 is passed to both calls; for example "65" parses to 65 and is TooLarge, while
    // None and Invalid carry -1.
    const AnnouncedLength l = announcedLength(c.value, c.present, 64);
    EXPECT_EQ(l.kind, c.kind);
    // bytes is compared only where a number was actually parsed.
    if (l.kind == AnnouncedLength::Valid || l.kind == AnnouncedLength::TooLarge) EXPECT_EQ(l.bytes, c.bytes);
    EXPECT_EQ(announcedLengthRefusal(l, 64), c.refusal);
  }
}

TEST(HttpRules, RedirectsAreFollowedOnlyWithinTheServerAndOnlyAFewTimes) {
  const QUrl origin("https://updates.example.org/download/x");
  struct Case {
    const char* target;
    int hop;
    QString refusal;
  };
  const QString elsewhere = "the server redirected to another address (%1), which is not followed";
  // Only the origin's scheme, host and port count as within the server: host case and an explicit
  // default port 443 do not matter. http, another port, another or longer host name, user info, a
  // file URL and an empty target are refused, and the message names only scheme, host and port.
  const Case cases[] = {
      {"https://updates.example.org/download/y", 1, ""},
      {"https://UPDATES.example.org:443/y", 3, ""},
      {"https://updates.example.org/y", 4, "the server redirected more than 3 times"},
      {"http://updates.example.org/y", 1, elsewhere.arg("http://updates.example.org")},
      {"https://updates.example.org:8443/y", 1, elsewhere.arg("https://updates.example.org:8443")},
      {"https://mirror.example.org/y", 1, elsewhere.arg("https://mirror.example.org")},
      {"https://updates.example.org.evil.test/y", 1, elsewhere.arg("https://updates.example.org.evil.test")},
      {"https://user:pw@updates.example.org/y", 1, elsewhere.arg("https://updates.example.org")},
      {"file:///etc/passwd", 1, elsewhere.arg("file://")},
      {"", 1, elsewhere.arg("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The hop number is weighed against a limit of 3, so hop 3 passes and hop 4 is refused.
    EXPECT_EQ(redirectRefusal(origin, QUrl(c.target), c.hop, 3), c.refusal);
  }
}

TEST(HttpRules, BodyShorterOrLongerThanAnnouncedIsNotWhole) {
  EXPECT_EQ(incompleteBodyRefusal({AnnouncedLength::Valid, 100}, 100), "");
  EXPECT_EQ(incompleteBodyRefusal({AnnouncedLength::Valid, 100}, 40), "only 40 of 100 bytes received");
  // A body longer than announced is also reported with the "only n of m" wording, here 3 of 0.
  EXPECT_EQ(incompleteBodyRefusal({AnnouncedLength::Valid, 0}, 3), "only 3 of 0 bytes received");
  // Without an announced length, any received size counts as whole.
  EXPECT_EQ(incompleteBodyRefusal({AnnouncedLength::None, -1}, 40), "");
}
