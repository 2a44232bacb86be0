/*
 * Builds the form for one new visit and records it through the repository. The constructor lays
 * out the widgets and hands the starting lines to the draft list, whose change signal leads to a
 * pass that asks the repository which lines were billed before and sets the save button, the
 * marks, the invoice switch and its hint from the answer. The user's own choice for the switch is
 * kept apart from what the switch shows, so forcing it off loses nothing. Saving reads the widgets
 * as they then stand, records the visit and shows its numbers before the page closes.
 */
#include "ui/screens/patient_detail/visit_create_screen.h"

#include "core/format/format.h"
#include "ui/screens/patient_detail/draft_lines.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace clinic {

namespace {

// The colour goes through a style sheet, and its alpha is lost on the way: QColor built from a
// QRgb ignores it and name() writes only red, green and blue, so 0xff336699 becomes "#336699".
QLabel* wrapped(const QString& text, const QFont& font, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(color).name()));
    return label;
}

// "الكمية: 1.0  •  السعر: 150.00", marked when the line places a lab order.
DocumentLine visitLine(const ClinicRepo::LineItem& item)
{
    // Handed to the draft list as a function, so it must depend on the item alone. Whether a line
    // was billed before is not known here; linesChanged adds that through setMarks.
    DocumentLine line;
    line.title = item.procedureName;
    line.subtitle = qtyAndPriceText(item.qty, item.price);
    if (item.labOrder)
        line.subtitle += QStringLiteral(" • طلب معمل");
    line.actionIcon = QStringLiteral("close");
    line.actionToolTip = QStringLiteral("حذف");
    return line;
}

// linesChanged picks among these three hints. This one also serves when there are no lines and
// when the billing check failed, since both leave it with an empty answer.
const QString kInvoiceHint = QStringLiteral("عند الحفظ يتم إنشاء فاتورة مرتبطة بنفس الجلسة وخطة العلاج والطبيب");
const QString kSomeBilledHint =
    QStringLiteral("عند الحفظ تُنشأ فاتورة بالبنود غير المفوترة فقط؛ البنود المفوترة من قبل تُسجَّل منفذة دون رسوم جديدة");
const QString kAllBilledHint =
    QStringLiteral("كل بنود الجلسة مفوترة من قبل، فلا تُنشأ فاتورة جديدة؛ تُسجَّل البنود منفذة دون رسوم جديدة");
const QString kBilledMark = QStringLiteral("مفوتر من قبل: دون رسوم جديدة");

// "تم حفظ الجلسة VIS-000012 والفاتورة INV-000034": the numbers the save drew, which the editor
// never showed. Without them when they cannot be read: the visit is saved all the same.
QString savedText(const ClinicRepo& repo, qint64 visitId)
{
    // Runs after the visit is recorded, so a failed read must not escape: it would make a finished
    // save look like a failed one.
    Row visit;
    try {
        visit = repo.getVisit(visitId);
    } catch (const std::exception&) {
        return QStringLiteral("تم حفظ الجلسة");
    }
    // An empty number is taken to mean that no invoice was made, and the message says so: with the
    // switch off it ends in "دون فاتورة".
    const QString invoiceNo = text(visit, QStringLiteral("invoice_no"));
    return QStringLiteral("تم حفظ الجلسة ") + isolatedLtr(text(visit, QStringLiteral("visit_no"))) +
           (invoiceNo.isEmpty() ? QStringLiteral(" دون فاتورة") : QStringLiteral(" والفاتورة ") + isolatedLtr(invoiceNo));
}

} // namespace

