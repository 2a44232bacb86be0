#pragma once
// An on/off switch: a rounded track with a thumb that sits at the end edge when on. Checkable;
// toggled() tells the change. It follows the layout direction like every other control.

#include <QAbstractButton>

namespace clinic {

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace clinic
