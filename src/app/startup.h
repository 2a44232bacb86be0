#pragma once
// Process start: what holds for the whole run (fonts, Arabic locale, right to left, Qt's
// Arabic texts, the theme), then one instance per data folder, the database, the daily backup,
// the repository and the window.

#include <QString>

#include <exception>

class QApplication;
class QTextStream;

namespace clinic {

// Fonts, locale, direction, translations, theme and the wheel over choices. Tests call it too.
void prepareApplication(QApplication& app);

// Runs the application to its end and returns the process's exit status.
int runClinicApp(QApplication& app);

// The Arabic reason shown when the database cannot be opened or brought up to date.
QString startupFailureText(const std::exception& error);

// The installation's initial administrator password, read once from DORIRO_ADMIN_PASSWORD and
// removed from the process environment, so that no child process or crash report carries it.
// One too short to be accepted is not taken (empty is returned): `terminal` says so, and so will
// the first-start dialog that asks for the password instead.
QString takeInitialAdminPassword(QTextStream& terminal);

} // namespace clinic
