#pragma once
// A dashboard card holding one chart drawn by Qt Charts in the theme's fonts and colours: its
// heading, the chart, and a line of text in the chart's place when there is nothing to draw or
// its figures could not be read. Qt Charts draws left to right whatever the window's direction,
// so the charts mirror themselves: the first category at the right, the value axis on the right.

#include "ui/widgets/page_frame.h"

#include <QString>

class QAbstractAxis;
class QChart;
class QChartView;
class QLabel;
class QStackedLayout;
class QValueAxis;

namespace clinic {

class ChartCard : public CardFrame {
    Q_OBJECT
public:
    // `objectName` names the chart view (the card is "<objectName>Card").
    ChartCard(const QString& objectName, QWidget* parent = nullptr);

    QChart* chart() const { return chart_; }
    QChartView* view() const { return view_; }
    void setTitle(const QString& title);
    QString title() const;
    // The text in place of the chart, "" while the chart shows.
    QString note() const;

protected:
    // Shows `text` in place of the chart; an empty text shows the chart again.
    void showNote(const QString& text);
    // The chart's figures could not be read: the reason in its place.
    void showFailure(const std::exception& error);
    // What a screen reader says about the chart: its title and the figures in words.
    void describe(const QString& description);
    // An axis in the theme's look, added to the chart at `alignment`.
    void addAxis(QAbstractAxis* axis, Qt::Alignment alignment);
    // A value axis from 0 (or `low` when below) to `high`, on round numbers; never empty.
    static void setAmountRange(QValueAxis* axis, double low, double high);
    // The tooltip of a hovered bar or point: shown at the pointer, or hidden.
    void showTip(bool hovered, const QString& text);

private:
    QLabel* heading_;
    QStackedLayout* pages_;
    QChart* chart_;
    QChartView* view_;
    QLabel* note_;
};

} // namespace clinic
