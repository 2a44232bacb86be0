#pragma once
// Turns a repository failure into a short Arabic reason for the transient message: a refused
// delete, a number that is already taken, a missing or locked or broken database file, or a
// server. The reason is chosen from the failure's kind (and, for the database's own errors, the
// engine that raised it), never from the text of its message.

#include <QString>

#include <exception>

namespace clinic {

// What a screen knows better than the general wording, for one action. Callers name only the
// fields they need ({.duplicate = …}); the empty defaults keep the rest the general wording.
struct FailureWording {
    QString refusedDelete{};   // a delete refused because other records point to the row
    QString duplicate{};       // a number, code or name that another row already has
    QString lead{};            // the action's own failure message, said before the reason ("فشل الحفظ")
};

QString failureMessage(const std::exception& error, const FailureWording& wording = {});
// The wording of a file the user named (a PDF, an exported list) that could not be saved.
FailureWording fileNotSavedWording();
// "كلمة المرور 8 أحرف على الأقل": what a screen says before the store would refuse it.
QString passwordTooShortMessage();

// A file path for an Arabic message: in native separators and isolated left to right, so its
// slashes stay where they belong inside the right-to-left sentence.
QString isolatedPath(const QString& path);

} // namespace clinic
