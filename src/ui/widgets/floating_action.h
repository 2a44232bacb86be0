#pragma once
// The extended floating button ("add" icon with a label) that sits over a page or tab at its
// bottom end corner and follows the host's size. Every card list of its host ends with room for
// it, so that the last card scrolls clear of the button.

#include <QPushButton>

namespace clinic {

class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit FloatingActionButton(QWidget* host);

    void setAction(const QString& icon, const QString& label, const QString& objectName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // The height it takes at the bottom of its host: its own, with its margin below and above.
    int roomBelow() const;
    void makeRoomInLists();
};

} // namespace clinic
