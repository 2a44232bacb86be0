/*
 * Builds a popup dialog with one push button per choice and turns the clicked row's position in
 * the list into the result. choose() hands the sheet to runModal with a reader that takes chosen()
 * once it has closed. Just a row's click sets that index, so closing in another way leaves it
 * empty. Placement is worked out in showEvent, and paintEvent draws the panel behind the child
 * widgets.
 */
#include "ui/widgets/bottom_sheet.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kRadius = 16;
} // namespace

BottomSheet::BottomSheet(const QString& heading, const QList<Choice>& choices, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_TranslucentBackground, false);

    auto* column = new QVBoxLayout(this);
    // The top margin of 20 keeps the heading clear of the grab handle, painted from y = 8 to 12.
    column->setContentsMargins(8, 20, 8, 12);
    column->setSpacing(2);

    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("sheetHeading"));
    title->setFont(AppTheme::font(16, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    title->setContentsMargins(16, 0, 16, 8);
    column->addWidget(title);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::outline).name()));
    column->addWidget(divider);

    for (int i = 0; i < choices.size(); ++i) {
        auto* row = new QPushButton(AppTheme::icon(choices[i].icon, QColor(colors::muted)), choices[i].text, this);
        row->setObjectName(QStringLiteral("sheetChoice%1").arg(i));
        row->setIconSize(QSize(22, 22));
        row->setCursor(Qt::PointingHandCursor);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press a row nobody picked.
        row->setAutoDefault(false);
        row->setMinimumHeight(48);
        row->setFont(AppTheme::font(15));
        // A list row rather than a button: flat, text at the start edge, tinted when hovered.
        row->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; padding: 0 16px; border: none; border-radius: 8px;"
            " background: transparent; color: %1; }"
            "QPushButton:hover, QPushButton:focus { background: %2; }")
                               .arg(QColor(colors::onSurface).name(), QColor(colors::tint).name()));
        // The index is captured by value because the loop has ended by the time of a click, and
        // stored before accept() closes the sheet.
        connect(row, &QPushButton::clicked, this, [this, i] {
            chosen_ = i;
            accept();
        });
        column->addWidget(row);
    }
}

std::optional<int> BottomSheet::choose(QWidget* parent, const QString& heading, const QList<Choice>& choices)
{
    return runModal(new BottomSheet(heading, choices, parent ? parent->window() : nullptr),
                    [](const BottomSheet& closed) { return closed.chosen(); });
}

void BottomSheet::showEvent(QShowEvent* event)
{
    // Centred on the bottom edge of the window it belongs to, as wide as fits up to its maximum.
    if (QWidget* window = parentWidget()) {
        const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
        const int width = qMin(kMaxWidth, frame.width());
        const int height = sizeHint().height();
        // bottom() is the last row inside the frame, hence the + 1: in a window 800 high at y = 0,
        // a sheet of 300 starts at 500.
        setGeometry(frame.center().x() - width / 2, frame.bottom() + 1 - height, width, height);
    }
    QDialog::showEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the panel continues below the window's edge.
    QPainterPath panel;
    // The half pixels keep the one-pixel outline sharp. The bottom reaches 16 past the widget, so
    // the lower corners and edge are clipped away.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, kRadius), kRadius, kRadius);
    // The window is opaque, so the corners outside the curve need a colour of their own.
    painter.fillRect(rect(), QColor(colors::page));
    painter.fillPath(panel, QColor(colors::surface));
    painter.setPen(QColor(colors::outline));
    painter.drawPath(panel);
    // The grab handle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colors::outline));
    painter.drawRoundedRect(QRectF(width() / 2.0 - 16, 8, 32, 4), 2, 2);
}

} // namespace clinic
