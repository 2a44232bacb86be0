/*
 * Builds the labels once from the patient row and draws them, then reads the balance, the plans
 * and the next appointment when control is back in the event loop, and draws again. Name, file
 * number and phone are set in the constructor alone; draw() sets the texts that depend on the
 * later reads. Independently of the data, arrange() moves the same widgets between a tall and a
 * compact grid. followWindowHeight() chooses between them when the header is shown and when its
 * window is resized, with compact_ holding the arrangement in force.
 */
#include "ui/screens/patient_detail/patient_header.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/appointments/appointment_text.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace clinic {

namespace {
constexpr int kAvatar = 64;
constexpr int kCompactAvatar = 44;

QLabel* label(const QString& objectName, const QFont& font, QRgb color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(color).name()));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // At the start edge whatever the text's own direction (a Latin name, a file number).
    l->setAlignment(QStyle::visualAlignment(parent->layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}
} // namespace

PatientHeader::PatientHeader(ClinicRepo& repo, qint64 patientId, const Row& patient, QWidget* parent)
    : QWidget(parent), repo_(repo), patientId_(patientId), patient_(patient)
{
    setObjectName(QStringLiteral("patientHeader"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // #patientHeader selector keeps the background and the border off the child labels.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#patientHeader { background: %1; border-bottom: 1px solid %2; }")
                      .arg(QColor(colors::surface).name(), QColor(colors::outline).name()));

    avatar_ = new QLabel(avatarText(text(patient, QStringLiteral("name"))), this);
    avatar_->setObjectName(QStringLiteral("patientAvatar"));
    avatar_->setAlignment(Qt::AlignCenter);

    name_ = label(QStringLiteral("patientName"), AppTheme::font(22, QFont::Bold), colors::onSurface, this);
    name_->setText(text(patient, QStringLiteral("name")));
    codePhone_ = label(QStringLiteral("patientCodePhone"), AppTheme::font(14), colors::muted, this);
    // Right-to-left marks keep the file number first (at the right) and the phone after it,
    // although both are Latin text that would otherwise run together left to right. The
    // separator stays when there is no phone.
    const QString mark(QChar(0x200F));
    codePhone_->setText(mark + text(patient, QStringLiteral("code")) + QStringLiteral("  •  ") + mark +
                        text(patient, QStringLiteral("phone")));
    doctor_ = label(QStringLiteral("patientDoctor"), AppTheme::font(14), colors::onSurface, this);
    plan_ = label(QStringLiteral("patientPlan"), AppTheme::font(14), colors::onSurface, this);
    appointment_ = label(QStringLiteral("patientNextAppointment"), AppTheme::font(14, QFont::Medium), colors::primary, this);

    balanceCaption_ = label(QStringLiteral("balanceCaption"), AppTheme::font(13), colors::muted, this);
    balanceCaption_->setText(QStringLiteral("الرصيد"));
    balanceLabel_ = label(QStringLiteral("patientBalance"), AppTheme::font(26, QFont::Bold), colors::onSurface, this);
    assistant_ = new QPushButton(AppTheme::icon(QStringLiteral("auto_awesome")), QStringLiteral("AI"), this);
    assistant_->setObjectName(QStringLiteral("assistantButton"));
    assistant_->setIconSize(QSize(18, 18));
    AppTheme::setButtonKind(assistant_, AppTheme::ButtonKind::Outlined);
    assistant_->setToolTip(QStringLiteral("المساعد الذكي للمريض"));
    assistant_->setCursor(Qt::PointingHandCursor);
    connect(assistant_, &QPushButton::clicked, this, [this] { AiAssistantScreen::open(this, repo_, patientId_); });

    identity_ = new QGridLayout;
    identity_->setHorizontalSpacing(16);
    identity_->setVerticalSpacing(2);
    figures_ = new QGridLayout;
    figures_->setHorizontalSpacing(12);
    figures_->setVerticalSpacing(2);

    row_ = new QHBoxLayout(this);
    row_->setSpacing(16);
    row_->addWidget(avatar_, 0, Qt::AlignTop);
    row_->addLayout(identity_, 1);
    row_->addLayout(figures_);
    // The header is not yet in its final window here, so the tall form is only a start;
    // showEvent() corrects it once the window's height is known. The widgets must exist before
    // this call, as arrange() touches all of them.
    arrange(false);

    // With nothing read yet this shows a balance of 0 and hides the plan and the appointment.
    draw();
    // The reads wait for the event loop, so they do not hold up the constructor. With this as the
    // context object, the call is dropped if the header is deleted first.
    QTimer::singleShot(0, this, &PatientHeader::load);
}

// Takes the widgets out of both grids and puts the same ones back in other cells, so their texts,
// colours and hidden state carry over. The first call finds the grids empty, where removing does
// nothing.
void PatientHeader::arrange(bool compact)
{
    compact_ = compact;
    for (QLabel* widget : {name_, codePhone_, doctor_, plan_, appointment_})
        identity_->removeWidget(widget);
    for (QWidget* widget : std::initializer_list<QWidget*>{balanceCaption_, balanceLabel_, assistant_})
        figures_->removeWidget(widget);
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    if (compact) {
        // Three rows: the name with its file number and phone, the doctor with the plan, the
        // next appointment; the assistant beside the balance.
        identity_->addWidget(name_, 0, 0, start);
        identity_->addWidget(codePhone_, 0, 1, start);
        identity_->addWidget(doctor_, 1, 0, start);
        identity_->addWidget(plan_, 1, 1, start);
        identity_->addWidget(appointment_, 2, 0, 1, 2, start);
        // The name keeps its natural width and the spare width goes to the second column, so the
        // file number stays beside the name.
        identity_->setColumnStretch(0, 0);
        identity_->setColumnStretch(1, 1);
        figures_->addWidget(balanceCaption_, 0, 0, Qt::AlignHCenter);
        figures_->addWidget(balanceLabel_, 1, 0, Qt::AlignHCenter);
        // Spans both rows of the second column, level with the caption and the balance together.
        figures_->addWidget(assistant_, 0, 1, 2, 1, Qt::AlignVCenter);
    } else {
        identity_->addWidget(name_, 0, 0, start);
        identity_->addWidget(codePhone_, 1, 0, start);
        identity_->addWidget(doctor_, 2, 0, start);
        identity_->addWidget(plan_, 3, 0, start);
        identity_->addWidget(appointment_, 4, 0, start);
        // A grid keeps its column stretches between calls, so both are set in either branch;
        // otherwise the compact form's stretch would stay on the second column, which is unused
        // here.
        identity_->setColumnStretch(0, 1);
        identity_->setColumnStretch(1, 0);
        figures_->addWidget(balanceCaption_, 0, 0, Qt::AlignHCenter);
        figures_->addWidget(balanceLabel_, 1, 0, Qt::AlignHCenter);
        figures_->addWidget(assistant_, 2, 0, Qt::AlignHCenter);
    }
    // Size and corner radius must change together: half the side makes the square a circle, 64
    // with radius 32 or 44 with radius 22.
    const int avatar = compact ? kCompactAvatar : kAvatar;
    avatar_->setFixedSize(avatar, avatar);
    avatar_->setFont(AppTheme::font(compact ? 18 : 26, QFont::Bold));
    avatar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                               .arg(QColor(colors::tint).name(), QColor(colors::primary).name())
                               .arg(avatar / 2));
    row_->setContentsMargins(20, compact ? 8 : 16, 20, compact ? 8 : 16);
}

