// The process the crash test kills: crash-writer FOLDER SEED writes until it is killed.

#include "support/crash_harness.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    return clinic::test::crash::runWriter(QString::fromLocal8Bit(argv[1]), QString::fromLatin1(argv[2]).toUInt());
}
