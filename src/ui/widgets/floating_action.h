#pragma once
// The extended floating button (an icon and a label) that hovers over a page or a tab at the
// bottom end corner of its parent, above whatever the parent shows, and follows its resizes.

#include <QPushButton>

namespace clinic {

class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    FloatingActionButton(const QString& icon, const QString& label, QWidget* parent);

    void setAction(const QString& icon, const QString& label);
    // Puts the button back at the corner and on top of its siblings (after the parent's
    // content changed).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace clinic
