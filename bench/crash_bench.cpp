// A thousand kills (or --kills N) of a process writing visits, invoices, receipts and plans,
// each followed by the checks of the crash test. Prints the kills, the acknowledged writes that
// were checked, the faults found and the time taken. Exits non-zero when a fault is found.

#include "support/crash_harness.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int kills = 1000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--kills"));
    if (at >= 0 && at + 1 < args.size())
        kills = args.at(at + 1).toInt();
    QTextStream out(stdout);
    QTemporaryDir dir;
    clinic::test::crash::prepareClinic(dir.path());
    const auto report = clinic::test::crash::killRepeatedly(QStringLiteral(CRASH_WRITER_PATH), dir.path(), kills, 20261215,
                                                            [&](int kill) {
                                                                if (kill % 100 == 0) {
                                                                    out << "  " << kill << " kills\n";
                                                                    out.flush();
                                                                }
                                                            });
    out << "kills: " << report.kills << "\n"
        << "acknowledged writes checked after the kills: " << report.acknowledged << "\n"
        << "faults: " << report.problems.size() << "\n"
        << "time: " << report.milliseconds / 1000.0 << " s\n";
    for (const QString& problem : report.problems)
        out << "  " << problem << "\n";
    return report.problems.isEmpty() ? 0 : 1;
}
