/*
 * Shows one treatment plan with its figures, items, linked movements and actions. The constructor
 * leaves only a placeholder; load() builds the widgets once, reads the items, hands them to
 * setItems() and then lets the movements read their own lists. setItems() feeds the same rows to
 * the plan's value, the table, the chart and the invoice button, so these agree. The actions open
 * dialogs or editors, and when something was stored the card emits changed() instead of updating
 * its own figures.
 */
#include "ui/screens/patient_detail/treatment_plan_card.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/plan_editors.h"
#include "ui/screens/patient_detail/plan_items_table.h"
#include "ui/screens/patient_detail/plan_linked_movements.h"
#include "ui/screens/patient_detail/plan_statement_dialog.h"
#include "ui/screens/patient_detail/plan_widgets.h"
#include "ui/screens/patient_detail/tooth_items_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_item_dialog.h"
#include "ui/screens/receipt_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/tooth_chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr int kStatWidth = 150;

// Table or chart: the last choice holds for every card until the program closes.
bool& chartChosen()
{
    // Shared by all cards: showChart() writes it through the reference, and build() reads it to
    // decide how a new card opens.
    static bool chosen = false;
    return chosen;
}
constexpr int kPlaceholderHeight = 560;

QPushButton* actionButton(const QString& icon, const QString& text, const QString& objectName,
                          AppTheme::ButtonKind kind, QWidget* parent)
{
    const bool filled = kind == AppTheme::ButtonKind::Filled;
    auto* button = new QPushButton(AppTheme::icon(icon, filled ? QColor(Qt::white) : QColor(colors::primary)), text, parent);
    button->setObjectName(objectName);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setButtonKind(button, kind);
    return button;
}

} // namespace

// The amount label starts empty and is filled by setAmount(), so the first figure and later ones
// are formatted in the same place.
PlanStat::PlanStat(const QString& caption, double amount, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("planStat"));
    setFixedWidth(kStatWidth);
    makeBorderedBox(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    column->addWidget(planLabel(caption, AppTheme::font(12), colors::muted, this));
    amount_ = planLabel(QString(), AppTheme::font(16, QFont::Bold), colors::onSurface, this);
    amount_->setObjectName(QStringLiteral("planStatAmount"));
    column->addWidget(amount_);
    setAmount(amount);
}

void PlanStat::setAmount(double amount)
{
    amount_->setText(moneyInRtlText(amount));
}

QString PlanStat::amountText() const
{
    return amount_->text();
}

