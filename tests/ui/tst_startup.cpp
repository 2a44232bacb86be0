// Start-up pieces that run before any window: one instance per data folder and the reason shown
// when the database cannot be opened.

#include "app/instance_lock.h"
#include "app/startup.h"
#include "core/db/app_db.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace clinic;

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondHolderIsRefused()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("doriro_clinic"));   // not created yet
        InstanceLock first(folder);
        QCOMPARE(first.acquire(), InstanceLock::Result::Acquired);
        {
            InstanceLock second(folder);
            QCOMPARE(second.acquire(), InstanceLock::Result::HeldElsewhere);
        }
        // A refused start leaves the running instance's lock in place.
        InstanceLock third(folder);
        QCOMPARE(third.acquire(), InstanceLock::Result::HeldElsewhere);
    }

    void lockIsReleasedWithItsHolder()
    {
        QTemporaryDir dir;
        {
            InstanceLock first(dir.path());
            QCOMPARE(first.acquire(), InstanceLock::Result::Acquired);
        }
        InstanceLock next(dir.path());
        QCOMPARE(next.acquire(), InstanceLock::Result::Acquired);
    }

    // A crash leaves the lock file behind; its process no longer runs, so it does not block.
    void lockLeftByACrashIsTakenOver()
    {
        QTemporaryDir dir;
        InstanceLock probe(dir.path());
        QFile stale(probe.path());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The lock file's own format: pid, application name, host name.
        stale.write("2147483000\ndoriro-clinic\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QCOMPARE(probe.acquire(), InstanceLock::Result::Acquired);
    }

    void startupFailureIsExplainedInArabic()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("taken")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A file where the data folder should be: the folder cannot be created.
        AppDb db(dir.filePath(QStringLiteral("taken")));
        try {
            db.open();
            QFAIL("opening should fail");
        } catch (const std::exception& error) {
            QCOMPARE(startupFailureText(error), QStringLiteral("تعذّر إنشاء مجلد البيانات في مجلد المستندات"));
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
