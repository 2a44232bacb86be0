/*
 * Builds the strip across the top of a page: one row with the leading buttons, the title and the
 * actions, and under it a row of tabs once setTabs() is called. The constructor leaves both
 * leading buttons hidden; updateLeadingButton() decides which of them show, on every show event
 * and whenever setDrawer() is called. Widgets that callers add share one nested layout at the end
 * of the row.
 */
#include "ui/widgets/app_bar.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {
// Height of the title row alone; the tabs add their own below it.
constexpr int kBarHeight = 56;

QToolButton* iconButton(const QString& icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppTheme::icon(icon, QColor(colors::onSurface)));
    button->setIconSize(QSize(24, 24));
    // An icon alone says nothing to a screen reader: the tooltip's words are its name too.
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    row_ = new QHBoxLayout(bar);
    row_->setContentsMargins(8, 0, 12, 0);
    row_->setSpacing(4);

    // The back arrow points to the start edge: right in a right-to-left window.
    back_ = iconButton(layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward")
                                                            : QStringLiteral("arrow_back"),
                       QStringLiteral("رجوع"), bar);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->hide();
    // The stack is looked up at each click, so the bar can be built before its page is in one;
    // without a stack the click does nothing.
    connect(back_, &QToolButton::clicked, this, [this] {
        if (NavigationStack* stack = NavigationStack::of(this))
            stack->pop();
    });
    menu_ = iconButton(QStringLiteral("menu"), QStringLiteral("القائمة"), bar);
    menu_->setObjectName(QStringLiteral("drawerButton"));
    menu_->hide();

    title_ = new QLabel(title, bar);
    title_->setObjectName(QStringLiteral("appBarTitle"));
    title_->setFont(AppTheme::font(20, QFont::DemiBold));
    title_->setStyleSheet(QStringLiteral("color: black;"));
    title_->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    title_->setMinimumWidth(0);
    // With the width hint ignored, a long title is cut off instead of forcing the window wider.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(4);

    row_->addWidget(back_);
    row_->addWidget(menu_);
    row_->addSpacing(8);
    row_->addWidget(title_, 1);
    row_->addLayout(actions_);
    column->addWidget(bar);
}

void AppBar::setTitle(const QString& title)
{
    title_->setText(title);
}

QString AppBar::title() const
{
    return title_->text();
}

QToolButton* AppBar::addIconButton(const QString& icon, const QString& toolTip, const QString& objectName)
{
    // The layout moves the button from this parent to the title row's widget.
    QToolButton* button = iconButton(icon, toolTip, this);
    button->setObjectName(objectName);
    actions_->addWidget(button);
    return button;
}

void AppBar::addWidget(QWidget* widget)
{
    // Inserted first, so later calls land before earlier ones: adding A, then B shows B, A.
    actions_->insertWidget(0, widget);
}

void AppBar::addTrailingWidget(QWidget* widget)
{
    actions_->addWidget(widget);
}

QTabBar* AppBar::setTabs(const QStringList& labels)
{
    if (!tabs_) {
        tabs_ = new QTabBar(this);
        tabs_->setObjectName(QStringLiteral("appBarTabs"));
        tabs_->setExpanding(false);
        tabs_->setDrawBase(false);
        tabs_->setUsesScrollButtons(true);
        tabs_->setElideMode(Qt::ElideNone);
        tabs_->setDocumentMode(true);
        // The cast relies on the constructor having installed a QVBoxLayout.
        static_cast<QVBoxLayout*>(layout())->addWidget(tabs_);
    }
    // The selection is not kept: emptying reports index -1 to currentChanged, then the first new
    // label becomes current as 0.
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (const QString& label : labels)
        tabs_->addTab(label);
    return tabs_;
}

void AppBar::setDrawer(OlvaDrawer* drawer)
{
    drawer_ = drawer;
    // Without this, a second call would make one click run open() twice, as both lambdas read the
    // current drawer_.
    disconnect(menu_, nullptr, this, nullptr);
    if (drawer_)
        connect(menu_, &QToolButton::clicked, this, [this] { drawer_->open(); });
    updateLeadingButton();
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateLeadingButton();
}

void AppBar::updateLeadingButton()
{
    // A page above another one goes back; a page that carries a drawer also opens it.
    const NavigationStack* stack = NavigationStack::of(this);
    // Index 0 is the bottom page, with nothing to return to.
    const bool canGoBack = stack && stack->indexOfPageHolding(this) > 0;
    menu_->setVisible(drawer_ != nullptr);
    back_->setVisible(canGoBack);
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill covers the tab row too, whose unselected tabs are transparent in the theme's style
    // sheet.
    painter.fillRect(rect(), QColor(colors::titleBar));
}

} // namespace clinic
