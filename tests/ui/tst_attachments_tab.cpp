// The patient's attachments tab: picking, copying and recording a file, listing, opening,
// reviewing and deleting, with the desktop's file dialog and default application replaced.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "ui/screens/patient_detail/attachment_files.h"
#include "ui/screens/patient_detail/attachments_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_delegate.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;
using clinic::test::child;
using clinic::test::click;
using clinic::test::clickCard;
using clinic::test::clickCardAction;
using clinic::test::screenshot;

namespace {

// Replaces the desktop's services for one test: the picker answers with the queued paths ("" is
// a cancel) and opened files are only noted.
struct FakeDesktop {
    FakeDesktop() : saved(AttachmentDesktop::current())
    {
        AttachmentDesktop::current() = {
            [this](QWidget*) { return picks.isEmpty() ? QString() : picks.takeFirst(); },
            [this](const QString& path) { opened << path; },
        };
    }
    ~FakeDesktop() { AttachmentDesktop::current() = saved; }

    AttachmentDesktop saved;
    QStringList picks;
    QStringList opened;
};

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

// A patient with one plan, and the tab of its file on screen.
struct AttachmentsFixture {
    AttachmentsFixture()
    {
        const qint64 doctor = clinic.repo().createDoctor({{QStringLiteral("name"), QStringLiteral("د. ليلى")}});
        patient = clinic.repo().createPatient(
            {{QStringLiteral("name"), QStringLiteral("منى")}, {QStringLiteral("doctor_id"), doctor}});
        plan = clinic.repo().saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("تقويم"), QString(),
                                               QString(), {});
        // A reload of the file builds its tabs anew: here the tab reads again.
        tab = std::make_unique<AttachmentsTab>(PatientFileContext{clinic.repo(), patient, [this] {
                                                   ++reloads;
                                                   tab->refresh();
                                               }});
        tab->resize(1280, 800);
        tab->show();
        QTRY_VERIFY(tab->list()->state() != CardListView::State::Loading);
    }

    CardListView* list() const { return tab->list(); }
    Rows records() { return clinic.repo().listAttachments(patient); }
    QStringList storedFiles() const
    {
        return QDir(const_cast<test::TestClinic&>(clinic).repo().attachmentsFolder()).entryList(QDir::Files, QDir::Name);
    }
    // The bin of a card, and `answer` pressed in the question it asks.
    void deleteAnswering(int row, const QString& answer)
    {
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("confirmDialog"), [answer](QDialog* question) { click(question, answer); });
        triggerAction(row, 1);
        QTRY_VERIFY(driver.dialogSeen());
        QVERIFY(!driver.timedOut());
    }
    void triggerAction(int row, int action) { clickCardAction(list(), row, action, 2); }

    test::TestClinic clinic;
    QTemporaryDir outside;   // where the user's own files are
    qint64 patient = 0;
    qint64 plan = 0;
    int reloads = 0;
    std::unique_ptr<AttachmentsTab> tab;
};

} // namespace

class TestAttachmentsTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // The same file picked twice: two records under the plan, two copies beside the database
    // whose names keep the picked name (spaces and Arabic letters) after the time prefix; the
    // picked file stays where it was. The list shows both, newest first.
    void sameFileTwiceGivesTwoCopies()
    {
        AttachmentsFixture f;
        FakeDesktop desktop;
        const QString name = QStringLiteral("أشعة بانوراما 1.png");
        const QString source = writeFile(f.outside.path(), name, "image bytes");
        desktop.picks = {source, source};
        QCOMPARE(f.list()->state(), CardListView::State::Empty);

        click(f.tab.get(), QStringLiteral("addAttachmentButton"));
        click(f.tab.get(), QStringLiteral("addAttachmentButton"));

        QCOMPARE(f.reloads, 2);
        QVERIFY(QFile::exists(source));
        const Rows records = f.records();
        QCOMPARE(records.size(), 2);
        const QString folder = f.clinic.repo().attachmentsFolder();
        QCOMPARE(QDir(folder).absolutePath(), QDir(f.clinic.folder()).filePath(QStringLiteral("attachments")));
        QStringList paths;
        for (const Row& record : records) {
            QCOMPARE(text(record, QStringLiteral("file_name")), name);
            QCOMPARE(integer(record, QStringLiteral("case_id")), f.plan);
            QCOMPARE(text(record, QStringLiteral("case_title")), QStringLiteral("تقويم"));
            const QFileInfo stored(text(record, QStringLiteral("stored_path")));
            QCOMPARE(stored.absolutePath(), QDir(folder).absolutePath());
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{13}_") + QRegularExpression::escape(name) + QLatin1Char('$'))
                        .match(stored.fileName())
                        .hasMatch());
            QFile copy(stored.filePath());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("image bytes"));
            paths << stored.filePath();
        }
        QVERIFY(paths[0] != paths[1]);
        QCOMPARE(f.storedFiles().size(), 2);

        QTRY_COMPARE(f.list()->model()->rowCount(), 2);
        const CardText card = f.list()->model()->index(0).data(CardListModel::CardRole).value<CardText>();
        QCOMPARE(card.title, name);
        QVERIFY(card.subtitle.endsWith(QStringLiteral("  •  ملف\nخطة العلاج: تقويم")));
    }

    // A cancelled pick adds nothing and does not reload the file, but the list is read again.
    // A record the store refuses takes its copy with it and says why.
    void cancelledPickAndFailedRecordLeaveNothing()
    {
        AttachmentsFixture f;
        FakeDesktop desktop;
        desktop.picks = {QString()};
        click(f.tab.get(), QStringLiteral("addAttachmentButton"));
        QCOMPARE(f.list()->state(), CardListView::State::Loading);
        QTRY_COMPARE(f.list()->state(), CardListView::State::Empty);
        QCOMPARE(f.reloads, 0);
        QVERIFY(f.records().isEmpty());

        f.clinic.sql().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON patient_attachments "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        desktop.picks = {writeFile(f.outside.path(), QStringLiteral("report.pdf"), "pdf")};
        click(f.tab.get(), QStringLiteral("addAttachmentButton"));
        QCOMPARE(f.reloads, 0);
        QVERIFY(f.records().isEmpty());
        QVERIFY(f.storedFiles().isEmpty());
        QVERIFY(!Snackbar::currentMessage(f.tab.get()).isEmpty());
    }

    // A card of a kind the viewer does not show opens its copy with the default application;
    // "حذف" removes the record and its copy, and a record whose copy was removed by hand still goes
    // without an error.
    void openAndDelete()
    {
        AttachmentsFixture f;
        FakeDesktop desktop;
        desktop.picks = {writeFile(f.outside.path(), QStringLiteral("موافقة المريض.docx"), "a"),
                         writeFile(f.outside.path(), QStringLiteral("تقرير المختبر.odt"), "b")};
        click(f.tab.get(), QStringLiteral("addAttachmentButton"));
        click(f.tab.get(), QStringLiteral("addAttachmentButton"));
        QTRY_COMPARE(f.list()->model()->rowCount(), 2);
        screenshot(f.tab.get(), QStringLiteral("attachments-tab"));
        const Rows records = f.records();   // the report first
        const QString report = text(records[0], QStringLiteral("stored_path"));
        const QString consent = text(records[1], QStringLiteral("stored_path"));

        clickCard(f.list(), 1);
        QCOMPARE(desktop.opened, QStringList{consent});

        // The bin asks first: "إلغاء" keeps the record and its copy.
        f.deleteAnswering(0, QStringLiteral("cancelButton"));
        QCOMPARE(f.records().size(), 2);
        QVERIFY(QFile::exists(report));

        QVERIFY(QFile::remove(report));
        f.deleteAnswering(0, QStringLiteral("confirmButton"));
        QCOMPARE(f.records().size(), 1);
        QVERIFY(Snackbar::currentMessage(f.tab.get()).isEmpty());
        QTRY_COMPARE(f.list()->model()->rowCount(), 1);
        f.deleteAnswering(0, QStringLiteral("confirmButton"));
        QVERIFY(f.records().isEmpty());
        QVERIFY(!QFile::exists(consent));
        QCOMPARE(f.reloads, 4);
        QCOMPARE(desktop.opened.size(), 1);   // the buttons never open the card
    }

    // A record whose stored path lies outside the attachments folder (a hand-edited or restored
    // database) is deleted, and the file it names stays where it is.
    void deleteSparesFilesOutsideTheFolder()
    {
        AttachmentsFixture f;
        const QString folder = f.clinic.repo().attachmentsFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString foreign = writeFile(f.outside.path(), QStringLiteral("ملف المستخدم.pdf"), "keep");
        // Beside the database, reached through the attachments folder.
        writeFile(QFileInfo(folder).absolutePath(), QStringLiteral("beside.db"), "keep");
        const QString escape = QDir(folder).filePath(QStringLiteral("../beside.db"));
        for (const QString& path : {foreign, escape})
            f.clinic.repo().addAttachment(f.patient, f.plan, QFileInfo(path).fileName(), path);
        f.tab->refresh();
        QTRY_COMPARE(f.list()->model()->rowCount(), 2);
        f.deleteAnswering(0, QStringLiteral("confirmButton"));
        QTRY_COMPARE(f.records().size(), 1);
        QTRY_COMPARE(f.list()->model()->rowCount(), 1);
        f.deleteAnswering(0, QStringLiteral("confirmButton"));
        QTRY_VERIFY(f.records().isEmpty());
        QVERIFY(QFile::exists(foreign));
        QVERIFY(QFile::exists(escape));
    }

    // "تحليل AI" opens the review even when the copy is missing.
    void reviewOfMissingCopy()
    {
        AttachmentsFixture f;
        FakeDesktop desktop;
        desktop.picks = {writeFile(f.outside.path(), QStringLiteral("xray.png"), "x")};
        click(f.tab.get(), QStringLiteral("addAttachmentButton"));
        QTRY_COMPARE(f.list()->model()->rowCount(), 1);
        QVERIFY(QFile::remove(text(f.records().first(), QStringLiteral("stored_path"))));

        QStringList shown;
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("attachmentReviewDialog"), [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("تحليل المرفق"));
            screenshot(dialog, QStringLiteral("attachment-review-dialog"));
            shown << child<QLabel>(dialog, QStringLiteral("reviewText"))->text();
            for (QLabel* line : dialog->findChildren<QLabel*>(QStringLiteral("reviewLine")))
                shown << line->text();
            click(dialog, QStringLiteral("closeButton"));
        });
        f.triggerAction(0, 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(shown.first(), QStringLiteral("تحليل المرفق:"));
        QVERIFY(shown.contains(QStringLiteral("• حالة الملف: غير موجود في المسار الحالي")));
        QVERIFY(desktop.opened.isEmpty());
    }
};

QTEST_MAIN(TestAttachmentsTab)
#include "tst_attachments_tab.moc"
