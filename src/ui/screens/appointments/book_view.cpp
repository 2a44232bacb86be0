/*
 * Runs the appointment page: it holds the date, the mode and the rows last read, and turns them
 * into a BookLayout for the grid. A change of date, mode or week doctor marks a new page and asks
 * for a read; read fetches the rows, and showRows lays them out, sets the scroll position and
 * emits shown. The all-doctors switch and a change of one appointment reach showRows without
 * reading the whole page. Clicks, drops and menu requests from the grid arrive queued, so their
 * handlers look up the column or the appointment in the book the grid holds by then.
 */
#include "ui/screens/appointments/book_view.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/appointments/appointment_dialog.h"
#include "ui/screens/appointments/appointment_text.h"
#include "ui/screens/appointments/block_actions.h"
#include "ui/screens/appointments/book_grid.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/date_time_fields.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/read_when_shown.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/switch_button.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

QToolButton* barButton(const QString& icon, const QString& toolTip, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppTheme::icon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(toolTip);
    // The button shows only an icon, so its name for a screen reader has to be set.
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* labelled(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* caption = new QLabel(label, row);
    caption->setFont(AppTheme::font(14));
    caption->setBuddy(control);
    layout->addWidget(caption);
    // The layout makes the control a child of row, so showBarOfMode hides caption and control
    // together by hiding the row.
    layout->addWidget(control);
    return row;
}

} // namespace

BookView::BookView(ClinicRepo& repo, QWidget* parent)
    : QWidget(parent), repo_(repo), date_(QDate::currentDate()), hours_(WorkingHours::defaults())
{
    setObjectName(QStringLiteral("bookView"));
    buildBar();
    progress_ = new LinearProgress(this);
    progress_->setObjectName(QStringLiteral("bookProgress"));
    progress_->hide();
    grid_ = new BookGrid(this);
    grid_->setEmptyText(QStringLiteral("لا يوجد أطباء بعد: أضف طبيباً من قسم الأطباء والحالات ثم احجز المواعيد هنا"));
    actions_ = new BlockActions(repo_, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bookBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 8);
    barLayout->setSpacing(6);
    barLayout->addWidget(previous_);
    barLayout->addWidget(today_);
    barLayout->addWidget(next_);
    barLayout->addSpacing(8);
    barLayout->addWidget(picker_);
    barLayout->addSpacing(12);
    barLayout->addWidget(title_);
    barLayout->addStretch(1);
    barLayout->addWidget(allDoctorsRow_);
    barLayout->addWidget(doctorRow_);
    column->addWidget(bar);
    column->addWidget(progress_);
    column->addWidget(grid_, 1);

    // The grid's signals come from inside its mouse events; what they open runs after them.
    connect(grid_, &BookGrid::slotClicked, this, &BookView::book, Qt::QueuedConnection);
    connect(grid_, &BookGrid::moveRequested, this, &BookView::move, Qt::QueuedConnection);
    connect(grid_, &BookGrid::editRequested, actions_, &BlockActions::edit, Qt::QueuedConnection);
    connect(grid_, &BookGrid::menuRequested, this, &BookView::openMenu, Qt::QueuedConnection);
    // A changed appointment is read alone and swapped into the rows in hand; bookStale asks for
    // the whole page.
    connect(actions_, &BlockActions::changed, this, &BookView::replaceRow);
    connect(actions_, &BlockActions::bookStale, this, &BookView::refresh);

    // reader_ must exist before anything calls refresh, and the first read is requested last, once
    // the bar, the progress line and the grid it uses are in place.
    reader_ = new ReadWhenShown(this, [this] { progress_->show(); }, [this] { read(); });
    showBarOfMode();
    reader_->request();
}

