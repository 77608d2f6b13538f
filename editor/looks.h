#pragma once
// The eight carried looks (style sheets "STYLE_0".."STYLE_7") and the "Look" menu.
#include <QString>
#include <functional>

class QActionGroup;
class QMenu;
class Dialogs;
class UserSettings;

inline constexpr int kLookCount = 8;      // looks 0..7
inline constexpr int kMenuLookCount = 7;  // the menu offers 0..6

// The style sheet of a look, found by the name "Style_" + number without regard to case;
// empty when there is no such look.
QString lookStyleSheet(int look);

// Restyles the whole application. A number without a look changes nothing (false).
bool applyLook(int look);

// Adds the items "0".."6" to lookMenu; choosing one calls onChosen with its number. The
// items are check items of one group (owned by the menu), so one mark shows the look in force.
QActionGroup* buildLookMenu(QMenu* lookMenu, std::function<void(int)> onChosen);

// A choice in the "Look" menu: keeps it in "style.txt", then applies it. A choice that
// cannot be kept (the failure is shown through dialogs) changes nothing; false then.
bool chooseLook(int look, UserSettings& settings, Dialogs& dialogs);

// Start-up: the look "style.txt" names, or look 0 without one. Returns the look in
// force, or -1 when the named look is not carried (the toolkit's default stays).
int applySavedLook(const UserSettings& settings);
