#pragma once
// Another workstation on a TestClinic's clinic: a ClinicRepo on a connection of its own to the
// same file, or to the same server database, signed in as the test administrator (call
// TestClinic::signInAsAdmin first) or as the account given.

#include "support/test_clinic.h"

#include <QTemporaryDir>

#include <memory>

namespace clinic::test {

class SecondWorkstation {
public:
    explicit SecondWorkstation(TestClinic& clinic, const QString& username = QStringLiteral("tester"),
                               const QString& password = QStringLiteral("test-admin"))
    {
        if (clinic.onServer()) {
            appDb_ = std::make_unique<AppDb>(folder_.path());
            appDb_->setServer(clinic.appDb().server());
            repo_ = std::make_unique<ClinicRepo>(appDb_->open());
        } else {
            static int count = 0;
            connection_ = QStringLiteral("second-workstation-%1").arg(++count);
            repo_ = std::make_unique<ClinicRepo>(openConnection(connection_, clinic.appDb().databasePath()));
        }
        if (repo_->login(username, password).isEmpty())
            qFatal("the second workstation could not sign in");
    }
    ~SecondWorkstation()
    {
        repo_.reset();
        if (!connection_.isEmpty())
            closeConnection(connection_);
    }
    SecondWorkstation(const SecondWorkstation&) = delete;
    SecondWorkstation& operator=(const SecondWorkstation&) = delete;

    ClinicRepo& repo() { return *repo_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<AppDb> appDb_;
    QString connection_;
    std::unique_ptr<ClinicRepo> repo_;
};

} // namespace clinic::test
