/*
 * Turns clinic records and figures into Arabic chat messages. ask() trims the question, walks an
 * ordered route table and hands over to one answer method, which reads the repository and formats
 * its result as a heading with bullet lines. dashboardAlerts() builds weighted insights that the
 * alerts route flattens into text, while summarizePatient() and reviewAttachment() are entered
 * directly with an id or a row. The helpers at the top format quantities and read the start of
 * text files. The methods are const and share just the repository reference, so they can be called
 * in any order.
 */
#include "ai/services/ai_service.h"

#include "core/format/format.h"
#include "core/repo/fixed_words.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace clinic {

namespace {

const QString kBullet = QStringLiteral(" • ");

// Counted in QString characters after decoding, not in bytes of the file; the read limit below is
// in bytes.
const int kPreviewLength = 180;
// A preview needs only the start of a file; this bounds what a huge text file costs.
const qint64 kPreviewReadLimit = 1024 * 1024;
// With full chunks the limit is reached after 64 reads (1024 KB / 16 KB).
const qint64 kPreviewChunk = 16 * 1024;

// A stored real in its plain numeric form, always with a decimal part: 5 -> "5.0", 2.5 -> "2.5".
QString realText(double value)
{
    // The shortest form keeps just the digits needed to read back the same double, so 0.1 does not
    // become 0.1000000000000000055; 'f' rules out an exponent.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// A null quantity shows as "0", while a stored zero goes through realText() and shows as "0.0".
QString quantityText(const Row& move)
{
    const QVariant qty = move.value(QStringLiteral("qty"));
    return qty.isNull() ? QStringLiteral("0") : realText(qty.toDouble());
}

// Has the shape of a predicate so that summarizePatient() can pass it to std::any_of; which
// statuses count is decided by the shared word list, not here.
bool awaitsReceipt(const Row& labOrder)
{
    return words::labOrderCanBeReceived(text(labOrder, QStringLiteral("status")));
}

// The file's text with line feeds turned into spaces, trimmed and cut to the preview length
// ("..." when cut); nothing when it cannot be read as UTF-8 text. Reads in chunks and stops as
// soon as the cut is certain, so a large file costs no more than its beginning.
std::optional<QString> textPreview(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One decoder serves the whole file because it remembers an unfinished character between
    // calls. An Arabic letter takes two bytes in UTF-8 and may be split across two chunks; a fresh
    // decoder per chunk would break it.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString content;
    qint64 consumed = 0;
    bool longer = false;
    // The limit matters for a file that opens with a long run of blanks: they never satisfy the
    // cut, so without it the loop would read to the end. Such a file yields an empty preview.
    while (consumed < kPreviewReadLimit) {
        // An empty chunk means either the end of the file or a failed read; the error check after
        // the loop tells them apart.
        const QByteArray chunk = file.read(kPreviewChunk);
        if (chunk.isEmpty())
            break;
        consumed += chunk.size();
        content += decoder.decode(chunk);
        // Bytes that are not valid UTF-8 reject the file, but just those read so far count: bad
        // bytes beyond the point where the loop stops go unnoticed.
        if (decoder.hasError())
            return std::nullopt;
        content.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Leading spaces are trimmed away, so only what follows the first visible character
        // counts towards the cut; past it, one more visible character means "longer".
        const QString start = content.trimmed();
        if (start.size() > kPreviewLength && !start.mid(kPreviewLength).trimmed().isEmpty()) {
            longer = true;
            break;
        }
    }
    // Text gathered before a read error is dropped, so a partial read is not shown as the whole
    // content.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const QString preview = content.trimmed();
    // A text of 180 characters is returned unchanged; one of 181 becomes its first 180 plus "...",
    // so the result can hold 183 characters.
    if (longer || preview.size() > kPreviewLength)
        return preview.left(kPreviewLength) + QStringLiteral("...");
    return preview;
}

} // namespace

// Substring matching lets one keyword cover words with attached prefixes: "مخزون" is found in
// "المخزون". Diacritics are not folded, which is why a spelling with a shadda needs its own entry
// in the routes. An empty word list matches nothing.
bool OlvaAiService::containsAny(const QString& text, const QStringList& words)
{
    return std::any_of(words.cbegin(), words.cend(), [&](const QString& word) { return text.contains(word); });
}

AiMessage OlvaAiService::ask(const QString& question) const
{
    const QString q = question.trimmed();
    // Handled before the routes, since a blank question matches no keyword and would otherwise get
    // the longer help text.
    if (q.isEmpty())
        return AiMessage::fromAssistant(QStringLiteral("اكتب سؤالك وسأحلل بيانات النظام الحالية."));

    // Pairs keywords with a pointer to a const member function, which the loop below calls on this
    // object. The table is static, so its string lists are built on the first question and reused
    // by later ones.
    struct Route {
        QStringList words;
        AiMessage (OlvaAiService::*answer)() const;
    };
    // Tried in this order; the first route with a word in the question answers.
    static const Route routes[] = {
        {{QStringLiteral("تنبيه"), QStringLiteral("تنبيهات"), QStringLiteral("مخاطر"), QStringLiteral("مشاكل")},
         &OlvaAiService::alertsAnswer},
        // Before the appointments: "who did not come to their appointment".
        {{QStringLiteral("لم يحضر"), QStringLiteral("لم يحضروا"), QStringLiteral("غياب"), QStringLiteral("تغيب"),
          QStringLiteral("تغيّب")},
         &OlvaAiService::missedThisWeekAnswer},
        // Before the report, whose words ("اليوم") a question about today's appointments holds.
        {{QStringLiteral("موعد"), QStringLiteral("مواعيد"), QStringLiteral("المواعيد")}, &OlvaAiService::appointmentsTodayAnswer},
        {{QStringLiteral("مخزون"), QStringLiteral("صنف"), QStringLiteral("الأصناف")}, &OlvaAiService::stockAnswer},
        {{QStringLiteral("مرضى"), QStringLiteral("مريض"), QStringLiteral("المرضى")}, &OlvaAiService::patientsAnswer},
        {{QStringLiteral("معمل"), QStringLiteral("مختبر"), QStringLiteral("المعامل")}, &OlvaAiService::laboratoriesAnswer},
        {{QStringLiteral("تقرير"), QStringLiteral("ملخص"), QStringLiteral("اليوم"), QStringLiteral("الرئيسية")},
         &OlvaAiService::reportAnswer},
    };
    // Table order settles questions that match several routes: "تقرير المخزون" holds a stock word
    // and a report word, and stock answers because its row comes first. A new route must be placed
    // with such overlaps in mind.
    for (const Route& route : routes) {
        if (containsAny(q, route.words))
            return (this->*route.answer)();
    }
    return AiMessage::fromAssistant(QStringLiteral(
        "أفهم حاليًا الأسئلة المتعلقة بالمرضى، المواعيد، التقارير، المعامل، المخزون، والتنبيهات. "
        "جرّب سؤالاً مثل: لخص المرضى أو مواعيد اليوم أو اعرض التنبيهات الذكية."));
}

AiMessage OlvaAiService::appointmentsTodayAnswer() const
{
    // "Today" is the local date of the machine running the program, taken once for the whole
    // answer.
    const ClinicRepo::AppointmentDay day = repo_.appointmentDay(QDate::currentDate());
    if (day.byStatus.isEmpty())
        return AiMessage::fromAssistant(QStringLiteral("لا توجد مواعيد اليوم."));
    QStringList lines;
    // Walking the fixed status list, not the map, gives the lines a stable order. A status outside
    // that list would get no line.
    for (const QString& status : words::appointmentStatuses()) {
        // value() yields 0 for a status with no entry, so statuses without appointments are left
        // out.
        if (const int count = day.byStatus.value(status); count > 0)
            lines << status + QStringLiteral(": ") + QString::number(count);
    }
    // The time is cut out by position: in "YYYY-MM-DD HH:MM:SS" the hour starts at index 11 and
    // five characters give "HH:MM". Another layout of starts_at would show the wrong piece.
    for (const Row& next : day.next)
        lines << QStringLiteral("التالي: ") + text(next, QStringLiteral("starts_at")).mid(11, 5) + kBullet
                     + text(next, QStringLiteral("patient_name")) + kBullet + text(next, QStringLiteral("doctor_name"))
                     + kBullet + orDash(text(next, QStringLiteral("reason")));
    // Reached when the day has appointments but none still to come, unlike the early return above
    // for a day without any.
    if (day.next.isEmpty())
        lines << QStringLiteral("لا مواعيد محجوزة متبقية اليوم");
    // The heading tells the user that cancelled appointments are excluded, so day.total has to
    // keep being counted that way.
    return AiMessage::fromAssistant(QStringLiteral("مواعيد اليوم عدا الملغاة: ") + QString::number(day.total), lines);
}

AiMessage OlvaAiService::missedThisWeekAnswer() const
{
    // The clinic's week so far: Saturday to today.
    const QDate today = QDate::currentDate();
    // On a Saturday both ends of the range are the same day.
    const QDate weekStart = clinicWeekStart(today);
    QStringList lines;
    for (const Row& a : repo_.listAppointments(weekStart, today)) {
        if (text(a, QStringLiteral("status")) != words::kAppointmentMissed)
            continue;
        // The first 16 characters keep the date and the time to the minute. The date is needed
        // here because the list can span several days, whereas today's answer shows the time
        // alone.
        lines << text(a, QStringLiteral("starts_at")).left(16) + kBullet + text(a, QStringLiteral("patient_name"))
                     + kBullet + orDash(text(a, QStringLiteral("patient_phone"))) + kBullet
                     + text(a, QStringLiteral("doctor_name"));
    }
    // Shared by both outcomes, so the user sees which period was searched even when nobody missed
    // an appointment.
    const QString since = QStringLiteral(" (منذ السبت ") + weekStart.toString(Qt::ISODate) + QStringLiteral(")");
    if (lines.isEmpty())
        return AiMessage::fromAssistant(QStringLiteral("لم يتغيّب أحد عن موعده هذا الأسبوع") + since + QLatin1Char('.'));
    return AiMessage::fromAssistant(QStringLiteral("من لم يحضر موعده هذا الأسبوع") + since + QStringLiteral(": ")
                                        + QString::number(lines.size()),
                                    lines);
}

// The heading is never left without lines, because dashboardAlerts() returns at least one insight.
// Severity is dropped here; just title and details reach the chat.
AiMessage OlvaAiService::alertsAnswer() const
{
    QStringList lines;
    for (const AiInsight& insight : dashboardAlerts())
        lines << insight.title + QStringLiteral(": ") + insight.details;
    return AiMessage::fromAssistant(QStringLiteral("هذه أهم الملاحظات الذكية الحالية داخل النظام:"), lines);
}

AiMessage OlvaAiService::stockAnswer() const
{
    const Rows moves = repo_.listStockMoves(12);
    // The low-stock count comes first and is shown even when it is zero.
    QStringList lines{QStringLiteral("عدد الأصناف منخفضة الكمية: ") + QString::number(repo_.lowStockCount())};
    // mid() returns what there is when fewer than five moves exist, so with no moves the answer
    // holds the count alone.
    for (const Row& move : moves.mid(0, 5)) {
        lines << text(move, QStringLiteral("dt")) + kBullet + text(move, QStringLiteral("item_name"))
                     + QStringLiteral(" • كمية ") + quantityText(move) + QStringLiteral(" • مرجع ")
                     + nullAsDash(move.value(QStringLiteral("ref_type")));
    }
    return AiMessage::fromAssistant(QStringLiteral("تحليل سريع للمخزون:"), lines);
}

AiMessage OlvaAiService::patientsAnswer() const
{
    // Figures read by the store in one statement: a clinic of any size answers at once.
    const Row overview = repo_.patientsOverview();
    const qint64 patients = integer(overview, QStringLiteral("patients"));
    // Stops before the summary, which would otherwise show zeros and no newest patient.
    if (patients == 0)
        return AiMessage::fromAssistant(QStringLiteral("لا يوجد مرضى مسجلون بعد في قاعدة البيانات."));
    return AiMessage::fromAssistant(
        QStringLiteral("ملخص المرضى الحالي:"),
        {QStringLiteral("إجمالي المرضى: ") + QString::number(patients),
         QStringLiteral("مرضى عليهم أرصدة: ") + QString::number(integer(overview, QStringLiteral("owing"))),
         QStringLiteral("آخر مريض مضاف: ") + nullAsDash(overview.value(QStringLiteral("newest_name")))});
}

AiMessage OlvaAiService::laboratoriesAnswer() const
{
    const Row overview = repo_.labOrdersOverview();
    QStringList lines{QStringLiteral("إجمالي الطلبات: ") + QString::number(integer(overview, QStringLiteral("orders"))),
                      QStringLiteral("طلبات غير مستلمة: ") + QString::number(integer(overview, QStringLiteral("unreceived")))};
    // The key's presence decides whether there is a pending order to show. A present but null
    // order number still gets its line, with a dash in place of the number.
    if (overview.contains(QStringLiteral("order_no"))) {
        lines << QStringLiteral("أحدث طلب معلّق: ") + nullAsDash(overview.value(QStringLiteral("order_no"))) + kBullet
                     + nullAsDash(overview.value(QStringLiteral("work_type")));
    }
    return AiMessage::fromAssistant(QStringLiteral("وضع المعامل الحالي:"), lines);
}

AiMessage OlvaAiService::reportAnswer() const
{
    // One read supplies all four lines. The patient count is taken as a whole number, while the
    // other three go through moneyInRtlText() so that amounts display properly inside
    // right-to-left text.
    const Row kpis = repo_.dashboardKpis();
    return AiMessage::fromAssistant(
        QStringLiteral("الملخص التنفيذي الحالي:"),
        {QStringLiteral("عدد المرضى: ") + QString::number(integer(kpis, QStringLiteral("patients"))),
         QStringLiteral("فواتير اليوم: ") + moneyInRtlText(number(kpis, QStringLiteral("inv_today"))),
         QStringLiteral("قبض اليوم: ") + moneyInRtlText(number(kpis, QStringLiteral("rcp_today"))),
         QStringLiteral("رصيد المرضى: ") + moneyInRtlText(number(kpis, QStringLiteral("ar_total")))});
}

// Runs three independent checks, each adding at most one insight, so the result holds one to three
// entries. Order follows the checks, not severity: a lab notice of info weight can precede a
// receivable warning.
QList<AiInsight> OlvaAiService::dashboardAlerts() const
{
    QList<AiInsight> alerts;

    const int lowItems = repo_.lowStockCount();
    // Four low items give a warning, five or more a critical alert; this is the one check that can
    // reach critical.
    if (lowItems > 0) {
        alerts << AiInsight{QStringLiteral("تنبيه مخزون"),
                            QStringLiteral("يوجد ") + QString::number(lowItems)
                                + QStringLiteral(" صنفًا تحت الحد الأدنى ويحتاج مراجعة شراء أو تحويل."),
                            lowItems >= 5 ? AiSeverity::critical : AiSeverity::warning};
    }

    const qint64 unreceived = repo_.unreceivedLabOrderCount();
    // One or two unreceived orders are informational, three or more a warning.
    if (unreceived > 0) {
        alerts << AiInsight{QStringLiteral("أوامر معامل معلّقة"),
                            QStringLiteral("لديك ") + QString::number(unreceived)
                                + QStringLiteral(" طلب معمل غير مستلم، يفضّل متابعة المختبرات اليوم."),
                            unreceived >= 3 ? AiSeverity::warning : AiSeverity::info};
    }

    const Row debtor = repo_.topPatientBalance();
    // An empty row means there is no patient to report; the amount itself is not compared with any
    // threshold here.
    if (!debtor.isEmpty()) {
        alerts << AiInsight{QStringLiteral("أعلى رصيد على مريض"),
                            nullAsDash(debtor.value(QStringLiteral("name"))) + QStringLiteral(" عليه ")
                                + moneyInRtlText(number(debtor, QStringLiteral("balance")))
                                + QStringLiteral("، ويُنصح بمتابعة تحصيله."),
                            AiSeverity::warning};
    }

    // Added just when no check fired, which keeps the list from ever being empty; alertsAnswer()
    // relies on that.
    if (alerts.isEmpty()) {
        alerts << AiInsight{QStringLiteral("الوضع مستقر"),
                            QStringLiteral("لا توجد مؤشرات حرجة الآن. تابع إضافة الزيارات والفواتير أولاً بأول."),
                            AiSeverity::info};
    }
    return alerts;
}

AiMessage OlvaAiService::summarizePatient(qint64 patientId) const
{
    const Row patient = repo_.getPatient(patientId);
    // An unknown id ends here, before the record lists are read.
    if (patient.isEmpty())
        return AiMessage::fromAssistant(QStringLiteral("لم أتمكن من العثور على ملف المريض."));

    // The lists are read in full although just their sizes, and the lab orders' statuses, are used
    // below. The balance comes from the repository and is not recomputed from invoices and
    // receipts, so the rule for it stays in one place.
    const Rows invoices = repo_.listInvoices(patientId);
    const Rows receipts = repo_.listReceipts(patientId);
    const Rows visits = repo_.listVisits(patientId);
    const Rows attachments = repo_.listAttachments(patientId);
    const Rows labOrders = repo_.listLabOrders(patientId);
    const double balance = repo_.patientBalance(patientId);

    QStringList advice;
    // A zero or negative balance brings no collection advice, though the figure is still shown
    // among the lines.
    if (balance > 0)
        advice << QStringLiteral("يوجد رصيد مستحق على المريض، يُفضل مراجعة التحصيل أو ربط القبض بفاتورة محددة.");
    if (visits.isEmpty())
        advice << QStringLiteral("لا توجد جلسات مسجلة، يفضّل توثيق أول زيارة علاجية لهذا المريض.");
    if (attachments.isEmpty())
        advice << QStringLiteral("لا توجد مرفقات، أضف صورًا أو ملفات للحالة لتسهيل المتابعة.");
    // One waiting order is enough, and several still produce a single piece of advice.
    if (std::any_of(labOrders.cbegin(), labOrders.cend(), awaitsReceipt))
        advice << QStringLiteral("لدى المريض طلب معمل غير مستلم، تابع المختبر قبل الموعد القادم.");
    // Guarantees at least one recommendation, so the summary does not end on bare figures.
    if (advice.isEmpty())
        advice << QStringLiteral("الملف متوازن مبدئيًا، استمر في تحديث الجلسات والمرفقات بعد كل زيارة.");

    QStringList lines{
        QStringLiteral("الكود: ") + nullAsDash(patient.value(QStringLiteral("code"))) + QStringLiteral(" • الهاتف: ")
            + nullAsDash(patient.value(QStringLiteral("phone"))),
        QStringLiteral("العمر: ") + nullAsDash(patient.value(QStringLiteral("age"))) + QStringLiteral(" • الجنس: ")
            + nullAsDash(patient.value(QStringLiteral("gender"))),
        QStringLiteral("عدد الفواتير: ") + QString::number(invoices.size()),
        QStringLiteral("عدد سندات القبض: ") + QString::number(receipts.size()),
        QStringLiteral("عدد الجلسات: ") + QString::number(visits.size()),
        QStringLiteral("عدد المرفقات: ") + QString::number(attachments.size()),
        QStringLiteral("عدد طلبات المعمل: ") + QString::number(labOrders.size()),
        QStringLiteral("الرصيد الحالي: ") + moneyInRtlText(balance),
    };
    // Advice follows the eight lines of facts, giving nine lines or more in total.
    lines << advice;
    return AiMessage::fromAssistant(
        QStringLiteral("هذا ملخص ذكي لملف ") + text(patient, QStringLiteral("name")) + QStringLiteral(":"), lines);
}

AiMessage OlvaAiService::reviewAttachment(const Row& attachment) const
{
    const QString fileName = text(attachment, QStringLiteral("file_name"));
    const QString storedPath = text(attachment, QStringLiteral("stored_path"));
    // The type is judged by the displayed file name, not by the stored path or the content.
    // "Scan.JPG" gives "jpg", "a.tar.gz" gives "gz", and a name without a dot gives an empty
    // extension, which falls through to the general kind.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    const bool isImage = QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp")}
                             .contains(extension);

    QString kind = QStringLiteral("ملف عام");
    if (isImage)
        kind = QStringLiteral("صورة حالة أو صورة مستند");
    else if (extension == QLatin1String("pdf"))
        kind = QStringLiteral("مستند PDF يحتاج فتحًا ومراجعة يدوية");
    else if (extension == QLatin1String("txt") || extension == QLatin1String("csv"))
        kind = QStringLiteral("ملف نصي يمكن مراجعته مباشرة");

    const QFileInfo file(storedPath);
    // False for a missing path and also for a directory; the size and the preview below both
    // depend on it.
    const bool exists = file.isFile();
    // Kilobytes of 1024 bytes with one decimal: 1536 bytes show as "1.5".
    const QString size = exists ? QString::number(file.size() / 1024.0, 'f', 1) : QStringLiteral("0");

    QStringList lines{
        QStringLiteral("اسم الملف: ") + fileName,
        QStringLiteral("نوع الملف المتوقع: ") + kind,
        QStringLiteral("حالة الملف: ")
            + (exists ? QStringLiteral("موجود على الجهاز") : QStringLiteral("غير موجود في المسار الحالي")),
        QStringLiteral("الحجم التقريبي: ") + size + QStringLiteral(" KB"),
    };
    // A csv file is described as text above but gets no preview; just txt does.
    if (exists && extension == QLatin1String("txt")) {
        const std::optional<QString> preview = textPreview(storedPath);
        // An unreadable file and a blank one are treated alike: the preview line is left out and
        // the rest of the review stands.
        if (preview && !preview->isEmpty())
            lines << QStringLiteral("معاينة النص: ") + *preview;
    }
    lines << QStringLiteral("اقتراح: اربط هذا المرفق بملاحظة قصيرة توضّح محتواه ليسهل البحث لاحقًا.");
    if (isImage)
        lines << QStringLiteral("اقتراح: يمكن لاحقًا إضافة OCR أو تحليل صور أشعة عبر خدمة AI خارجية.");
    return AiMessage::fromAssistant(QStringLiteral("تحليل المرفق:"), lines);
}

} // namespace clinic
