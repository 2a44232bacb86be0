/*
 * Puts the book and the recall list on two stacked pages behind three tabs. The day and week tabs
 * share one BookView and differ only in its mode, so the date and the data stay with that one
 * widget. Tab clicks and outside calls both go through showTab(), which keeps the tab bar, the
 * page and the print button in step. A booking made from the floating button refreshes both pages.
 */
#include "ui/screens/appointments/appointments_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/print/print_documents.h"
#include "ui/screens/appointments/appointment_dialog.h"
#include "ui/screens/appointments/book_view.h"
#include "ui/screens/appointments/recalls_tab.h"
#include "ui/widgets/app_bar.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace clinic {

namespace {

// The values are tab positions: they must follow the order of the titles given to setTabs() and
// the numbers that callers pass to showTab().
enum Tab { DayTab, WeekTab, FollowUpTab };

} // namespace

AppointmentsScreen::AppointmentsScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المواعيد"), parent), repo_(repo), pages_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("appointmentsScreen"));
    book_ = new BookView(repo_, pages_);
    recalls_ = new RecallsTab(repo_, pages_);
    pages_->addWidget(book_);
    pages_->addWidget(recalls_);
    setBody(pages_);

    printDay_ = appBar()->addIconButton(QStringLiteral("print"), QStringLiteral("طباعة مواعيد اليوم"), QStringLiteral("printDayButton"));
    connect(printDay_, &QToolButton::clicked, this, &AppointmentsScreen::printDay);
    QTabBar* tabs = appBar()->setTabs({QStringLiteral("عرض اليوم"), QStringLiteral("عرض الأسبوع"), QStringLiteral("المتابعة")});
    tabs->setObjectName(QStringLiteral("bookTabs"));
    // Connected after the tabs exist, so adding them does not call showTab(). The book is the
    // first page of the stack and therefore the one shown at the start.
    connect(tabs, &QTabBar::currentChanged, this, &AppointmentsScreen::showTab);

    QPushButton* add = setFloatingAction(QStringLiteral("add"), QStringLiteral("موعد جديد"), QStringLiteral("newAppointmentButton"));
    connect(add, &QPushButton::clicked, this, &AppointmentsScreen::bookFromNextSlot);
}

void AppointmentsScreen::showTab(int index)
{
    if (appBar()->tabBar()->currentIndex() != index)
        appBar()->tabBar()->setCurrentIndex(index);   // comes back here through currentChanged
    if (index == DayTab || index == WeekTab) {
        pages_->setCurrentWidget(book_);
        book_->setMode(index == DayTab ? BookView::Mode::Day : BookView::Mode::Week);
    } else if (index == FollowUpTab) {
        pages_->setCurrentWidget(recalls_);
    }
    // The day's list prints from the book; the recall list has its own print and export.
    printDay_->setVisible(index != FollowUpTab);
}

void AppointmentsScreen::refreshInPlace()
{
    // Both pages are read again, including the hidden one, so changing tabs afterwards does not
    // bring up old rows.
    book_->refresh();
    recalls_->refresh();
}

void AppointmentsScreen::bookFromNextSlot()
{
    // The invalid start makes the dialog look for the next slot itself.
    if (AppointmentDialog::create(this, repo_, std::nullopt, QDateTime()))
        refreshInPlace();
}

void AppointmentsScreen::printDay()
{
    printAppointmentDay(this, repo_, book_->date());
}

} // namespace clinic
