/*
 * Shows a drawer over a page: a dark scrim with a panel of section buttons sliding in from the
 * side. One animation value between 0 (closed) and 1 (open) drives both the panel's position and
 * the scrim's darkness. open() and close() set open_ at once and let the animation catch up, so
 * open_ tells the direction and not whether the slide has ended. The entries and the screen
 * factory are shared by all drawers and must be set before a drawer is built, because the
 * constructor makes its buttons from them.
 */
#include "ui/widgets/olva_drawer.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/section_host.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace clinic {

namespace {
constexpr int kPanelWidth = 304;
constexpr int kAnimationMs = 200;

// Lives inside the function so that it is constructed on first use, whatever the order of static
// initialisation. The factory is empty until setSections runs.
OlvaDrawer::ScreenFactory& screenFactory()
{
    static OlvaDrawer::ScreenFactory factory;
    return factory;
}

QList<OlvaDrawer::Entry>& sectionEntries()
{
    static QList<OlvaDrawer::Entry> entries;
    return entries;
}
} // namespace

void OlvaDrawer::setSections(QList<Entry> entries, ScreenFactory factory)
{
    sectionEntries() = std::move(entries);
    screenFactory() = std::move(factory);
}

const QList<OlvaDrawer::Entry>& OlvaDrawer::entries()
{
    return sectionEntries();
}

OlvaDrawer::OlvaDrawer(ClinicRepo& repo, QWidget* page)
    : QWidget(page), repo_(repo), panel_(new QFrame(this)), slide_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("olvaDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // The drawer is placed by hand and not by a layout, so it watches the page for size changes.
    page->installEventFilter(this);

    panel_->setObjectName(QStringLiteral("olvaDrawerPanel"));
    panel_->setAutoFillBackground(true);
    panel_->setStyleSheet(QStringLiteral(
        "QFrame#olvaDrawerPanel { background: white; }"
        "QPushButton { background: transparent; color: %1; text-align: left; padding: 12px 16px; border-radius: 24px;"
        " font-weight: 600; }"
        "QPushButton:hover { background: %2; }")
                              .arg(QColor(colors::onSurface).name(), QColor(colors::tint).name()));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(12, 24, 12, 16);
    column->setSpacing(2);

    auto* logo = new QLabel(panel_);
    logo->setPixmap(AppTheme::logo(56, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    column->addSpacing(12);
    auto* divider = new QFrame(panel_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(colors::outline).name()));
    column->addWidget(divider);
    column->addSpacing(8);

    for (int i = 0; i < entries().size(); ++i) {
        const Entry& entry = entries()[i];
        auto* button = new QPushButton(AppTheme::icon(entry.icon, QColor(colors::primary)), entry.label, panel_);
        button->setObjectName(QStringLiteral("drawerEntry_%1").arg(i));
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
        // The button keeps its index and go() looks the entry up again, so the shared list must
        // keep its order while drawers exist.
        connect(button, &QPushButton::clicked, this, [this, i] { go(i); });
        column->addWidget(button);
    }
    column->addStretch(1);

    slide_->setDuration(kAnimationMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        placePanel(value.toReal());
        update();
    });
    // The signal comes at the end of both directions; hiding waits for a closing slide, so the
    // panel stays visible on its way out.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        if (!open_)
            hide();
    });
}

void OlvaDrawer::open()
{
    if (open_)
        return;
    open_ = true;
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // With the focus here, Escape reaches keyPressEvent.
    setFocus();
    slide_->stop();
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slide_->start();
}

void OlvaDrawer::close()
{
    if (!open_)
        return;
    open_ = false;
    slide_->stop();
    // Closing during the opening slide starts from where the panel is: stopped at 0.4, it runs
    // from 0.4 to 0 without first jumping to fully open.
    slide_->setStartValue(slide_->currentValue().isValid() ? slide_->currentValue().toReal() : 1.0);
    slide_->setEndValue(0.0);
    slide_->start();
}

// Closes without the slide, then takes one of two routes to the section. With neither an enclosing
// host nor a stack with a factory, the drawer just closes.
void OlvaDrawer::go(int entry)
{
    close();
    hide();
    const int section = entries().at(entry).section;
    // Inside the shell the chosen section takes the place of the one carrying this drawer, with
    // the shell's navigation and sign-out still there. Deferred: the section carrying the drawer
    // (and this button) is discarded, which must not happen inside the button's own click.
    if (SectionHost* host = SectionHost::enclosing(parentWidget())) {
        // The timer needs a QObject as its context, which SectionHost is reached through by this
        // cast. If the shell is destroyed before the call is due, Qt drops the call and host is
        // not touched.
        QWidget* shell = dynamic_cast<QWidget*>(host);
        QTimer::singleShot(0, shell, [host, section] { host->selectSection(section); });
        return;
    }
    // A page shown by itself opens the section above it, with a way back.
    NavigationStack* stack = NavigationStack::of(parentWidget());
    if (stack && screenFactory())
        stack->push(screenFactory()(section, repo_));
}

// Maps 0..1 to a position. On a page 800 wide at 0.25 the panel is 304 wide and shifted by 228, so
// 76 pixels show. On a page 320 wide the panel shrinks to 264, which leaves 56 pixels of scrim to
// press.
void OlvaDrawer::placePanel(qreal shown)
{
    // The panel slides in from the start edge (the right edge in a right-to-left window).
    const int width = qMin(kPanelWidth, this->width() - 56);
    const int offset = qRound((1.0 - shown) * width);
    const QRect logical(-offset, 0, width, height());
    panel_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
}

bool OlvaDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        // Goes straight to the end position; a slide still running places the panel again at its
        // next step.
        placePanel(open_ ? 1.0 : 0.0);
    }
    return QWidget::eventFilter(watched, event);
}

void OlvaDrawer::mousePressEvent(QMouseEvent*)
{
    close();   // a press on the scrim outside the panel
}

void OlvaDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void OlvaDrawer::paintEvent(QPaintEvent*)
{
    // The scrim darkens the page while the panel slides.
    QPainter painter(this);
    // Before the animation has produced a value, open_ decides. The alpha grows with the slide: 55
    // at half way, 110 when fully open.
    const qreal shown = slide_->currentValue().isValid() ? slide_->currentValue().toReal() : (open_ ? 1.0 : 0.0);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(110 * shown)));
}

} // namespace clinic
