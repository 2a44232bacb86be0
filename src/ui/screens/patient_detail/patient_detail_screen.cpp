#include "ui/screens/patient_detail/patient_detail_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/patient_edit_dialog.h"
#include "ui/screens/patient_detail/patient_file_tab.h"
#include "ui/screens/patient_detail/patient_header.h"
#include "ui/screens/patient_detail/patient_tabs.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

PatientDetailScreen::PatientDetailScreen(ClinicRepo& repo, qint64 patientId, QWidget* parent)
    : PageFrame(QStringLiteral("ملف المريض"), parent), repo_(repo), patientId_(patientId)
{
    setObjectName(QStringLiteral("patientDetailScreen"));
    QToolButton* edit = appBar()->addIconButton(QStringLiteral("edit"), QStringLiteral("تعديل"), QStringLiteral("editPatientAction"));
    QToolButton* remove = appBar()->addIconButton(QStringLiteral("delete"), QStringLiteral("حذف"), QStringLiteral("deletePatientAction"));
    connect(edit, &QToolButton::clicked, this, &PatientDetailScreen::editPatient);
    connect(remove, &QToolButton::clicked, this, &PatientDetailScreen::deletePatient);
    reload();
}

bool PatientDetailScreen::open(QWidget* from, ClinicRepo& repo, qint64 patientId, std::function<void()> onClosed)
{
    NavigationStack* stack = NavigationStack::of(from);
    if (!stack)
        return false;
    stack->push(new PatientDetailScreen(repo, patientId), [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed)
            onClosed();
    });
    return true;
}

void PatientDetailScreen::reload()
{
    ++generation_;
    if (tabs_) {
        refreshPatient();
        return;
    }
    auto* ring = new ProgressRing;
    ring->setObjectName(QStringLiteral("patientLoading"));
    setBody(centredPage(ring));
    // The page paints its progress first; the patient is read right after. A later reload
    // supersedes a read still waiting for an older generation.
    runAfterNextPaint(this, [this, generation = generation_] { showPatient(generation); });
}

void PatientDetailScreen::showPatient(int generation)
{
    if (generation != generation_)
        return;
    Row patient;
    try {
        patient = repo_.getPatient(patientId_);
    } catch (const std::exception&) {
        // A failed read shows like a missing patient.
    }
    if (patient.isEmpty()) {
        showMissing();
        return;
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PatientHeader(repo_, patientId_, patient, body);
    column->addWidget(header_);

    tabs_ = new QTabWidget(body);
    tabs_->setObjectName(QStringLiteral("patientTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setDrawBase(false);
    const PatientFileContext file{repo_, patientId_, [self = QPointer<PatientDetailScreen>(this)] {
                                      if (self)
                                          self->reload();
                                  }};
    for (const PatientTab& tab : patientTabs())
        tabs_->addTab(tab.create(file), tab.label);
    tabs_->setCurrentIndex(qBound(0, currentTab_, tabs_->count() - 1));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { currentTab_ = index; });
    column->addWidget(tabs_, 1);
    setBody(body);
}

void PatientDetailScreen::refreshPatient()
{
    // Every tab stays and reads again (the one in view now, the others when next shown): a view
    // opened from one of them may be open and saving, and returns into it when closed.
    for (int i = 0; i < tabs_->count(); ++i) {
        if (auto* tab = qobject_cast<PatientFileTab*>(tabs_->widget(i)))
            tab->refresh();
    }
    Row patient;
    try {
        patient = repo_.getPatient(patientId_);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // the header stays as it was
        return;
    }
    if (patient.isEmpty()) {
        showMissing();
        return;
    }
    // The header opens no dialog: a new one, drawn from the patient read now, takes its place.
    auto* header = new PatientHeader(repo_, patientId_, patient);
    delete body()->layout()->replaceWidget(header_, header);
    delete header_;
    header_ = header;
}

void PatientDetailScreen::showMissing()
{
    tabs_ = nullptr;
    header_ = nullptr;
    auto* missing = new QLabel(QStringLiteral("غير موجود"));
    missing->setObjectName(QStringLiteral("patientMissing"));
    missing->setFont(AppTheme::font(16));
    missing->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    setBody(centredPage(missing));
}

void PatientDetailScreen::editPatient()
{
    Row patient;
    try {
        patient = repo_.getPatient(patientId_);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    if (patient.isEmpty())
        return;
    // False as well when the file went away while the dialog was open.
    if (runModal(new PatientEditDialog(repo_, patientId_, patient, this)))
        reload();
}

void PatientDetailScreen::deletePatient()
{
    if (!ConfirmDialog::confirm(this, QStringLiteral("حذف المريض"),
                            QStringLiteral("هل أنت متأكد؟ قد يفشل الحذف إذا كان للمريض فواتير/حركات مرتبطة."),
                            QStringLiteral("حذف")))
        return;
    try {
        repo_.deletePatient(patientId_);
    } catch (const std::exception& error) {
        // Refused while invoices or other records point to the patient: the file stays as it is.
        Snackbar::showFailure(this, error);
        return;
    }
    NavigationStack* stack = NavigationStack::of(this);
    if (stack && stack->top() == this)
        stack->pop();
}

} // namespace clinic
