/*
 * Turns mouse, keyboard and screen reader input on a painted chart into one current tooth and an
 * activation signal. Geometry is not stored here: painting, hit tests, key moves and the
 * accessible children ask drawing(), which lays the teeth out afresh from the dentition and the
 * widget's rectangle, so they agree after a resize. A change of items or dentition runs
 * resetCurrent(), and other moves pass drawn teeth to setCurrent(), so the current tooth is one
 * that is drawn. Clicks, keys and the accessible press all end in activateTooth().
 */
#include "ui/widgets/tooth_chart.h"

#include "core/repo/fixed_words.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace clinic {

namespace {

constexpr int kPreferredWidth = 880;
constexpr int kMinimumWidth = 560;

// One tooth as a screen reader sees it: a button named by the tooth and its items.
class ToothAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ToothAccessible(ToothChart* chart, int fdi) : chart_(chart), fdi_(fdi) {}

    int fdi() const { return fdi_; }

    // A tooth turns invalid when the chart is destroyed or switched to the other dentition, and
    // valid again if its dentition comes back.
    bool isValid() const override { return chart_ && chart_->teeth().contains(fdi_); }
    // A tooth has no QObject of its own, so events about it name the chart and a child index
    // instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return chart_ && chart_->window() ? chart_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(chart_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && chart_ ? chart_->toothName(fdi_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!chart_)
            return QRect();
        // toothRect() is in widget coordinates while accessibility wants screen ones; only the
        // corner needs mapping, as the size stays the same.
        const QRect local = chart_->toothRect(fdi_);
        return QRect(chart_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (!chart_ || !chart_->isVisible())
            state.invisible = true;
        else if (chart_->hasFocus() && chart_->currentTooth() == fdi_)
            state.focused = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (chart_ && name == pressAction())
            chart_->activateTooth(fdi_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the widget dies, so an interface still held by the accessibility layer can
    // tell that its chart is gone.
    QPointer<ToothChart> chart_;
    const int fdi_;
};

// The chart with a child per tooth drawn, in the order the arrows walk them.
class ToothChartAccessible : public QAccessibleWidget {
public:
    explicit ToothChartAccessible(QWidget* chart) : QAccessibleWidget(chart, QAccessible::Grouping) {}
    ~ToothChartAccessible() override
    {
        // Registering an interface hands it to Qt's accessibility cache, so the children are
        // removed there by id and not deleted directly.
        for (const QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(chart()->teeth().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<int> teeth = chart()->teeth();
        if (index < 0 || index >= teeth.size())
            return nullptr;
        // Children are kept by tooth number, not by index, because an index changes its meaning
        // with the dentition: index 0 is tooth 18 in the permanent one and 55 in the milk one.
        const int fdi = teeth[index];
        if (const QAccessible::Id id = children_.value(fdi))
            return QAccessible::accessibleInterface(id);
        auto* tooth = new ToothAccessible(chart(), fdi);
        children_.insert(fdi, QAccessible::registerAccessibleInterface(tooth));
        return tooth;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Gives -1 for an interface of another type, and for a tooth of the dentition not drawn
        // now, which indexOf() does not find.
        const auto* tooth = dynamic_cast<const ToothAccessible*>(child);
        return tooth ? int(chart()->teeth().indexOf(tooth->fdi())) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const std::optional<int> fdi = chart()->toothAt(chart()->mapFromGlobal(QPoint(x, y)));
        return fdi ? child(int(chart()->teeth().indexOf(*fdi))) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return chart()->hasFocus() ? child(int(chart()->teeth().indexOf(chart()->currentTooth()))) : nullptr;
    }

private:
    // The cast relies on toothChartAccessible(), which builds this class only for an object whose
    // class name matched ToothChart.
    ToothChart* chart() const { return static_cast<ToothChart*>(widget()); }

    mutable QHash<int, QAccessible::Id> children_;
};

// Returning null for other classes lets Qt go on to its other factories.
QAccessibleInterface* toothChartAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ToothChart::staticMetaObject.className()) && object && object->isWidgetType())
        return new ToothChartAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// With `child` left at -1 the event is about the chart itself; otherwise it is about the tooth at
// that index of teeth().
void tellScreenReader(ToothChart* chart, QAccessible::Event kind, int child = -1)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(chart, kind);
    if (child >= 0)
        event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

ToothChart::ToothChart(QWidget* parent) : QWidget(parent)
{
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first chart and not again for later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(toothChartAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("toothChart"));
    setAccessibleName(QStringLiteral("مخطط الأسنان"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Works before any layout, since the list of teeth depends on the dentition and not on the
    // size; without items this picks 18.
    resetCurrent();
}

ToothChartDrawing ToothChart::drawing() const
{
    return ToothChartDrawing(dentition_, QRectF(rect()));
}

void ToothChart::setItems(const Rows& items)
{
    items_ = TeethItems(items);
    resetCurrent();
    update();
}

void ToothChart::setDentition(Dentition dentition)
{
    if (dentition == dentition_)
        return;
    // Must be set before resetCurrent(), which picks from the teeth of the dentition now in force.
    dentition_ = dentition;
    resetCurrent();
    update();
    tellScreenReader(this, QAccessible::ObjectReorder);
}

QList<int> ToothChart::teeth() const
{
    return drawing().teeth();
}

QRect ToothChart::toothRect(int fdi) const
{
    return drawing().toothRect(fdi).toAlignedRect();
}

QRect ToothChart::countBadgeRect(int fdi) const
{
    return drawing().countBadgeRect(fdi).toAlignedRect();
}

std::optional<int> ToothChart::toothAt(const QPoint& point) const
{
    return drawing().toothAt(QPointF(point));
}

QString ToothChart::toothName(int fdi) const
{
    QStringList items;
    for (const Row& item : items_.itemsOf(fdi)) {
        // A blank status is read out as planned.
        const QString status = text(item, QStringLiteral("status")).trimmed();
        items << text(item, QStringLiteral("procedure_name")) + QStringLiteral("، ") +
                     (status.isEmpty() ? words::kItemPlanned : status);
    }
    return QStringLiteral("السن %1 — ").arg(fdi) +
           (items.isEmpty() ? QStringLiteral("لا بنود") : items.join(QStringLiteral("؛ ")));
}

void ToothChart::activateTooth(int fdi)
{
    // Ignores a number that is not drawn, such as one from an accessible tooth of the other
    // dentition.
    if (!teeth().contains(fdi))
        return;
    setCurrent(fdi);
    // `this` is the context of the queued call, so Qt drops the call if the chart is destroyed
    // before it is delivered.
    QMetaObject::invokeMethod(this, [this, fdi] { Q_EMIT toothActivated(fdi); }, Qt::QueuedConnection);
}

QSize ToothChart::sizeHint() const
{
    // For a width of 880 the drawing wants about 281.02 pixels, which heightForWidth() rounds up
    // to 282. Rounding down would leave too little height and make the layout shrink the teeth.
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

QSize ToothChart::minimumSizeHint() const
{
    return {kMinimumWidth, heightForWidth(kMinimumWidth)};
}

int ToothChart::heightForWidth(int width) const
{
    return qCeil(ToothChartDrawing::preferredHeight(width));
}

void ToothChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawing().paint(painter, items_, layoutDirection(), hasFocus() ? std::optional<int>(current_) : std::nullopt);
}

void ToothChart::mousePressEvent(QMouseEvent* event)
{
    // Remembers where a left press began; a press of another button clears it, so the release that
    // follows activates nothing.
    pressed_ = event->button() == Qt::LeftButton ? toothAt(event->position().toPoint()) : std::nullopt;
    QWidget::mousePressEvent(event);
}

void ToothChart::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> released = toothAt(event->position().toPoint());
    // Press and release must hit the same tooth: pressing 16 and letting go on 17 does nothing.
    // The check on `released` matters because two empty optionals compare equal.
    if (event->button() == Qt::LeftButton && released && released == pressed_)
        activateTooth(*released);
    pressed_.reset();
    QWidget::mouseReleaseEvent(event);
}

void ToothChart::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(toothAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ToothChart::keyPressEvent(QKeyEvent* event)
{
    const ToothChartDrawing chart = drawing();
    const bool upper = chart.row(true).contains(current_);
    const QList<int> row = chart.row(upper);
    // The column within the arch. Both arches have equally many teeth, so Up and Down keep it:
    // from 46, at index 2 of the lower row, Up goes to 16.
    const qsizetype index = row.indexOf(current_);
    // The arrows follow the picture, which is the same in both directions (see the header).
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(row.value(qMax<qsizetype>(0, index - 1), current_));
        return;
    case Qt::Key_Right:
        // Clamped at the end of the arch, so the focus does not wrap; within the row it crosses
        // the midline, from 11 to 21.
        setCurrent(row.value(qMin(row.size() - 1, index + 1), current_));
        return;
    case Qt::Key_Up:
        setCurrent(chart.row(true).value(index, current_));
        return;
    case Qt::Key_Down:
        setCurrent(chart.row(false).value(index, current_));
        return;
    case Qt::Key_Home:
        setCurrent(row.value(0, current_));
        return;
    case Qt::Key_End:
        setCurrent(row.value(row.size() - 1, current_));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activateTooth(current_);
        return;
    default:
        // Keys not handled here go to the base class, which ignores them so that a parent can use
        // them.
        QWidget::keyPressEvent(event);
    }
}

void ToothChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    // Announces the current tooth and not the chart, so the reader speaks its number and items as
    // soon as focus arrives.
    tellScreenReader(this, QAccessible::Focus, int(teeth().indexOf(current_)));
}

void ToothChart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ToothChart::setCurrent(int fdi)
{
    if (fdi == current_)
        return;
    current_ = fdi;
    update();
    // Without keyboard focus the current tooth may still change, but announcing it would claim a
    // focus the chart does not have.
    if (hasFocus())
        tellScreenReader(this, QAccessible::Focus, int(teeth().indexOf(current_)));
}

void ToothChart::resetCurrent()
{
    const QList<int> drawn = teeth();
    // Searches in drawing order: with items on 11 and 16 it picks 16, because the upper row runs
    // from 18 towards the midline.
    const auto withItems = std::find_if(drawn.cbegin(), drawn.cend(), [this](int fdi) { return items_.countOf(fdi) > 0; });
    current_ = withItems != drawn.cend() ? *withItems : drawn.value(0);
}

} // namespace clinic
