/*
 * Returns the server address from MARROWEN_SERVER_URL or the build default, with every trailing
 * slash removed.
 */
#include "editor/web_server.h"

#include <QtGlobal>

#ifndef MARROWEN_DEFAULT_SERVER_URL
#define MARROWEN_DEFAULT_SERVER_URL "https://marrowen.example.com"
#endif

QString MakerServerUrl() {
  QString url = qEnvironmentVariable("MARROWEN_SERVER_URL", QStringLiteral(MARROWEN_DEFAULT_SERVER_URL));
  while (url.endsWith('/')) url.chop(1);
  return url;
}
