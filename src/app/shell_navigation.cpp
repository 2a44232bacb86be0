/*
 * Draws the section navigation in two forms, a vertical sidebar and a bottom bar, each filled from
 * a list of items. A button's index is its item's position in that list. A click only emits tapped
 * with the index; the highlight moves when setSelectedIndex is called, so whoever listens to
 * tapped must also report the new selection back. Sidebar buttons fade between their two looks
 * through an animated value, while bottom buttons switch at once.
 */
#include "app/shell_navigation.h"

#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace clinic {

namespace {

constexpr int kAnimationMs = 200;
// Used both for the sidebar's margins and for the entries' preferred width, which have to agree
// for an entry to fill the column.
constexpr int kSidebarPadding = 12;

QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

// The logo cut to a rounded rectangle of the given size.
QPixmap roundedLogo(const QSize& size, qreal radius, qreal ratio)
{
    // The pixmap is sized in device pixels but painted in logical ones: 180 x 72 at ratio 2 is a
    // 360 x 144 pixmap whose painter still works in 180 x 72.
    QPixmap out(size * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.setClipPath(clip);
    // Scaled to cover the whole box, with the overhang centred and cut off by the clip. A square
    // logo in a 180 x 72 box is shown 180 x 180, starting at y = (72 - 180) / 2 = -54.
    const QPixmap logo = AppTheme::logo().scaled(size * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QSizeF shown = QSizeF(logo.size()) / ratio;
    // White goes under the logo so that its transparent parts do not let the header's deep colour
    // through.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    painter.drawPixmap(QRectF(QPointF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown), logo,
                       QRectF(logo.rect()));
    return out;
}

// The sidebar's header: the rounded logo and the product line on the deep colour.
class SidebarHeader : public QWidget {
public:
    explicit SidebarHeader(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 10);
        column->setSpacing(6);
        auto* logo = new QLabel(this);
        logo->setPixmap(roundedLogo(QSize(180, 72), 12, devicePixelRatioF()));
        logo->setAlignment(Qt::AlignCenter);
        auto* line = new QLabel(QStringLiteral("OLVA Doriro Clinic"), this);
        line->setAlignment(Qt::AlignCenter);
        line->setFont(AppTheme::font(12));
        line->setStyleSheet(QStringLiteral("color: #CFE3E8;"));
        column->addWidget(logo);
        column->addWidget(line);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(colors::sidebarDeep));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

} // namespace

// ---- SidebarButton ------------------------------------------------------------------------

SidebarButton::SidebarButton(const NavItem& item, QWidget* parent)
    : QAbstractButton(parent), icon_(item.icon), fade_(new QVariantAnimation(this))
{
    setText(item.label);
    setAccessibleName(item.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(AppTheme::font(15, QFont::Bold));
    // Entries give up height before the list needs a scroll bar: all thirteen stay in sight on a
    // 768-pixel-high screen.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    fade_->setDuration(kAnimationMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        selection_ = value.toReal();
        update();
    });
}

// The early return matters because Sidebar::setSelectedIndex calls this on every entry: those
// whose state stays the same keep their look, or a fade already under way, undisturbed.
void SidebarButton::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    fade_->stop();
    // Starts from the blend now on screen, not from 0 or 1. An entry deselected when its fade has
    // reached 0.4 goes from 0.4 back to 0 without a jump.
    fade_->setStartValue(selection_);
    fade_->setEndValue(selected ? 1.0 : 0.0);
    fade_->start();
}

// With the vertical Maximum policy, 44 is the tallest an entry gets and minimumSizeHint's 34 the
// lowest. Thirteen entries with gaps of 6 take 13 * 44 + 12 * 6 = 644 pixels at ease and 514 when
// squeezed.
QSize SidebarButton::sizeHint() const
{
    return {Sidebar::kWidth - 2 * kSidebarPadding, 44};
}

QSize SidebarButton::minimumSizeHint() const
{
    // Narrower than the sidebar when its scroll bar shows (a very low window); the label is
    // elided then.
    return {120, 34};
}

void SidebarButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    // Hovering lightens only the idle end of the blend, so it fades out as selection_ nears 1 and
    // does not show on a fully selected entry.
    const QColor idle = hovered_ ? QColor(colors::sidebarDeep).lighter(125) : QColor(colors::sidebarDeep);
    const QColor background = mix(idle, QColor(colors::secondary), selection_);
    const QColor foreground = mix(Qt::white, QColor(colors::nearBlack), selection_);
    painter.setPen(hasFocus() ? QPen(QColor(colors::secondary), 1.5) : Qt::NoPen);
    painter.setBrush(background);
    // Drawn half a pixel in because the focus outline is stroked astride this edge and would
    // otherwise lose more of its outer half at the widget's border.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Both boxes are reckoned left to right and mirrored by visualRect when the layout runs right
    // to left, so the icon stays at the leading edge.
    const QRect iconBox(14, (height() - 24) / 2, 24, 24);
    AppTheme::paintIcon(painter, QStyle::visualRect(layoutDirection(), rect(), iconBox), icon_, foreground);
    // QRect::right() is the last column inside, here 14 + 24 - 1 = 37. The label thus starts at
    // 50, 12 pixels after the icon, and leaves 12 at the far end: 58 pixels in an entry 120 wide.
    const QRect labelBox(iconBox.right() + 13, 0, width() - iconBox.right() - 13 - 12, height());
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), labelBox),
                     QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, labelBox.width()));
}