// The order inside matters: every widget that linesChanged touches must exist before it is called
// near the end, and the starting lines are already in the list by the time its signal is
// connected.
VisitCreateScreen::VisitCreateScreen(ClinicRepo& repo, qint64 patientId, qint64 caseId, const Doctor& doctor,
                                     const ClinicRepo::LineItems& items, QWidget* parent)
    : EditorPage(QStringLiteral("إنشاء جلسة"), parent), repo_(repo), patientId_(patientId), caseId_(caseId),
      doctorId_(doctor.id)
{
    setObjectName(QStringLiteral("visitCreateScreen"));

    QWidget* content = nullptr;
    QVBoxLayout* column = scrollingBody(content);
    doctor_ = doctorField(QStringLiteral("الطبيب (اختياري)"), doctor.name, content);
    note_ = noteEdit(2, QStringLiteral("noteField"), content);

    auto* invoiceRow = new QHBoxLayout;
    invoiceRow->setSpacing(12);
    auto* invoiceTexts = new QVBoxLayout;
    invoiceTexts->setSpacing(2);
    invoiceTexts->addWidget(wrapped(QStringLiteral("اعتبار الجلسة فاتورة تلقائياً"), AppTheme::font(15, QFont::DemiBold),
                                    colors::onSurface, content));
    invoiceHint_ = wrapped(kInvoiceHint, AppTheme::font(13), colors::muted, content);
    invoiceHint_->setObjectName(QStringLiteral("autoInvoiceHint"));
    invoiceTexts->addWidget(invoiceHint_);
    autoInvoice_ = new SwitchButton(content);
    autoInvoice_->setObjectName(QStringLiteral("autoInvoiceSwitch"));
    // Set before the toggled signal is connected, so it has to agree with the initial value of
    // autoInvoiceWanted_, which is true as well.
    autoInvoice_->setChecked(true);
    invoiceRow->addLayout(invoiceTexts, 1);
    invoiceRow->addWidget(autoInvoice_, 0, Qt::AlignVCenter);

    auto* linesCard = new CardFrame(content);
    auto* cardColumn = new QVBoxLayout(linesCard);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->setSpacing(8);
    auto* cardHead = new QHBoxLayout;
    cardHead->setSpacing(8);
    auto* headTexts = new QVBoxLayout;
    headTexts->setSpacing(2);
    headTexts->addWidget(wrapped(QStringLiteral("بنود الجلسة"), AppTheme::font(16, QFont::Bold), colors::onSurface, linesCard));
    headTexts->addWidget(wrapped(QStringLiteral("يمكن إضافة إجراءات علاجية أو طلب معمل ضمن الجلسة"), AppTheme::font(13),
                                 colors::muted, linesCard));
    QPushButton* addLabOrder = AppTheme::iconButton(QStringLiteral("science"), QStringLiteral("طلب معمل"),
                                                    AppTheme::ButtonKind::Tonal, QStringLiteral("addLabOrderButton"), linesCard);
    QPushButton* addItem = AppTheme::iconButton(QStringLiteral("add"), QStringLiteral("إجراء"), AppTheme::ButtonKind::Tonal,
                                                QStringLiteral("addItemButton"), linesCard);
    cardHead->addLayout(headTexts, 1);
    cardHead->addWidget(addLabOrder, 0, Qt::AlignVCenter);
    cardHead->addWidget(addItem, 0, Qt::AlignVCenter);
    lines_ = new DraftLines(items, visitLine, linesCard);
    lines_->setEmptyText(QStringLiteral("أضف إجراءات للجلسة"));
    cardColumn->addLayout(cardHead);
    cardColumn->addWidget(lines_);

    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), content);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    AppTheme::setButtonKind(cancel, AppTheme::ButtonKind::Text);
    saveButton_ = new QPushButton(AppTheme::icon(QStringLiteral("save"), Qt::white), QStringLiteral("حفظ"), content);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setIconSize(QSize(18, 18));
    saveButton_->setCursor(Qt::PointingHandCursor);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(saveButton_);

    column->addWidget(doctor_);
    column->addWidget(withCaption(QStringLiteral("ملاحظة"), note_, content));
    column->addLayout(invoiceRow);
    column->addWidget(linesCard);
    column->addLayout(actions);
    column->addStretch(1);

    // Neither add button is connected in this constructor. Both go to the draft list together with
    // the repository, and what they add comes back through itemsChanged.
    lines_->offerDialogs(repo_, addItem, addLabOrder);
    connect(lines_, &DraftLines::itemsChanged, this, &VisitCreateScreen::linesChanged);
    // A disabled switch can still be toggled by code. The check on isEnabled() keeps the forced
    // off state in linesChanged from overwriting what the user chose.
    connect(autoInvoice_, &QAbstractButton::toggled, this, [this](bool on) {
        if (autoInvoice_->isEnabled())
            autoInvoiceWanted_ = on;
    });
    // Called once by hand because the starting lines came with the constructor, before the signal
    // was connected. Without it the first view would have no marks and an unchecked billing state.
    linesChanged();
    connect(cancel, &QPushButton::clicked, this, [this] { leave(); });
    connect(saveButton_, &QPushButton::clicked, this, &VisitCreateScreen::save);
    setSaveButton(saveButton_);
}