// The header can be shown in a different window than before, so the event filter is moved to the
// current one. The QPointer becomes null when the old window is destroyed, and then there is
// nothing to remove.
void PatientHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (window() != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    // Needed even when the window is the same: it gives the first show its right form without
    // waiting for a resize.
    followWindowHeight();
}

bool PatientHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        followWindowHeight();
    // The event is only observed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void PatientHeader::followWindowHeight()
{
    const bool low = window()->height() <= kCompactWindowHeight;
    // Rearranges only when the limit is crossed: going from 801 to 800 makes the header compact,
    // while going from 800 to 700 leaves it alone.
    if (low != compact_)
        arrange(low);
}

QString PatientHeader::avatarText(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Must come before at(0), which needs at least one character. A name of spaces alone ends here
    // too, while "  Sara" gives "S".
    if (trimmed.isEmpty())
        return QStringLiteral("؟");
    // A character outside the basic plane takes two code units.
    return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1);
}

// Both names are trimmed before the test, so one made of spaces counts as missing. The first draw
// passes an empty plan, so a patient without a doctor shows "غير محدد" until load() brings the
// plan's doctor.
QString PatientHeader::doctorText(const Row& patient, const Row& currentPlan)
{
    QString doctor = text(patient, QStringLiteral("doctor_name")).trimmed();
    if (doctor.isEmpty())
        doctor = text(currentPlan, QStringLiteral("doctor_name")).trimmed();
    return doctor.isEmpty() ? QStringLiteral("غير محدد") : doctor;
}

QString PatientHeader::nextAppointmentText(const Row& appointment)
{
    if (appointment.isEmpty())
        return {};
    return QStringLiteral("الموعد القادم: ") + appointmentWhenText(appointment) + QStringLiteral(" • الطبيب: ") +
           orDash(text(appointment, QStringLiteral("doctor_name")));
}

// Zero and a credit are not owed: 0.004 rounds to 0.00 and gives false, 0.01 gives true, -50 gives
// false.
bool PatientHeader::balanceOwed() const
{
    // Judged on the two decimals shown, so a rounding remainder never paints "0.00" as owed.
    return round2(balance_) > 0;
}

void PatientHeader::load()
{
    try {
        balance_ = repo_.patientBalance(patientId_);
        const Rows plans = repo_.listCases(patientId_);
        // The first row in the repository's order counts as the current plan; first() must not be
        // called on an empty list.
        currentPlan_ = plans.isEmpty() ? Row() : plans.first();
        nextAppointment_ = repo_.nextAppointment(patientId_);
    } catch (const std::exception&) {
        // A failed read leaves the header as first drawn: balance 0, no plan and no appointment.
        balance_ = 0;
        // The reads fill the members one after another, so a failure in the last one comes after
        // the others are set. All three are reset, so the header never mixes read and unread
        // figures.
        currentPlan_.clear();
        nextAppointment_.clear();
    }
    draw();
}

void PatientHeader::draw()
{
    doctor_->setText(QStringLiteral("الطبيب المعالج: ") + doctorText(patient_, currentPlan_));
    const QString planTitle = text(currentPlan_, QStringLiteral("title")).trimmed();
    plan_->setText(QStringLiteral("خطة العلاج: ") + planTitle);
    // A hidden label gives up its place in the grid, so a patient without a plan gets no line with
    // a bare caption; the appointment below is treated the same way.
    plan_->setVisible(!planTitle.isEmpty());
    appointment_->setText(nextAppointmentText(nextAppointment_));
    appointment_->setVisible(!nextAppointment_.isEmpty());
    balanceLabel_->setText(moneyInRtlText(balance_));
    // Replaces the colour given when the label was made, and is set in both cases so that the
    // colour follows the balance at each draw.
    balanceLabel_->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(balanceOwed() ? colors::orange : colors::onSurface).name()));
}

} // namespace clinic