// ---- Sidebar ------------------------------------------------------------------------------

Sidebar::Sidebar(const QList<NavItem>& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSidebarPadding, kSidebarPadding, kSidebarPadding, kSidebarPadding);
    column->setSpacing(12);
    column->addWidget(new SidebarHeader(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area size the list to its viewport, which is what stretches the entries to
    // full width and squeezes them before scrolling begins.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);   // Tab goes from entry to entry, not to the list itself
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { width: 8px; margin: 0 2px 0 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.35); }"));
    auto* list = new QWidget(scroll);
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(6);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new SidebarButton(items[i], list);
        button->setObjectName(QStringLiteral("sidebarButton_%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Q_EMIT tapped(i); });
        entries->addWidget(button);
        buttons_.append(button);
    }
    // Takes up spare height, keeping the entries together at the top.
    entries->addStretch(1);
    scroll->setWidget(list);
    // The list gets the column's spare height, which holds widgets from addFooter at the bottom
    // edge.
    column->addWidget(scroll, 1);
}

// Makes the sidebar the widget's parent, and so its owner. Several footers stack downwards in the
// order of the calls.
void Sidebar::addFooter(QWidget* widget)
{
    widget->setParent(this);
    layout()->addWidget(widget);
}

// An index that matches no entry, such as -1, clears the selection.
void Sidebar::setSelectedIndex(int index)
{
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(i == index);
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(colors::primary));
}

// ---- BottomNavButton ----------------------------------------------------------------------

namespace {
constexpr int kPillWidth = 52;
constexpr int kPillHeight = 28;
constexpr int kLabelPixelSize = 11;
} // namespace

BottomNavButton::BottomNavButton(const NavItem& item, QWidget* parent) : QAbstractButton(parent), icon_(item.icon)
{
    setText(item.label);
    setAccessibleName(item.label);
    setToolTip(item.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BottomNavButton::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

QSize BottomNavButton::sizeHint() const
{
    return {80, 76};
}

// The minimum width equals kPillWidth, so the pill fits even in the narrowest button.
QSize BottomNavButton::minimumSizeHint() const
{
    return {52, 76};
}

void BottomNavButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the height of 76 the pill covers rows 7 to 34, which leaves the label a box from row 36
    // that is 40 high.
    const QRect pill((width() - kPillWidth) / 2, 7, kPillWidth, kPillHeight);
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(colors::secondary));
        painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    } else if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(27, 84, 100, 22));
        painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    }
    const QColor foreground = selected_ ? QColor(colors::nearBlack) : QColor(0xFF3F5459);
    AppTheme::paintIcon(painter, QRectF(pill).adjusted(15, 3, -15, -3), icon_, foreground);

    // The label takes up to two lines under the pill, set closer than the Arabic font's generous
    // line spacing; a label that needs more is elided on one line.
    const QFont font = AppTheme::font(kLabelPixelSize, selected_ ? QFont::Bold : QFont::Medium);
    painter.setPen(selected_ ? QColor(colors::primary) : foreground);
    const QRect labelBox(2, pill.bottom() + 2, width() - 4, height() - pill.bottom() - 2);
    // Seven tenths of the font's height: at a height of 20 the second line starts 14 below the
    // first.
    const qreal lineStep = QFontMetricsF(font).height() * 0.7;
    QTextLayout layout(text(), font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    bool fits = true;
    int lines = 0;
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up. Each line needs its width set
    // before the next is asked for, since that width decides where the text breaks.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(labelBox.width());
        line.setPosition(QPointF(0, lines * lineStep));
        // Word wrap does not split a word, so a single word wider than the box runs over; this
        // catches it, with half a pixel allowed for rounding.
        fits = fits && line.naturalTextWidth() <= labelBox.width() + 0.5;
        ++lines;
    }
    layout.endLayout();
    if (fits && lines <= 2) {
        layout.draw(&painter, labelBox.topLeft());
    } else {
        painter.setFont(font);
        painter.setLayoutDirection(layoutDirection());
        painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, labelBox.width()));
    }
}

// ---- BottomNavBar -------------------------------------------------------------------------

BottomNavBar::BottomNavBar(const QList<NavItem>& items, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomNav"));
    auto* row = new QHBoxLayout(this);
    // The one-pixel top margin keeps the buttons clear of the outline that paintEvent draws along
    // the top row.
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new BottomNavButton(items[i], this);
        button->setObjectName(QStringLiteral("bottomNavItem_%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Q_EMIT tapped(i); });
        // Equal stretch shares the width evenly among the buttons; a widget from addTrailing is
        // added without stretch.
        row->addWidget(button, 1);
        buttons_.append(button);
    }
}

void BottomNavBar::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    layout()->addWidget(widget);
}

void BottomNavBar::setSelectedIndex(int index)
{
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(i == index);
}

void BottomNavBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(colors::titleBar));
    painter.fillRect(QRect(0, 0, width(), 1), QColor(colors::outline));
}

} // namespace clinic
