#pragma once
// The tooth chart: one painted widget showing a plan's items on the teeth they name (see
// tooth_chart_drawing.h for the picture and why it is never mirrored). A click on a tooth, or
// Enter or Space on the tooth that has the focus, activates it; the arrows move the focus between
// the teeth as they are drawn (left and right along an arch, up and down to the other arch). A
// screen reader reads each tooth as a child of the chart, by its number and its items.

#include "core/db/sql.h"
#include "ui/widgets/tooth_chart_drawing.h"

#include <QWidget>

#include <optional>

namespace clinic {

class ToothChart : public QWidget {
    Q_OBJECT
public:
    explicit ToothChart(QWidget* parent = nullptr);

    // The plan's items (rows as listTreatmentPlanItems gives them).
    void setItems(const Rows& items);
    const TeethItems& teethItems() const { return items_; }

    void setDentition(Dentition dentition);
    Dentition dentition() const { return dentition_; }

    // The teeth drawn, upper arch then lower, each from the chart's left.
    QList<int> teeth() const;
    // The tooth as drawn (its centre lies in its crown); empty when the tooth is not drawn.
    QRect toothRect(int fdi) const;
    QRect countBadgeRect(int fdi) const;
    std::optional<int> toothAt(const QPoint& point) const;
    // The tooth the keyboard acts on.
    int currentTooth() const { return current_; }

    // "السن 16 — تاج زيركون، منفذ ومفوتر", or "السن 16 — لا بنود".
    QString toothName(int fdi) const;
    // Activates `fdi` as a click on it does (a screen reader's press).
    void activateTooth(int fdi);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A tooth was clicked or pressed; delivered after the input event has returned, so that a
    // dialog it opens never runs inside it.
    void toothActivated(int fdi);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ToothChartDrawing drawing() const;
    void setCurrent(int fdi);
    // The first tooth with items, or the first drawn.
    void resetCurrent();

    TeethItems items_;
    Dentition dentition_ = Dentition::Permanent;
    int current_ = 0;
    std::optional<int> pressed_;
};

} // namespace clinic
