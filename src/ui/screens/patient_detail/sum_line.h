#pragma once
// One figure of a document's summary: its label in small type above the amount with two
// decimals, in heavy type when bold, semi-bold otherwise.

#include <QWidget>

class QLabel;

namespace clinic {

class SumLine : public QWidget {
    Q_OBJECT
public:
    SumLine(const QString& label, bool bold, QWidget* parent = nullptr);

    void setValue(double value);
    QString valueText() const;

private:
    QLabel* value_;
};

} // namespace clinic
