#pragma once
#include <QString>

// Base address of the maker's web server: a build-time default that the environment
// variable MARROWEN_SERVER_URL overrides (for mirrors and tests). No trailing slash.
QString MakerServerUrl();
