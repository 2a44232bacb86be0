#pragma once
// The small circular progress indicator: a turning arc that grows and shrinks. It animates only
// while it is visible. ButtonBusyIndicator puts the same arc in place of a button's icon.

#include <QColor>
#include <QElapsedTimer>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractButton;

namespace clinic {

class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr, int diameter = 26, qreal stroke = 2.4);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return {diameter_, diameter_}; }

    // One frame of the arc, `elapsedMs` into the animation.
    static void paintFrame(QPainter& painter, const QRectF& rect, qreal stroke, const QColor& color, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    qreal stroke_;
    QColor color_;
    QTimer frames_;
    QElapsedTimer clock_;
};

// Disables a button while an action runs and turns its icon into the progress arc; restores
// the icon and the enabled state afterwards.
class ButtonBusyIndicator : public QObject {
    Q_OBJECT
public:
    explicit ButtonBusyIndicator(QAbstractButton* button);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

private:
    void nextFrame();

    QPointer<QAbstractButton> button_;
    QIcon savedIcon_;
    bool savedEnabled_ = true;
    bool busy_ = false;
    QTimer frames_;
    QElapsedTimer clock_;
};

} // namespace clinic