void BookView::buildBar()
{
    // For a right-to-left reader, back points to the right.
    previous_ = barButton(QStringLiteral("chevron_right"), QStringLiteral("السابق"), QStringLiteral("previousButton"), this);
    next_ = barButton(QStringLiteral("chevron_left"), QStringLiteral("التالي"), QStringLiteral("nextButton"), this);
    today_ = new QPushButton(this);
    today_->setObjectName(QStringLiteral("todayButton"));
    today_->setText(QStringLiteral("اليوم"));
    today_->setAccessibleName(QStringLiteral("اليوم"));
    today_->setCursor(Qt::PointingHandCursor);
    AppTheme::setButtonKind(today_, AppTheme::ButtonKind::Outlined);
    picker_ = newDateField(date_, QStringLiteral("التاريخ"), QStringLiteral("bookDatePicker"), this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("bookTitle"));
    title_->setFont(AppTheme::font(17, QFont::DemiBold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::primary).name()));

    allDoctors_ = new SwitchButton(this);
    allDoctors_->setObjectName(QStringLiteral("allDoctorsSwitch"));
    allDoctors_->setAccessibleName(QStringLiteral("كل الأطباء"));
    allDoctorsRow_ = labelled(QStringLiteral("كل الأطباء"), allDoctors_, this);
    doctor_ = new QComboBox(this);
    doctor_->setObjectName(QStringLiteral("weekDoctorCombo"));
    doctor_->setAccessibleName(QStringLiteral("الطبيب"));
    doctor_->setMinimumContentsLength(14);
    doctor_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    doctorRow_ = labelled(QStringLiteral("الطبيب"), doctor_, this);

    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(today_, &QPushButton::clicked, this, [this] { setDate(QDate::currentDate()); });
    connect(picker_, &QDateEdit::dateChanged, this, &BookView::setDate);
    // No read is needed: rows_ was read for the day without naming a doctor, so the layout alone
    // decides which columns show.
    connect(allDoctors_, &SwitchButton::toggled, this, [this] { showRows(true); });
    // activated comes only from the user's own choice, so the changes fillDoctorChoice makes do
    // not come back here.
    connect(doctor_, &QComboBox::activated, this, [this](int index) { setWeekDoctor(doctor_->itemData(index).toLongLong()); });
}

void BookView::showBarOfMode()
{
    // To be called after a change of mode_ or date_, since the title and the tooltips are worked
    // out from them.
    const bool day = mode_ == Mode::Day;
    allDoctorsRow_->setVisible(day);
    doctorRow_->setVisible(!day);
    previous_->setToolTip(day ? QStringLiteral("اليوم السابق") : QStringLiteral("الأسبوع السابق"));
    previous_->setAccessibleName(previous_->toolTip());
    next_->setToolTip(day ? QStringLiteral("اليوم التالي") : QStringLiteral("الأسبوع التالي"));
    next_->setAccessibleName(next_->toolTip());
    if (day) {
        title_->setText(appointmentDayText(date_));
    } else {
        const QDate first = clinicWeekStart(date_);
        title_->setText(QStringLiteral("الأسبوع من %1 إلى %2")
                            .arg(isolatedLtr(first.toString(QStringLiteral("yyyy-MM-dd"))),
                                 isolatedLtr(first.addDays(6).toString(QStringLiteral("yyyy-MM-dd")))));
    }
}

void BookView::setMode(Mode mode)
{
    if (mode == mode_)
        return;
    // The week of the doctor whose appointment was chosen in the day.
    if (mode == Mode::Week && grid_->selectedAppointment())
        weekDoctor_ = integer(rowOf(*grid_->selectedAppointment()), QStringLiteral("doctor_id"));
    mode_ = mode;
    // Makes the coming read choose an opening position instead of keeping the scroll values of the
    // page before.
    firstShowOfPage_ = true;
    showBarOfMode();
    refresh();
}

