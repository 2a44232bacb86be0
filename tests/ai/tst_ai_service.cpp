// The insight engine: question routes, dashboard alerts, patient summaries and attachment reviews.

#include "support/test_clinic.h"

#include "ai/services/ai_service.h"
#include "core/format/format.h"
#include "core/repo/working_hours.h"

#include <QtTest>

using namespace clinic;

// Tests the answers OlvaAiService gives by comparing its Arabic wording exactly, so a change of
// text in the service needs the same change here. Each test builds its own TestClinic, fills it
// mostly through ClinicData or the repository, then asks the service and checks the message or
// insights that come back. Tests with a _data companion run once for each row it adds. Nothing is
// shared between tests, so the numbers in the expected lines can be worked out from the rows a
// test inserts. The declaration here lets AiSeverity serve as a column of test data.
Q_DECLARE_METATYPE(AiSeverity)

namespace {

// Title of the lone insight that stableState expects when no alert applies.
const QString kStableTitle = QStringLiteral("الوضع مستقر");

// A clinic filled through plain inserts, so that the engine's reads are tested on known rows.
class ClinicData {
public:
    // Keeps a reference to the clinic, which must therefore outlive this object.
    explicit ClinicData(test::TestClinic& clinic) : clinic_(clinic), sql_(clinic.sql()) {}

    // Returns the new row's id, which the other helpers take as patientId. The phone is fixed at
    // 0599, and expected lines elsewhere repeat it.
    qint64 patient(const QString& name, const QVariant& age = QVariant(), const QString& gender = QStringLiteral(""))
    {
        // Counted up before use, so the first patient is P-0001; patientSummary relies on that
        // code.
        ++patients_;
        // An age left out is bound as a typed null, so the column holds NULL rather than 0 and the
        // summary can show it as unknown. The gender left out is an empty string instead, which
        // the summary prints as nothing.
        return sql_.insert(QStringLiteral("INSERT INTO patients (code, name, phone, age, gender, created_at) "
                                          "VALUES (?, ?, '0599', ?, ?, ?)"),
                           {QStringLiteral("P-%1").arg(patients_, 4, 10, QLatin1Char('0')), name,
                            age.isValid() ? age : QVariant(QMetaType(QMetaType::LongLong)), gender, nowIso()});
    }
    // Dated now, so the amount counts among today's invoices in the report answer. An invoice
    // raises the patient's balance and a receipt lowers it.
    void invoice(qint64 patientId, double total)
    {
        ++invoices_;
        sql_.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("INV-%1").arg(invoices_), nowIso(), patientId, total});
    }
    // Tied to the patient and to no invoice; the balance is still expected to fall by the amount.
    void receipt(qint64 patientId, double amount)
    {
        ++receipts_;
        sql_.exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, amount) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("RCPT-%1").arg(receipts_), nowIso(), patientId, amount});
    }
    // The status is a QVariant so that a test can also store NULL, as alertsComeInOrder does.
    void labOrder(qint64 patientId, const QVariant& status, const QString& workType = QStringLiteral("تاج"))
    {
        // The first order creates the one laboratory that later orders reuse; lab_ stays 0 until
        // then.
        if (lab_ == 0)
            lab_ = sql_.insert(QStringLiteral("INSERT INTO labs (code, name) VALUES ('LAB-0001', 'معمل الأسنان')"));
        // Orders are numbered in the order of the calls, so a test can name the first one as
        // LABO-1.
        ++orders_;
        sql_.exec(QStringLiteral("INSERT INTO lab_orders (order_no, dt, patient_id, lab_id, work_type, status, cost) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 100)"),
                  {QStringLiteral("LABO-%1").arg(orders_), nowIso(), patientId, lab_, workType, status});
    }
    // Stores a bare visit; the patient summary needs no more than the row to count it as a
    // session.
    void visit(qint64 patientId)
    {
        sql_.exec(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id) VALUES (?, ?, ?)"),
                  {QStringLiteral("VIS-%1").arg(++visits_), nowIso(), patientId});
    }
    // The stored path names no real file. That is enough for the summary, which counts
    // attachments; reviewAttachment is tested with paths of its own.
    void attachment(qint64 patientId)
    {
        sql_.exec(QStringLiteral("INSERT INTO patient_attachments (dt, patient_id, file_name, stored_path) "
                                 "VALUES (?, ?, 'xray.png', '/nowhere/xray.png')"),
                  {nowIso(), patientId});
    }
    // Items at or below their minimum of 1 (no stock at all).
    void lowItems(int count)
    {
        // Goes through the repository rather than a plain insert. No stock move follows, so each
        // item has quantity 0 against a minimum of 1 and counts as low.
        for (int i = 0; i < count; ++i)
            clinic_.repo().createItem({{QStringLiteral("name"), QStringLiteral("صنف %1").arg(i)}, {QStringLiteral("min_qty"), 1}});
    }

