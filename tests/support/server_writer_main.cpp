// One workstation of the concurrency test:
//   server-writer URI DATABASE PATIENT CASE
// opens the clinic of DATABASE on the server of URI as the program does and saves its rounds of
// documents for the patient; exits 0 once every one was saved, 1 with the failure on stderr.

#include "core/db/app_db.h"
#include "support/server_writer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    using namespace clinic;
    try {
        const QTemporaryDir dataFolder;
        AppDb appDb(dataFolder.path());
        appDb.setServer(ServerTarget::parse(QString::fromLocal8Bit(argv[1])).onDatabase(QString::fromLocal8Bit(argv[2])));
        ClinicRepo repo(appDb.open());
        test::server_writer::writeRounds(repo, QByteArray(argv[3]).toLongLong(), QByteArray(argv[4]).toLongLong(),
                                         test::server_writer::kRounds);
    } catch (const ClinicError& error) {
        std::fprintf(stderr, "failed (kind %d): %s\n", int(error.kind()), error.what());
        return 1;
    }
    return 0;
}