// Only the placeholder exists after this. The other widgets are made in build(), so nothing that
// touches them, such as setItems() or showChart(), may run before load().
TreatmentPlanCard::TreatmentPlanCard(ClinicRepo& repo, qint64 patientId, const Row& plan, QWidget* parent)
    : CardFrame(parent), repo_(repo), patientId_(patientId), plan_(plan)
{
    setObjectName(QStringLiteral("treatmentPlanCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    // Until it is loaded the card holds only a progress bar, at about the height of a plan's card,
    // so the page has its length and the cards on screen are known before any is built.
    placeholder_ = new LinearProgress(this);
    column->addWidget(placeholder_, 0, Qt::AlignTop);
    setMinimumHeight(kPlaceholderHeight);
}

void TreatmentPlanCard::build()
{
    // Deleting the bar also takes it out of the layout. The minimum height has to go with it, or a
    // plan that needs less than 560 pixels would keep an empty stretch.
    delete placeholder_;
    placeholder_ = nullptr;
    setMinimumHeight(0);
    // The constructor gave the card a QVBoxLayout, which is what makes this cast valid.
    auto* column = static_cast<QVBoxLayout*>(layout());

    // Heading: icon, title with its two lines, and "تعديل الخطة" at the end.
    auto* icon = new QLabel(this);
    icon->setPixmap(AppTheme::icon(QStringLiteral("assignment")).pixmap(28, 28));
    // Only a null title is replaced by the general name; an empty string is not null and is shown
    // as it is.
    const QString title = plan_.value(QStringLiteral("title")).isNull() ? QStringLiteral("خطة علاج") : text(plan_, QStringLiteral("title"));
    QLabel* titleLabel = planLabel(title, AppTheme::font(19, QFont::Bold), colors::onSurface, this);
    titleLabel->setObjectName(QStringLiteral("planTitle"));
    QLabel* doctorLine = planLabel(QStringLiteral("الطبيب المعالج: ") + text(plan_, QStringLiteral("doctor_name")) +
                                   QStringLiteral(" • نسبة الطبيب: ") +
                                   moneyInRtlText(number(plan_, QStringLiteral("commission_percent"))) + QLatin1Char('%'),
                               AppTheme::font(13), colors::muted, this);
    doctorLine->setObjectName(QStringLiteral("planDoctorLine"));
    QLabel* numberLine = planLabel(QStringLiteral("رقم الخطة: ") + orDash(text(plan_, QStringLiteral("case_no"))) +
                                   QStringLiteral(" • الحالة: ") + text(plan_, QStringLiteral("status")),
                               AppTheme::font(13), colors::muted, this);
    numberLine->setObjectName(QStringLiteral("planNumberLine"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(titleLabel);
    titles->addWidget(doctorLine);
    titles->addWidget(numberLine);
    titles->addStretch(1);
    QPushButton* edit = actionButton(QStringLiteral("edit_note"), QStringLiteral("تعديل الخطة"),
                                     QStringLiteral("editPlanButton"), AppTheme::ButtonKind::Outlined, this);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(icon, 0, Qt::AlignTop);
    heading->addLayout(titles, 1);
    heading->addWidget(edit, 0, Qt::AlignTop);
    column->addLayout(heading);

    // The five figures.
    auto* figures = new QWidget(this);
    auto* figuresFlow = new FlowLayout(figures, 10);
    // The items have not been read yet, so the value is first worked out from an empty list and
    // setItems() sets it again. It is the only figure kept in a member; the four below are taken
    // from the plan's row once and stay as built.
    value_ = new PlanStat(QStringLiteral("قيمة الخطة"), ClinicRepo::planValue(plan_, {}), figures);
    figuresFlow->addWidget(value_);
    const std::pair<const char*, const char*> stats[] = {
        {"الفواتير", "total_billed"}, {"القبض", "total_paid"}, {"الرصيد", "balance"}, {"مستحق الطبيب", "doctor_share_paid"}};
    // The captions are Arabic and need decoding from UTF-8, while the keys are plain ASCII column
    // names.
    for (const auto& [caption, key] : stats)
        figuresFlow->addWidget(new PlanStat(QString::fromUtf8(caption), number(plan_, QString::fromLatin1(key)), figures));
    column->addWidget(figures);

    const QString notes = text(plan_, QStringLiteral("notes")).trimmed();
    if (!notes.isEmpty())
        column->addWidget(planNoticeBox(QStringLiteral("ملاحظات الخطة: ") + notes, QStringLiteral("planNotes"), this));

    // The items' heading with the choice of table or chart.
    tableButton_ = actionButton(QStringLiteral("view_list"), QStringLiteral("جدول"), QStringLiteral("planTableViewButton"),
                                AppTheme::ButtonKind::Text, this);
    chartButton_ = actionButton(QStringLiteral("view_module"), QStringLiteral("مخطط الأسنان"),
                                QStringLiteral("planChartViewButton"), AppTheme::ButtonKind::Text, this);
    auto* itemsHeading = new QHBoxLayout;
    itemsHeading->setSpacing(6);
    itemsHeading->addWidget(planLabel(QStringLiteral("بنود خطة العلاج"), AppTheme::font(15, QFont::Bold), colors::onSurface, this), 1);
    itemsHeading->addWidget(tableButton_);
    itemsHeading->addWidget(chartButton_);
    column->addLayout(itemsHeading);
    itemsTable_ = new PlanItemsTable(this);
    column->addWidget(itemsTable_);

    chartPage_ = new QWidget(this);
    auto* chartColumn = new QVBoxLayout(chartPage_);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(6);
    deciduous_ = new SwitchButton(chartPage_);
    deciduous_->setObjectName(QStringLiteral("deciduousSwitch"));
    deciduous_->setAccessibleName(QStringLiteral("الأسنان اللبنية"));
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(8);
    switchRow->addWidget(deciduous_);
    switchRow->addWidget(planLabel(QStringLiteral("الأسنان اللبنية"), AppTheme::font(13), colors::onSurface, chartPage_));
    switchRow->addStretch(1);
    chartColumn->addLayout(switchRow);
    chart_ = new ToothChart(chartPage_);
    chartColumn->addWidget(chart_);
    // Made without text; setItems() writes the count and decides whether the box is seen.
    withoutTooth_ = planNoticeBox(QString(), QStringLiteral("planItemsWithoutTooth"), chartPage_);
    chartColumn->addWidget(withoutTooth_);
    column->addWidget(chartPage_);
    // Has to come after both views and both buttons are made, since it changes all four.
    showChart(chartChosen());

    // Created here to take its place above the actions; it reads nothing until load() asks it to.
    movements_ = new TreatmentPlanLinkedMovements(repo_, patientId_, caseId(), this);
    column->addWidget(movements_);

    auto* actions = new QWidget(this);
    auto* actionsFlow = new FlowLayout(actions, 8);
    invoiceButton_ = actionButton(QStringLiteral("receipt_long"), QStringLiteral("فاتورة من الخطة"),
                                  QStringLiteral("planInvoiceButton"), AppTheme::ButtonKind::Filled, actions);
    QPushButton* visit = actionButton(QStringLiteral("medical_information"), QStringLiteral("جلسة علاج"),
                                      QStringLiteral("planVisitButton"), AppTheme::ButtonKind::Tonal, actions);
    QPushButton* receipt = actionButton(QStringLiteral("payments"), QStringLiteral("قبض من المريض"),
                                        QStringLiteral("planReceiptButton"), AppTheme::ButtonKind::Tonal, actions);
    QPushButton* statement = actionButton(QStringLiteral("account_balance_wallet"), QStringLiteral("كشف الخطة"),
                                          QStringLiteral("planStatementButton"), AppTheme::ButtonKind::Text, actions);
    actionsFlow->addWidget(invoiceButton_);
    actionsFlow->addWidget(visit);
    actionsFlow->addWidget(receipt);
    actionsFlow->addWidget(statement);
    column->addWidget(actions);

    connect(tableButton_, &QPushButton::clicked, this, [this] { showChart(false); });
    connect(chartButton_, &QPushButton::clicked, this, [this] { showChart(true); });
    // setItems() moves only the switch, and the chart follows it through this connection, just as
    // it does for a person's click.
    connect(deciduous_, &SwitchButton::toggled, this,
            [this](bool on) { chart_->setDentition(on ? Dentition::Deciduous : Dentition::Permanent); });
    connect(chart_, &ToothChart::toothActivated, this, &TreatmentPlanCard::showTooth);
    connect(edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(plan_); });
    connect(invoiceButton_, &QPushButton::clicked, this, [this] { openEditor(ClinicRepo::PlanDocument::Invoice); });
    connect(visit, &QPushButton::clicked, this, [this] { openEditor(ClinicRepo::PlanDocument::Visit); });
    connect(receipt, &QPushButton::clicked, this, &TreatmentPlanCard::newReceipt);
    connect(statement, &QPushButton::clicked, this, &TreatmentPlanCard::showStatement);
}

qint64 TreatmentPlanCard::caseId() const
{
    return integer(plan_, QStringLiteral("id"));
}

void TreatmentPlanCard::load()
{
    // Later calls do nothing, so the widgets are not built twice. The flag is set before the read,
    // which means a failed read is not tried again by calling load() once more.
    if (loaded_)
        return;
    loaded_ = true;
    build();
    Rows items;
    try {
        items = repo_.listTreatmentPlanItems(caseId());
    } catch (const std::exception&) {
        // A failed read shows the card without items.
    }
    // Runs after a failed read too, with an empty list, so the value, both views and the invoice
    // button are still set.
    setItems(items);
    movements_->load();
}

void TreatmentPlanCard::setItems(const Rows& items)
{
    items_ = items;
    value_->setAmount(ClinicRepo::planValue(plan_, items_));
    itemsTable_->setItems(items_);
    chart_->setItems(items_);
    // A plan on milk teeth only opens on them.
    const TeethItems& teeth = chart_->teethItems();
    // Items on teeth 55 and 54 alone turn the switch on. Items on 55 and 16 leave it off because
    // one tooth is permanent, and so does a plan with no item on a tooth.
    deciduous_->setChecked(teeth.anyOn(Dentition::Deciduous) && !teeth.anyOn(Dentition::Permanent));
    withoutTooth_->setText(QStringLiteral("بنود لا تحمل رقم سن (تظهر في الجدول فقط): %1").arg(teeth.withoutTooth()));
    // These items have no place on the chart, so their number is given under it. With none, the
    // box is hidden instead of showing a zero.
    withoutTooth_->setVisible(teeth.withoutTooth() > 0);
    // An invoice from the plan needs at least one item to draw on.
    invoiceButton_->setEnabled(!items_.isEmpty());
}

void TreatmentPlanCard::showChart(bool chart)
{
    // Remembered before the views are switched, so cards built later open the same way.
    chartChosen() = chart;
    itemsTable_->setVisible(!chart);
    chartPage_->setVisible(chart);
    // The tonal button marks the view on screen and the plain text one the view that can be
    // chosen.
    AppTheme::setButtonKind(tableButton_, chart ? AppTheme::ButtonKind::Text : AppTheme::ButtonKind::Tonal);
    AppTheme::setButtonKind(chartButton_, chart ? AppTheme::ButtonKind::Tonal : AppTheme::ButtonKind::Text);
}

void TreatmentPlanCard::showTooth(int fdi)
{
    // The card may be deleted while either dialog is open, so this guard is tested after each one
    // before a member is used again.
    QPointer<TreatmentPlanCard> self(this);
    // The order of the tests matters: the dialog runs first, and only then can `self` tell whether
    // the card is still there. Closing the dialog without asking for a new item ends here.
    if (!ToothItemsDialog::view(this, fdi, chart_->teethItems().itemsOf(fdi)) || !self)
        return;
    // The item dialog receives the tooth as text, 16 becoming "16", and a function that adds the
    // finished item to the stored plan. An empty result means that nothing was added.
    const std::optional<ClinicRepo::PlanItem> added = TreatmentPlanItemDialog::createForTooth(
        this, repo_, QString::number(fdi),
        [this](const ClinicRepo::PlanItem& item) { addItemToStoredPlan(repo_, caseId(), item); });
    // The new item is not put into items_ here; the signal leaves it to the listener to bring the
    // display up to date.
    if (added && self)
        Q_EMIT changed();
}

void TreatmentPlanCard::openEditor(ClinicRepo::PlanDocument document)
{
    QPointer<TreatmentPlanCard> self(this);
    // The editor reports through a callback instead of a return value. The callback holds the
    // guarded pointer, not `this`, so an answer that comes after the card is gone does nothing,
    // and neither does closing without saving.
    openPlanEditor(this, repo_, patientId_, caseId(), text(plan_, QStringLiteral("doctor_name")), document,
                   [self](bool saved) {
                       if (saved && self)
                           Q_EMIT self->changed();
                   });
}

void TreatmentPlanCard::newReceipt()
{
    // The plan is already known here, so no chooser is needed. The paid total and the balance on
    // the card are not touched; only the signal tells that they may have changed.
    if (ReceiptDialog::createForPatient(this, repo_, patientId_, caseId()))
        Q_EMIT changed();
}

void TreatmentPlanCard::showStatement()
{
    Rows statement;
    try {
        // The second argument limits the patient's statement to this plan. It is read before the
        // dialog is made, so a failure shows its reason and opens nothing.
        statement = repo_.patientStatement(patientId_, caseId());
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    // The printed chart is offered only if at least one item sits on a tooth, going by the items
    // last given to the chart.
    runModal(new TreatmentPlanStatementDialog(repo_, plan_, statement, !chart_->teethItems().isEmpty(), window()));
}

} // namespace clinic
