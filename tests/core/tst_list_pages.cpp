// The page reads behind the long lists: read page after page, each returns exactly the rows of
// its whole list, in the same order, whatever the page size.

#include "support/billing_fixture.h"

#include <QtTest>

#include <functional>

using namespace clinic;
using namespace Qt::StringLiterals;

namespace {

using PageRead = std::function<Rows(std::optional<qint64> beforeId, int limit)>;

QList<qint64> ids(const Rows& rows)
{
    QList<qint64> list;
    for (const Row& row : rows)
        list << integer(row, u"id"_s);
    return list;
}

// Every page in turn, each continuing after the last row of the one before, until a short page.
Rows readAllPages(const PageRead& read, int size)
{
    Rows all;
    std::optional<qint64> before;
    for (;;) {
        const Rows page = read(before, size);
        all += page;
        if (page.size() < size)
            return all;
        before = integer(page.last(), u"id"_s);
    }
}

// A small clinic whose plans are listed by status first, so that their order is not their ids'.
struct PagedClinic {
    PagedClinic()
    {
        ClinicRepo& repo = f.repo();
        const qint64 other = f.addPatient(u"سامي"_s);
        const QStringList statuses = {u"مكتملة"_s, u"مفتوحة"_s, u"موقوفة"_s, u"قيد التنفيذ"_s, u"مفتوحة"_s,
                                      u"مكتملة"_s, u"قيد التنفيذ"_s};
        for (int i = 0; i < statuses.size(); ++i)
            f.sql().exec(u"UPDATE clinic_cases SET status=? WHERE id=?"_s,
                         {statuses[i], f.addCase(i % 2 ? other : f.patientId, f.doctorId, statuses[i])});
        for (int i = 1; i <= 6; ++i) {
            const qint64 patient = i % 2 ? f.patientId : other;
            repo.createInvoice(patient, f.caseId, QString(), QString(), {test::line(u"كشف"_s, 1, 10.0 * i)}, 0, 0);
            repo.createReceipt(patient, i, QString(), QString());
            repo.createLabOrder(patient, f.labId, u"تاج"_s, i, true, QString(), QString());
        }
    }
    test::BillingFixture f;
};

} // namespace

class TestListPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesMatchWholeList_data()
    {
        QTest::addColumn<int>("size");
        // One row a page, a size that leaves a short last page, exactly the list's size (one
        // full page, then an empty one) and more than the list.
        QTest::newRow("1") << 1;
        QTest::newRow("4") << 4;
        QTest::newRow("list size") << -1;
        QTest::newRow("larger") << 100;
    }

    void pagesMatchWholeList()
    {
        QFETCH(int, size);
        PagedClinic clinic;
        ClinicRepo& repo = clinic.f.repo();
        const struct {
            const char* name;
            PageRead page;
            Rows whole;
        } lists[] = {
            {"patients", [&](auto before, int limit) { return repo.listPatientsPage(QString(), before, limit); },
             repo.listPatients()},
            {"invoices", [&](auto before, int limit) { return repo.listInvoicesPage(before, limit); }, repo.listInvoices()},
            {"receipts", [&](auto before, int limit) { return repo.listReceiptsPage(before, limit); }, repo.listReceipts()},
            {"lab orders", [&](auto before, int limit) { return repo.listLabOrdersPage(before, limit); },
             repo.listLabOrders()},
            {"plans", [&](auto before, int limit) { return repo.listCasesPage(before, limit); }, repo.listCases()},
        };
        for (const auto& list : lists) {
            QVERIFY2(list.whole.size() >= 2, list.name);
            const Rows paged = readAllPages(list.page, size < 0 ? int(list.whole.size()) : size);
            QVERIFY2(ids(paged) == ids(list.whole), list.name);
            QVERIFY2(paged == list.whole, list.name);   // every column, figures included
        }
        // The plans' order is not their ids', so the pages of plans are not simply "id below".
        const QList<qint64> planIds = ids(repo.listCases());
        QVERIFY(!std::is_sorted(planIds.begin(), planIds.end(), std::greater<>()));
    }
};

QTEST_GUILESS_MAIN(TestListPages)
#include "tst_list_pages.moc"
