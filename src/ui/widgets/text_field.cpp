#include "ui/widgets/text_field.h"

#include "ui/theme/app_theme.h"

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kLabelPixelSize = 12;
constexpr int kLabelInset = 12;    // from the field's start edge to the floating label
constexpr int kLabelPadding = 4;   // gap cut into the outline on each side of the label
constexpr int kOutlineTop = 9;     // the style sheet's margin-top above floating-label fields
} // namespace

TextField::TextField(const QString& label, QWidget* parent) : QLineEdit(parent), label_(label)
{
    // The style sheet leaves room above the outline for the floating label.
    setProperty("floatingLabel", true);
    setAccessibleName(label);
    connect(this, &QLineEdit::textChanged, this, &TextField::updatePlaceholder);
    updatePlaceholder();
    alignToStartEdge();
}

TextField::TextField(const QString& label, const QString& objectName, QWidget* parent) : TextField(label, parent)
{
    setObjectName(objectName);
}

void TextField::alignToStartEdge()
{
    // A line edit aligns its text by the text's own direction, so a code or a number would sit
    // at the far edge of a right-to-left form; the label's edge is where every text starts.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}

void TextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToStartEdge();
}

bool TextField::event(QEvent* event)
{
    // Every glyph the field shows is a small button: one without words of its own takes the
    // field's, so a screen reader never says just "button" (an action's text is its tooltip
    // too). A leading icon arrives as an added action; Qt's clear button is added without that
    // event, but its action exists, named, when its button is created.
    if (event->type() == QEvent::ActionAdded) {
        QAction* action = static_cast<QActionEvent*>(event)->action();
        if (action->text().isEmpty())
            action->setText(label_);
    } else if (event->type() == QEvent::ChildAdded) {
        auto* clear = findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"), Qt::FindDirectChildrenOnly);
        if (clear && clear->text().isEmpty())
            clear->setText(QStringLiteral("مسح %1").arg(label_));
    }
    return QLineEdit::event(event);
}

void TextField::setLeadingIcon(const QString& name)
{
    addAction(AppTheme::icon(name, QColor(colors::muted)), QLineEdit::LeadingPosition);
}

QAction* TextField::addTrailingAction(const QString& iconName, const QString& toolTip)
{
    auto* action = new QAction(AppTheme::icon(iconName, QColor(colors::muted)), toolTip, this);
    addAction(action, QLineEdit::TrailingPosition);
    return action;
}

bool TextField::isLabelFloating() const
{
    return hasFocus() || !text().isEmpty();
}

void TextField::updatePlaceholder()
{
    const QString placeholder = isLabelFloating() ? QString() : label_;
    if (placeholderText() != placeholder)
        setPlaceholderText(placeholder);
    update();
}

void TextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    updatePlaceholder();
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    updatePlaceholder();
}

void TextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!isLabelFloating())
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = AppTheme::font(kLabelPixelSize, QFont::Medium);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(label_);
    const QRect logical(kLabelInset, kOutlineTop - metrics.height() / 2, textWidth + 2 * kLabelPadding, metrics.height());
    const QRect box = QStyle::visualRect(layoutDirection(), rect(), logical);

    // Cut the outline under the label (the field is filled white), then write the label over the gap.
    painter.fillRect(QRect(box.left(), kOutlineTop - 2, box.width(), 5), QColor(colors::surface));
    painter.setPen(hasFocus() ? QColor(colors::primary) : QColor(colors::muted));
    painter.drawText(box, Qt::AlignCenter, label_);
}

QWidget* withCaption(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setFont(AppTheme::font(kLabelPixelSize, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1; padding: 0 4px;").arg(QColor(colors::muted).name()));
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

TextField* numberField(const QString& label, const QString& objectName, const QString& initial, QWidget* parent)
{
    auto* field = new TextField(label, objectName, parent);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setText(initial);
    return field;
}

QPlainTextEdit* noteEdit(int lines, const QString& objectName, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(objectName);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 22);
    return edit;
}

} // namespace clinic
