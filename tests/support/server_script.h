#pragma once
// The script that made the throwaway test server (DORIRO_TEST_SERVER_SCRIPT), run for a command
// on the server's port: "halt" stops the server keeping its data, as a server that went away;
// "resume" starts it again.

#include "support/test_clinic.h"

#include <QProcess>
#include <QUrl>

namespace clinic::test {

inline bool runServerScript(const QString& command)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const int port = QUrl(ServerDatabase::serverUnderTest()).port();
    if (port > 0)
        environment.insert(QStringLiteral("DORIRO_TEST_SERVER_PORT"), QString::number(port));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"), {qEnvironmentVariable("DORIRO_TEST_SERVER_SCRIPT"), command});
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace clinic::test
