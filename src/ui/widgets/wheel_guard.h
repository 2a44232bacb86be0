#pragma once
// The mouse wheel changes a choice only once the person has chosen the field. A drop-down or a
// spin box (a date or time field too) takes the wheel while it has the keyboard focus and was
// clicked into since it last lost the focus (its own popup opening keeps it chosen); over any
// other choice field the wheel passes to the form under it, which scrolls, and the value stays.
// Nor does a turn of the wheel give a choice field the focus.
// One filter for the whole application: the dialog frame, the editor page and the application
// root install it, so that no field needs a call of its own.

#include <QObject>
#include <QPointer>

class QWidget;

namespace clinic {

class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Installs the guard on the running application, once however often it is called.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QObject* application);

    // True when the chosen field may take this turn of the wheel.
    bool takesWheel(const QWidget* field) const;

    // The field clicked into that has not lost the focus since.
    QPointer<QWidget> chosen_;
};

} // namespace clinic
