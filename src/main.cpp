// OLVA Doriro Clinic: --version, --help and a backup or restore from the command line run
// without a window; otherwise start the toolkit and hand over to the application's start-up.

#include "app/command_line.h"
#include "app/startup.h"
#include "app/store_setting.h"
#include "core/db/app_db.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// The exit code is 0 after an info option, 2 for arguments that cannot be used and 1 when the
// store choice cannot be saved; otherwise it comes from the data command or the application.
int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto info = clinic::parseInfoOption(arguments)) {
        QTextStream out(stdout);
        clinic::printInfo(*info, out);
        return 0;
    }
    QString usageError;
    const auto store = clinic::parseStoreChoice(arguments, &usageError);
    const auto command = clinic::parseDataCommand(arguments, &usageError);
    // Both parsers report through the same usageError, so one test covers them. A store choice is
    // saved before a command runs, and on its own it falls through to open the window. core lives
    // only inside this block, because Qt allows one application object at a time and QApplication
    // is created below.
    if (store || command || !usageError.isEmpty()) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (!usageError.isEmpty()) {
            err << usageError << "\n";
            return 2;
        }
        if (store) {
            try {
                clinic::StoreSetting(clinic::AppDb::defaultFolder()).setServer(*store);
            } catch (const clinic::ClinicError& e) {
                err << e.message() << "\n";
                return 1;
            }
        }
        if (command)
            return clinic::runDataCommand(*command, clinic::AppDb::defaultFolder(), out, err);
    }
    QApplication app(argc, argv);
    clinic::prepareApplication(app);
    return clinic::runClinicApp(app);
}
