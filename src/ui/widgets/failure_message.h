#pragma once
// Turns a repository failure into a short Arabic reason for the transient message: a refused
// delete, a number that is already taken, a missing or locked or broken database file. The
// reason is chosen from the failure's kind, never from the text of its message.

#include <QString>

#include <exception>

namespace clinic {

// What a screen knows better than the general wording, for one action.
struct FailureWording {
    QString refusedDelete;   // a delete refused because other records point to the row
    QString duplicate;       // a number, code or name that another row already has
};

QString failureMessage(const std::exception& error, const FailureWording& wording = {});

} // namespace clinic
