#pragma once
// The frame of a full page or section: the app bar on top, the body on the page background
// below it, and an optional floating action button at the bottom end corner.

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace clinic {

class AppBar;
class FloatingActionButton;

class PageFrame : public QWidget {
    Q_OBJECT
public:
    explicit PageFrame(const QString& title, QWidget* parent = nullptr);

    AppBar* appBar() const { return appBar_; }
    // The page's content under the app bar; replaces (and deletes) the previous body.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }
    // An extended floating button ("add" with a label) above the body at the bottom end corner.
    QPushButton* setFloatingAction(const QString& icon, const QString& label, const QString& objectName);

private:
    AppBar* appBar_;
    QVBoxLayout* layout_;
    QPointer<QWidget> body_;
    FloatingActionButton* floating_ = nullptr;
};

// A page holding `child` centred across and a little above the middle (a progress ring, a
// message in place of a list).
QWidget* centredPage(QWidget* child, QWidget* parent = nullptr);

// A white card with the theme's outline and rounded corners, for grouped content.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);
};

} // namespace clinic