void BookView::setDate(const QDate& date)
{
    if (!date.isValid() || date == date_)
        return;
    date_ = date;
    {
        // Without this the picker's dateChanged would call back into setDate when the date came
        // from a button or from outside.
        const QSignalBlocker quiet(picker_);
        picker_->setDate(date);
    }
    firstShowOfPage_ = true;
    showBarOfMode();
    refresh();
}

void BookView::setWeekDoctor(qint64 doctorId)
{
    if (weekDoctor_ == doctorId)
        return;
    // The combo is not touched here: fillDoctorChoice selects this doctor during the week's read,
    // or falls back to the first one offered when he is not in doctors_.
    weekDoctor_ = doctorId;
    firstShowOfPage_ = true;
    refresh();
}

void BookView::step(int direction)
{
    // date_ need not be the first day of its week: a step in the week view keeps the weekday, and
    // clinicWeekStart finds the week around it.
    setDate(date_.addDays(mode_ == Mode::Day ? direction : 7 * direction));
}

void BookView::refresh()
{
    // firstShowOfPage_ is left as it is, so a plain refresh keeps the scroll position while one
    // that follows a change of page does not.
    reader_->request();
}

int BookView::reads() const
{
    return reader_->reads();
}

void BookView::read()
{
    try {
        hours_ = repo_.clinicProfile().workingHours;
        doctors_ = repo_.listDoctors();
        if (mode_ == Mode::Day) {
            rows_ = repo_.listAppointments(date_, date_);
        } else {
            // Comes before the appointments are read, as it may replace weekDoctor_ or empty it;
            // with no doctor the week has no rows.
            fillDoctorChoice();
            const QDate first = clinicWeekStart(date_);
            rows_ = weekDoctor_ ? repo_.listAppointments(first, first.addDays(6), *weekDoctor_) : Rows();
        }
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        // The rows in hand may belong to another page and must not show under the date now in the
        // bar. showRows still runs, with no appointments, so shown is emitted after a failure too.
        rows_.clear();
    }
    progress_->hide();
    showRows(!firstShowOfPage_);
}

void BookView::fillDoctorChoice()
{
    const QSignalBlocker quiet(doctor_);
    doctor_->clear();
    for (const Row& doctor : doctors_) {
        const qint64 id = integer(doctor, QStringLiteral("id"));
        // An inactive doctor is offered only while his week is the one chosen; an empty
        // weekDoctor_ equals no id.
        if (integer(doctor, QStringLiteral("is_active")) != 0 || id == weekDoctor_)
            doctor_->addItem(text(doctor, QStringLiteral("name")), id);
    }
    if (!weekDoctor_ || doctor_->findData(*weekDoctor_) < 0)
        weekDoctor_ = doctor_->count() > 0 ? std::optional<qint64>(doctor_->itemData(0).toLongLong()) : std::nullopt;
    doctor_->setCurrentIndex(weekDoctor_ ? doctor_->findData(*weekDoctor_) : -1);
}

void BookView::showRows(bool keepPlace)
{
    BookLayout layout = mode_ == Mode::Day
                            ? BookLayout::ofDay(date_, rows_, doctors_, allDoctors_->isChecked(), hours_)
                            : BookLayout::ofWeek(clinicWeekStart(date_), weekDoctor_.value_or(0), rows_, hours_);
    // Taken before setBook replaces the content they measure; a scroll bar clamps them later if
    // its range has shrunk.
    const int across = grid_->horizontalScrollBar()->value();
    const int down = grid_->verticalScrollBar()->value();
    grid_->setBook(std::move(layout));
    if (keepPlace) {
        grid_->horizontalScrollBar()->setValue(across);
        grid_->verticalScrollBar()->setValue(down);
    } else {
        // A new page opens at the first appointment, or at the time now on today's page.
        const BookLayout& shown = grid_->book();
        bool today = false;
        for (const BookColumn& column : shown.columns)
            today = today || column.day == QDate::currentDate();
        // Today's page opens an hour before now: at 10:20 it scrolls to minute 560, which is
        // 09:20. On other pages the earliest start has to be searched for, because blocks are
        // sorted by column first, and the first column may begin at 12:00 while the second begins
        // at 09:00. A page without blocks opens at its first row.
        int minute = shown.hours.firstMinute;
        if (today)
            minute = minuteOfDay(QTime::currentTime()) - 60;
        else if (!shown.blocks.isEmpty())
            minute = std::min_element(shown.blocks.cbegin(), shown.blocks.cend(), [](const BookBlock& a, const BookBlock& b) {
                         return a.startMinute < b.startMinute;
                     })->startMinute;
        grid_->horizontalScrollBar()->setValue(0);
        grid_->scrollToMinute(minute);
    }
    firstShowOfPage_ = false;
    Q_EMIT shown();
}

