#pragma once
// What a dialog shows when its save was refused because another workstation saved the record
// after the dialog read it: the reason, and an offer to show the record as it is now. What the
// person typed stays in the dialog until they take the offer.

#include <QWidget>

class QLabel;
class QPushButton;

namespace clinic {

class EditedElsewhereBar : public QWidget {
    Q_OBJECT
public:
    // `sideMargin` keeps the bar in line with the content beside it.
    explicit EditedElsewhereBar(int sideMargin, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* showCurrentButton() const { return showCurrent_; }

Q_SIGNALS:
    // "عرض البيانات الحالية" was pressed.
    void showCurrentRequested();

private:
    QLabel* message_;
    QPushButton* showCurrent_;
};

} // namespace clinic