// The screen is created without a parent and passed to push at once; the result returned is the
// one push gives.
bool VisitCreateScreen::open(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId, const Doctor& doctor,
                             const ClinicRepo::LineItems& items, std::function<void(bool saved)> onClosed)
{
    return push(from, new VisitCreateScreen(repo, patientId, caseId, doctor, items), std::move(onClosed));
}

// Works from the whole list each time instead of tracking single edits, so adding, removing or
// changing a line needs no separate handling. Example: answers {true, false} leave the switch
// alone and show the partly billed hint. Removing the second line gives {true}: the switch goes
// off and is disabled. Adding an unbilled line enables it again with the user's earlier choice.
void VisitCreateScreen::linesChanged()
{
    saveButton_->setEnabled(!lines_->items().isEmpty());
    // What the store will find when it records the visit; it works this out again then.
    QList<bool> billed;
    // A failed check is reported and the editor stays usable: the empty list then counts as
    // nothing billed, so no line is marked and the switch is not forced off.
    try {
        billed = repo_.visitLinesBilledBefore(caseId_, lines_->items());
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
    }
    lines_->setMarks(billed, kBilledMark);
    // The isEmpty() test is needed because an empty list contains no false either, and would
    // otherwise pass as fully billed.
    const bool allBilled = !billed.isEmpty() && !billed.contains(false);
    if (allBilled) {
        // Disable first, then uncheck: the toggled handler ignores changes while the switch is
        // disabled. In the other order it would store false as the user's wish.
        autoInvoice_->setEnabled(false);
        autoInvoice_->setChecked(false);
    } else if (!autoInvoice_->isEnabled()) {
        // Entered only when the switch was disabled, so an ordinary line change does not touch it.
        // The toggled signal sent here writes back the value just read from autoInvoiceWanted_,
        // which changes nothing.
        autoInvoice_->setEnabled(true);
        autoInvoice_->setChecked(autoInvoiceWanted_);
    }
    invoiceHint_->setText(allBilled ? kAllBilledHint : billed.contains(true) ? kSomeBilledHint : kInvoiceHint);
}

void VisitCreateScreen::save()
{
    // Repeats the rule behind the disabled button, so that a call arriving by another route cannot
    // record a visit without lines.
    if (lines_->items().isEmpty())
        return;
    saveAndClose(saveButton_, [this] {
        // If createVisit throws, the success message below is never reached. The switch is read as
        // shown, not from autoInvoiceWanted_, so a visit whose lines were all found billed asks
        // for no invoice even when the user had wanted one.
        const qint64 visitId = repo_.createVisit(patientId_, caseId_, doctor_->text(), note_->toPlainText(),
                                                 lines_->items(), autoInvoice_->isChecked(), doctorId_);
        // Said in the window before the page closes, so a failure of what its opener does next
        // is the message left on screen.
        Snackbar::showMessage(this, savedText(repo_, visitId));
    });
}

} // namespace clinic