void BookView::replaceRow(qint64 appointmentId)
{
    Row current;
    try {
        current = repo_.getAppointment(appointmentId);
    } catch (const std::exception&) {
        refresh();   // the whole page, with its own failure shown
        return;
    }
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (integer(rows_[i], QStringLiteral("id")) != appointmentId)
            continue;
        // An edit may have taken it to another day, or to another doctor's week.
        if (current.isEmpty() || !onPage(current))
            rows_.removeAt(i);
        else
            rows_[i] = current;
        break;
    }
    // Runs even when no row matched: setting the book again also ends a move still drawn where it
    // was dropped.
    showRows(true);
}

bool BookView::onPage(const Row& appointment) const
{
    const QDate day = dateTimeOfIso(text(appointment, QStringLiteral("starts_at"))).date();
    if (mode_ == Mode::Day)
        return day == date_;
    // The same seven days, first to first + 6, that read asks for and ofWeek lays out, with the
    // same 0 for no doctor as in showRows.
    const QDate first = clinicWeekStart(date_);
    return integer(appointment, QStringLiteral("doctor_id")) == weekDoctor_.value_or(0) && day >= first && day <= first.addDays(6);
}

Row BookView::rowOf(qint64 appointmentId) const
{
    const BookBlock* block = grid_->book().block(appointmentId);
    // Returned as a copy, so a caller can keep it while a new book is set, which would leave the
    // block pointer dangling.
    return block ? block->row : Row();
}

void BookView::book(int column, int minute)
{
    // The book may have been replaced by one with fewer columns between the click and this call.
    if (column < 0 || column >= grid_->book().columns.size())
        return;
    const BookColumn& slot = grid_->book().columns[column];
    // `minute` counts from midnight, so 570 becomes 09:30.
    const QDateTime start(slot.day, QTime(0, 0).addSecs(qint64(minute) * 60));
    // A new appointment needs a whole read, since replaceRow only swaps or removes rows already in
    // hand.
    if (AppointmentDialog::create(this, repo_, slot.doctorId > 0 ? std::optional<qint64>(slot.doctorId) : std::nullopt, start))
        refresh();
}

void BookView::move(qint64 appointmentId, int column, int minute)
{
    const Row row = rowOf(appointmentId);
    // A way out without a move has to call cancelPendingMove, because the grid keeps drawing the
    // block where it was dropped until then or until the next setBook.
    if (row.isEmpty() || column < 0 || column >= grid_->book().columns.size()) {
        grid_->cancelPendingMove();
        return;
    }
    const BookColumn& target = grid_->book().columns[column];
    const QDateTime start(target.day, QTime(0, 0).addSecs(qint64(minute) * 60));
    if (!actions_->move(row, start, target.doctorId))
        grid_->cancelPendingMove();   // back in its place; the reason is in the snackbar
}

void BookView::openMenu(qint64 appointmentId, const QPoint& globalPos)
{
    // Empty when the appointment has left the page since the click, and then no menu opens.
    const Row row = rowOf(appointmentId);
    if (!row.isEmpty())
        actions_->menuFor(row)->popup(globalPos);
}

} // namespace clinic