private:
    // The helper for low items needs the repository, which is reached through the clinic.
    test::TestClinic& clinic_;
    Sql sql_;
    // The counters belong to this object, not to the database: a second ClinicData on the same
    // clinic would start again at P-0001 and INV-1. Use one object for the whole of a test.
    int patients_ = 0, invoices_ = 0, receipts_ = 0, orders_ = 0, visits_ = 0;
    // Id of the shared laboratory, 0 while none has been created.
    qint64 lab_ = 0;
};

// Reduces insights to their titles in the order given, so that a test can check which alerts came
// and in what sequence with one comparison.
QStringList titles(const QList<AiInsight>& insights)
{
    QStringList out;
    for (const AiInsight& insight : insights)
        out << insight.title;
    return out;
}

} // namespace

// The private slots are the tests: Qt Test calls them by itself and pairs each name with its _data
// slot where there is one.
class TestAiService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many questions hold words of more than one route, so these rows fix which route wins. A new
    // keyword or a changed order of checks in the service should be tried against them.
    void routes_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        const QString patients = QStringLiteral("ملخص المرضى الحالي:");
        const QString alerts = QStringLiteral("هذه أهم الملاحظات الذكية الحالية داخل النظام:");
        // Spaces alone count as no question and get the prompt to write one, not the list of known
        // topics.
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("اكتب سؤالك وسأحلل بيانات النظام الحالية.");
        QTest::newRow("summarise patients") << QStringLiteral("لخص المرضى") << patients;
        // The question holds both a word for a summary and the word for patients; the patients
        // route must win over the report.
        QTest::newRow("patients before report") << QStringLiteral("ملخص المرضى") << patients;
        QTest::newRow("alerts inside a longer word") << QStringLiteral("اعرض التنبيهات الذكية") << alerts;
        // Names problems and the stock together; the answer must be the alerts, not the stock
        // analysis.
        QTest::newRow("alerts before stock") << QStringLiteral("مشاكل المخزون") << alerts;
        QTest::newRow("stock") << QStringLiteral("حلل المخزون") << QStringLiteral("تحليل سريع للمخزون:");
        // Holds an item word and a patient word, and the stock route must win.
        QTest::newRow("stock before patients") << QStringLiteral("صنف لمريض") << QStringLiteral("تحليل سريع للمخزون:");
        QTest::newRow("laboratories") << QStringLiteral("حلل المعامل") << QStringLiteral("وضع المعامل الحالي:");
        QTest::newRow("laboratory by another word") << QStringLiteral(" المختبر ") << QStringLiteral("وضع المعامل الحالي:");
        QTest::newRow("report") << QStringLiteral("تقرير اليوم") << QStringLiteral("الملخص التنفيذي الحالي:");
        // The word for today also occurs in the report question above, so the appointments must be
        // matched first. The clinic of this test has no bookings, hence the empty answer.
        QTest::newRow("appointments before the report") << QStringLiteral("مواعيد اليوم")
                                                        << QStringLiteral("لا توجد مواعيد اليوم.");
        // The expected date is worked out from the current day, because the answer names the
        // Saturday on which the clinic week began.
        QTest::newRow("who did not come") << QStringLiteral("من لم يحضر هذا الأسبوع")
                                          << QStringLiteral("لم يتغيّب أحد عن موعده هذا الأسبوع (منذ السبت %1).")
                                                 .arg(clinicWeekStart(QDate::currentDate()).toString(Qt::ISODate));
        // Mentions an appointment as well, yet must give the missed appointments of the week
        // rather than today's list.
        QTest::newRow("who did not come to an appointment") << QStringLiteral("من لم يحضر موعده")
                                                            << QStringLiteral("لم يتغيّب أحد عن موعده هذا الأسبوع (منذ السبت %1).")
                                                                   .arg(clinicWeekStart(QDate::currentDate()).toString(Qt::ISODate));
        // A question that matches no keyword gets the list of topics with sample questions.
        QTest::newRow("no route") << QStringLiteral("مرحبا")
                                  << QStringLiteral("أفهم حاليًا الأسئلة المتعلقة بالمرضى، المواعيد، التقارير، المعامل، المخزون، "
                                                    "والتنبيهات. جرّب سؤالاً مثل: لخص المرضى أو مواعيد اليوم أو اعرض التنبيهات الذكية.");
    }

    void routes()
    {
        QFETCH(QString, question);
        QFETCH(QString, answer);
        test::TestClinic clinic;
        // One patient is needed, since with an empty table the patients route answers that none
        // are registered instead of giving the heading expected here.
        ClinicData(clinic).patient(QStringLiteral("سارة"));
        const AiMessage message = OlvaAiService(clinic.repo()).ask(question);
        QCOMPARE(message.role, QStringLiteral("assistant"));
        // Compares the heading alone, which is enough to tell the route; the lines below it are
        // checked in routeAnswers.
        QCOMPARE(message.text, answer);
    }

    // Checks the figures under each route's heading. The service object is created once, before
    // any data, and its later answers must show the rows added since, so it may not keep results
    // from an earlier question.
    void routeAnswers()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const OlvaAiService ai(repo);
        QCOMPARE(ai.ask(QStringLiteral("المرضى")),
                 AiMessage::fromAssistant(QStringLiteral("لا يوجد مرضى مسجلون بعد في قاعدة البيانات.")));

        ClinicData data(clinic);
        const qint64 sara = data.patient(QStringLiteral("سارة"));
        // Sara owes 300 - 120.50 = 179.50, while Omar's 50 is fully paid. She is thus the one
        // patient with a balance and also the highest one.
        data.invoice(sara, 300);
        data.receipt(sara, 120.5);
        const qint64 omar = data.patient(QStringLiteral("عمر"));
        data.invoice(omar, 50);
        data.receipt(omar, 50);
        data.labOrder(sara, QStringLiteral("مرسل"), QStringLiteral("جسر"));
        data.labOrder(omar, QStringLiteral("ملغى"), QStringLiteral("تاج زيركون"));    // awaited by no one
        // Received, so no longer pending. Of the three orders just LABO-1 is still awaited,
        // although it is the oldest.
        data.labOrder(omar, QStringLiteral("مستلم"));
        // Takes whichever warehouse has the lowest id; the test relies on a new clinic already
        // having one.
        const qint64 warehouse = clinic.sql().scalar(QStringLiteral("SELECT MIN(id) FROM warehouses")).toLongLong();
        const qint64 gloves = repo.createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}, {QStringLiteral("min_qty"), 10}});
        // Six moves of 1 to 6 pieces, one more than the answer lists, so the move of 1 must drop
        // out. They add up to 21, above the minimum of 10, so the gloves are not low.
        for (int i = 1; i <= 6; ++i)
            repo.createStockMove(gloves, warehouse, i, i == 6 ? QStringLiteral("فاتورة شراء") : QString(), QString(), QString());
        // Makes one reference NULL while its neighbours keep an empty one. The answer shows "-"
        // for NULL and nothing for the empty text.
        clinic.sql().exec(QStringLiteral("UPDATE stock_moves SET ref_type = NULL WHERE qty = 5"));
        // The moves' times are read back rather than predicted, since each was stamped when it was
        // created.
        const Rows moves = repo.listStockMoves(5);
        const auto dt = [&](int i) { return text(moves.at(i), QStringLiteral("dt")); };

        QCOMPARE(ai.ask(QStringLiteral("المرضى")).lines,
                 (QStringList{QStringLiteral("إجمالي المرضى: 2"), QStringLiteral("مرضى عليهم أرصدة: 1"),
                              QStringLiteral("آخر مريض مضاف: عمر")}));
        // The total counts cancelled and received orders too: three in all, one not received.
        QCOMPARE(ai.ask(QStringLiteral("المعامل")).lines,
                 (QStringList{QStringLiteral("إجمالي الطلبات: 3"), QStringLiteral("طلبات غير مستلمة: 1"),
                              QStringLiteral("أحدث طلب معلّق: LABO-1 • جسر")}));
        // Newest move first, with the quantity at one decimal.
        QCOMPARE(ai.ask(QStringLiteral("المخزون")).lines,
                 (QStringList{QStringLiteral("عدد الأصناف منخفضة الكمية: 0"),
                              dt(0) + QStringLiteral(" • قفازات • كمية 6.0 • مرجع فاتورة شراء"),
                              dt(1) + QStringLiteral(" • قفازات • كمية 5.0 • مرجع -"),
                              dt(2) + QStringLiteral(" • قفازات • كمية 4.0 • مرجع "),
                              dt(3) + QStringLiteral(" • قفازات • كمية 3.0 • مرجع "),
                              dt(4) + QStringLiteral(" • قفازات • كمية 2.0 • مرجع ")}));
        // Invoices 300 + 50 = 350, receipts 120.50 + 50 = 170.50, and the difference 179.50 is the
        // patients' balance.
        QCOMPARE(ai.ask(QStringLiteral("التقرير")).lines,
                 (QStringList{QStringLiteral("عدد المرضى: 2"), QStringLiteral("فواتير اليوم: 350.00"),
                              QStringLiteral("قبض اليوم: 170.50"), QStringLiteral("رصيد المرضى: 179.50")}));
        // Alerts appear here as "title: details" in one line. There is no stock line because no
        // item is low.
        QCOMPARE(ai.ask(QStringLiteral("التنبيهات")).lines,
                 (QStringList{QStringLiteral("أوامر معامل معلّقة: لديك 1 طلب معمل غير مستلم، يفضّل متابعة المختبرات اليوم."),
                              QStringLiteral("أعلى رصيد على مريض: سارة عليه 179.50، ويُنصح بمتابعة تحصيله.")}));
    }

    // Today's appointments by status and the bookings still to come; who did not come this
    // clinic week (from Saturday), one line per missed appointment.
    void appointmentAnswers()
    {
        // Two bookings below start at 23:20 and 23:40 and must still lie ahead when the question
        // is asked. After 23:15 too little time is left for that, so the test is skipped.
        if (QTime::currentTime() > QTime(23, 15))
            QSKIP("the bookings still to come today are set late in the evening");
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        ClinicData data(clinic);
        const qint64 sara = data.patient(QStringLiteral("سارة"));
        const qint64 omar = data.patient(QStringLiteral("عمر"));
        const qint64 sami = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        const qint64 laila = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. ليلى")}});
        const QDate today = QDate::currentDate();
        const QDate weekStart = clinicWeekStart(today);
        // Books and returns the appointment's id, so that a call can be wrapped directly in a
        // change of status.
        const auto book = [&](qint64 patient, qint64 doctor, const QDateTime& start, const QString& reason = QString()) {
            ClinicRepo::AppointmentRequest r;
            r.patientId = patient;
            r.doctorId = doctor;
            r.start = start;
            r.reason = reason;
            return repo.bookAppointment(r);
        };
        // Starts exactly at midnight, so the first moment of the day must count as today.
        repo.setAppointmentStatus(book(sara, sami, QDateTime(today, QTime(0, 0))), words::kAppointmentDone);
        repo.setAppointmentStatus(book(omar, sami, QDateTime(today, QTime(0, 30))), words::kAppointmentMissed);
        // Left out of the heading's total but still given its own line by status.
        repo.cancelAppointment(book(omar, laila, QDateTime(today, QTime(1, 0))));
        // Booked before the 23:20 one on purpose: the answer must order what comes next by start
        // time, not by order of booking.
        book(sara, sami, QDateTime(today, QTime(23, 40)), QStringLiteral("تنظيف"));
        book(omar, laila, QDateTime(today, QTime(23, 20)));
        // The first day of the clinic week belongs to it. On a Saturday this is today as well, but
        // the doctor is different from the one in today's bookings, except for the cancelled one.
        repo.setAppointmentStatus(book(sara, laila, QDateTime(weekStart, QTime(10, 0))), words::kAppointmentMissed);
        // One day before the week began, so it must not appear among the missed appointments.
        repo.setAppointmentStatus(book(sara, laila, QDateTime(weekStart.addDays(-1), QTime(10, 0))), words::kAppointmentMissed);
        const OlvaAiService ai(repo);

        const AiMessage day = ai.ask(QStringLiteral("ما هي مواعيد اليوم؟"));
        // Two booked, one done and one missed make 4; the cancelled one is not added.
        QCOMPARE(day.text, QStringLiteral("مواعيد اليوم عدا الملغاة: 4"));
        // A booking without a reason ends in "-".
        QCOMPARE(day.lines, (QStringList{QStringLiteral("محجوز: 2"), QStringLiteral("تم: 1"), QStringLiteral("لم يحضر: 1"),
                                         QStringLiteral("ملغى: 1"), QStringLiteral("التالي: 23:20 • عمر • د. ليلى • -"),
                                         QStringLiteral("التالي: 23:40 • سارة • د. سامي • تنظيف")}));

        const AiMessage missed = ai.ask(QStringLiteral("من لم يحضر هذا الأسبوع"));
        const QString week = weekStart.toString(Qt::ISODate);
        QCOMPARE(missed.text, QStringLiteral("من لم يحضر موعده هذا الأسبوع (منذ السبت %1): 2").arg(week));
        // Each line begins with the ISO date and the time, so sorting as text is sorting by time.
        QStringList expected{week + QStringLiteral(" 10:00 • سارة • 0599 • د. ليلى"),
                             today.toString(Qt::ISODate) + QStringLiteral(" 00:30 • عمر • 0599 • د. سامي")};
        // Needed because the order depends on the weekday: on a Saturday both appointments fall on
        // the same day and 00:30 comes before 10:00.
        expected.sort();
        QCOMPARE(missed.lines, expected);
    }

    // Rows on both sides of each threshold: low stock turns from warning to critical at 5 items,
    // awaited lab orders from info to warning at 3.
    void alertSeverities_data()
    {
        QTest::addColumn<int>("lowItems");
        QTest::addColumn<int>("unreceivedOrders");
        QTest::addColumn<QString>("title");
        QTest::addColumn<AiSeverity>("severity");
        const QString stock = QStringLiteral("تنبيه مخزون");
        const QString labs = QStringLiteral("أوامر معامل معلّقة");
        QTest::newRow("4 low items") << 4 << 0 << stock << AiSeverity::warning;
        QTest::newRow("5 low items") << 5 << 0 << stock << AiSeverity::critical;
        QTest::newRow("2 orders") << 0 << 2 << labs << AiSeverity::info;
        QTest::newRow("3 orders") << 0 << 3 << labs << AiSeverity::warning;
    }

    void alertSeverities()
    {
        QFETCH(int, lowItems);
        QFETCH(int, unreceivedOrders);
        QFETCH(QString, title);
        QFETCH(AiSeverity, severity);
        test::TestClinic clinic;
        ClinicData data(clinic);
        data.lowItems(lowItems);
        const qint64 patient = data.patient(QStringLiteral("سارة"));
        for (int i = 0; i < unreceivedOrders; ++i)
            data.labOrder(patient, QStringLiteral("مرسل"));
        // In the stock rows these two are the only orders, so counting either would add a second
        // alert and break the size check below.
        data.labOrder(patient, QStringLiteral("مستلم"));    // never counted
        data.labOrder(patient, QStringLiteral("ملغى"));     // nor a cancelled one

        const QList<AiInsight> alerts = OlvaAiService(clinic.repo()).dashboardAlerts();
        // The patient has no invoice, so no balance alert can join the one under test.
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().title, title);
        QCOMPARE(alerts.first().severity, severity);
        // The laboratory rows have no low items, so the stock wording applies to the other rows
        // alone.
        if (lowItems > 0)
            QCOMPARE(alerts.first().details,
                     QStringLiteral("يوجد %1 صنفًا تحت الحد الأدنى ويحتاج مراجعة شراء أو تحويل.").arg(lowItems));
    }

    // All three alerts at once must come as stock, laboratories, then balance.
    void alertsComeInOrder()
    {
        test::TestClinic clinic;
        ClinicData data(clinic);
        const qint64 sara = data.patient(QStringLiteral("سارة"));
        const qint64 omar = data.patient(QStringLiteral("عمر"));
        const qint64 nameless = data.patient(QString());
        // Makes sure the name is NULL, whatever the insert stored for a null QString.
        clinic.sql().exec(QStringLiteral("UPDATE patients SET name = NULL WHERE id = ?"), {nameless});
        data.invoice(sara, 80);
        data.invoice(omar, 90);
        // After the receipt of 20 this balance is 100.456, above the 90 and the 80, so the highest
        // balance belongs to the patient without a name.
        data.invoice(nameless, 120.456);
        data.receipt(nameless, 20);
        data.labOrder(sara, QStringLiteral("مرسل"));
        data.labOrder(sara, QVariant(QMetaType(QMetaType::QString)));    // no status: never sent, not awaited
        data.lowItems(1);

        const QList<AiInsight> alerts = OlvaAiService(clinic.repo()).dashboardAlerts();
        QCOMPARE(titles(alerts), (QStringList{QStringLiteral("تنبيه مخزون"), QStringLiteral("أوامر معامل معلّقة"),
                                             QStringLiteral("أعلى رصيد على مريض")}));
        QCOMPARE(alerts[1].details, QStringLiteral("لديك 1 طلب معمل غير مستلم، يفضّل متابعة المختبرات اليوم."));
        // The missing name is shown as "-" and 100.456 is rounded to 100.46.
        QCOMPARE(alerts[2], (AiInsight{QStringLiteral("أعلى رصيد على مريض"),
                                       QStringLiteral("- عليه 100.46، ويُنصح بمتابعة تحصيله."), AiSeverity::warning}));
    }

    // Brings each alert close to its condition without meeting it, and expects the stable insight
    // alone.
    void stableState()
    {
        test::TestClinic clinic;
        ClinicData data(clinic);
        const qint64 paidUp = data.patient(QStringLiteral("سارة"));
        data.invoice(paidUp, 100);
        data.receipt(paidUp, 99.996);      // a balance that rounds to 0 owes nothing
        const qint64 ahead = data.patient(QStringLiteral("عمر"));
        // Paid without an invoice, so the balance is -50: a credit, not a debt to collect.
        data.receipt(ahead, 50);
        data.labOrder(paidUp, QStringLiteral("مستلم"));
        // Quantity 0 and no minimum given, which must not count as low stock.
        clinic.repo().createItem({{QStringLiteral("name"), QStringLiteral("بلا حد أدنى")}});

        const QList<AiInsight> alerts = OlvaAiService(clinic.repo()).dashboardAlerts();
        QCOMPARE(alerts, (QList<AiInsight>{{kStableTitle,
                                            QStringLiteral("لا توجد مؤشرات حرجة الآن. تابع إضافة الزيارات والفواتير أولاً بأول."),
                                            AiSeverity::info}}));
    }

    void patientSummary()
    {
        test::TestClinic clinic;
        ClinicData data(clinic);
        // The first patient of this clinic, hence the code P-0001 in the expected lines.
        const qint64 sara = data.patient(QStringLiteral("سارة"), 34, QStringLiteral("أنثى"));
        data.invoice(sara, 200);
        data.invoice(sara, 50);
        data.receipt(sara, 75.5);
        data.labOrder(sara, QStringLiteral("ملغى"));   // a cancelled order is awaited by no one
        const OlvaAiService ai(clinic.repo());

        const AiMessage summary = ai.summarizePatient(sara);
        QCOMPARE(summary.role, QStringLiteral("assistant"));
        QCOMPARE(summary.text, QStringLiteral("هذا ملخص ذكي لملف سارة:"));
        // Eight lines of facts come first, then one piece of advice for each thing that needs
        // attention. The balance is 200 + 50 - 75.50 = 174.50. The cancelled order counts in the
        // number of orders but brings no advice.
        QCOMPARE(summary.lines,
                 (QStringList{QStringLiteral("الكود: P-0001 • الهاتف: 0599"),
                              QStringLiteral("العمر: 34 • الجنس: أنثى"),
                              QStringLiteral("عدد الفواتير: 2"),
                              QStringLiteral("عدد سندات القبض: 1"),
                              QStringLiteral("عدد الجلسات: 0"),
                              QStringLiteral("عدد المرفقات: 0"),
                              QStringLiteral("عدد طلبات المعمل: 1"),
                              QStringLiteral("الرصيد الحالي: 174.50"),
                              QStringLiteral("يوجد رصيد مستحق على المريض، يُفضل مراجعة التحصيل أو ربط القبض بفاتورة محددة."),
                              QStringLiteral("لا توجد جلسات مسجلة، يفضّل توثيق أول زيارة علاجية لهذا المريض."),
                              QStringLiteral("لا توجد مرفقات، أضف صورًا أو ملفات للحالة لتسهيل المتابعة.")}));
        // An order that is sent but not received adds the laboratory advice, after the others.
        data.labOrder(sara, QStringLiteral("مرسل"));
        QCOMPARE(ai.summarizePatient(sara).lines.last(),
                 QStringLiteral("لدى المريض طلب معمل غير مستلم، تابع المختبر قبل الموعد القادم."));

        // Age unknown, gender not given, everything in order.
        const qint64 omar = data.patient(QStringLiteral("عمر"));
        data.visit(omar);
        data.attachment(omar);
        data.labOrder(omar, QStringLiteral("مستلم"));
        const QStringList lines = ai.summarizePatient(omar).lines;
        QCOMPARE(lines.at(1), QStringLiteral("العمر: - • الجنس: "));
        QCOMPARE(lines.mid(2, 6), (QStringList{QStringLiteral("عدد الفواتير: 0"), QStringLiteral("عدد سندات القبض: 0"),
                                               QStringLiteral("عدد الجلسات: 1"), QStringLiteral("عدد المرفقات: 1"),
                                               QStringLiteral("عدد طلبات المعمل: 1"), QStringLiteral("الرصيد الحالي: 0.00")}));
        // With nothing to advise on, one closing line stands after the eight facts; comparing the
        // whole rest of the list proves that no other advice slipped in.
        QCOMPARE(lines.mid(8),
                 QStringList{QStringLiteral("الملف متوازن مبدئيًا، استمر في تحديث الجلسات والمرفقات بعد كل زيارة.")});

        // An id that no patient has gets a plain message rather than an empty summary.
        QCOMPARE(ai.summarizePatient(9999),
                 AiMessage::fromAssistant(QStringLiteral("لم أتمكن من العثور على ملف المريض.")));
    }

    // The lines expected are, in order, the name, the kind, whether the file exists, the size, a
    // preview for readable text, and the suggestions.
    void attachmentReview_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");    // empty: no file at the stored path
        QTest::addColumn<QStringList>("expected");
        const QString note = QStringLiteral("اقتراح: اربط هذا المرفق بملاحظة قصيرة توضّح محتواه ليسهل البحث لاحقًا.");
        const QString imageNote = QStringLiteral("اقتراح: يمكن لاحقًا إضافة OCR أو تحليل صور أشعة عبر خدمة AI خارجية.");
        const QString textKind = QStringLiteral("نوع الملف المتوقع: ملف نصي يمكن مراجعته مباشرة");
        const QString present = QStringLiteral("حالة الملف: موجود على الجهاز");
        const auto nameLine = [](const QString& name) { return QStringLiteral("اسم الملف: ") + name; };

        // Two letters repeated 90 times: 180 characters but 360 bytes in UTF-8, so the limit is
        // shown to count characters.
        const QString line180 = QString(QStringLiteral("سن")).repeated(90);
        const QByteArray long400 = QString(QStringLiteral("أ")).repeated(400).toUtf8();    // 800 bytes
        // 800 bytes / 1024 = 0.78, shown as 0.8 KB. The three dots mark that text was cut off.
        QTest::newRow("400 characters are cut at 180")
            << QStringLiteral("notes.txt") << long400
            << QStringList{nameLine(QStringLiteral("notes.txt")), textKind, present, QStringLiteral("الحجم التقريبي: 0.8 KB"),
                           QStringLiteral("معاينة النص: ") + QString(QStringLiteral("أ")).repeated(180) + QStringLiteral("..."),
                           note};
        // The line break stands in place of character 100, so 100 + 1 + 79 gives exactly 180 once
        // the break becomes a space and the outer blanks go; no dots may follow. The file has 3 +
        // 200 + 1 + 158 + 3 = 365 bytes, shown as 0.4 KB.
        QTest::newRow("exactly 180 characters, lines joined and trimmed")
            << QStringLiteral("a.TXT")
            << QByteArray("\n  ") + line180.left(100).toUtf8() + "\n" + line180.mid(101).toUtf8() + QByteArray(" \n\n")
            << QStringList{nameLine(QStringLiteral("a.TXT")), textKind, present, QStringLiteral("الحجم التقريبي: 0.4 KB"),
                           QStringLiteral("معاينة النص: ") + line180.left(100) + QLatin1Char(' ') + line180.mid(101), note};
        // The first byte can never occur in UTF-8. The preview line is left out entirely, and the
        // rest of the review stays.
        QTest::newRow("not UTF-8: no preview")
            << QStringLiteral("bad.txt") << QByteArray("\xff\xfe\xfa broken")
            << QStringList{nameLine(QStringLiteral("bad.txt")), textKind, present, QStringLiteral("الحجم التقريبي: 0.0 KB"), note};
        // The kind comes from the part after the last dot, in any case of letters, even when the
        // file is missing. A missing file shows "0 KB", not "0.0 KB".
        QTest::newRow("capitalised image extension, missing file")
            << QStringLiteral("scan.final.JPG") << QByteArray()
            << QStringList{nameLine(QStringLiteral("scan.final.JPG")),
                           QStringLiteral("نوع الملف المتوقع: صورة حالة أو صورة مستند"),
                           QStringLiteral("حالة الملف: غير موجود في المسار الحالي"), QStringLiteral("الحجم التقريبي: 0 KB"),
                           note, imageNote};
        QTest::newRow("pdf") << QStringLiteral("report.pdf") << QByteArray(2048, 'x')
                             << QStringList{nameLine(QStringLiteral("report.pdf")),
                                            QStringLiteral("نوع الملف المتوقع: مستند PDF يحتاج فتحًا ومراجعة يدوية"), present,
                                            QStringLiteral("الحجم التقريبي: 2.0 KB"), note};
        // The content is plain text, but without an extension the file is general and gets no
        // preview.
        QTest::newRow("no extension") << QStringLiteral("README") << QByteArray("hello")
                                      << QStringList{nameLine(QStringLiteral("README")),
                                                     QStringLiteral("نوع الملف المتوقع: ملف عام"), present,
                                                     QStringLiteral("الحجم التقريبي: 0.0 KB"), note};
    }

    void attachmentReview()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        test::TestClinic clinic;
        // The stored name differs from file_name, so the name line must come from the attachment's
        // record and not from the path.
        const QString path = QDir(clinic.folder()).filePath(QStringLiteral("stored-") + fileName);
        // The file object ends with this block, which closes it and writes its data out before the
        // review reads the path.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const AiMessage review = OlvaAiService(clinic.repo())
                                     .reviewAttachment({{QStringLiteral("file_name"), fileName},
                                                        {QStringLiteral("stored_path"), path}});
        QCOMPARE(review.text, QStringLiteral("تحليل المرفق:"));
        QCOMPARE(review.lines, expected);
    }

    // A file of more than 8 MiB whose last byte is invalid UTF-8 must still get a preview taken
    // from its start.
    void largeTextFilePreviewsItsStart()
    {
        test::TestClinic clinic;
        const QString path = QDir(clinic.folder()).filePath(QStringLiteral("big.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray block = QByteArray(1024 * 1024, ' ') + "\n";
        // The 300 blanks are more than the 180 characters of a preview, so they must be trimmed
        // before the text is cut, or nothing would be left to show.
        file.write(QByteArray(300, ' ') + "بداية" + QByteArray(1000, 'x'));
        for (int i = 0; i < 8; ++i)
            file.write(block);
        file.write("\xff");    // never reached, so it cannot spoil the preview
        // Writes out what is still buffered, so that the service finds the complete file.
        file.close();
        const QStringList lines = OlvaAiService(clinic.repo())
                                      .reviewAttachment({{QStringLiteral("file_name"), QStringLiteral("big.txt")},
                                                         {QStringLiteral("stored_path"), path}})
                                      .lines;
        // The word has 5 letters, so 175 of the 1000 x's fill the preview up to 180 before the
        // dots.
        QCOMPARE(lines.at(4), QStringLiteral("معاينة النص: بداية") + QString(175, QLatin1Char('x')) + QStringLiteral("..."));
    }
};

// Runs the tests on a core application without a window system, so they need no display.
QTEST_GUILESS_MAIN(TestAiService)
#include "tst_ai_service.moc"
