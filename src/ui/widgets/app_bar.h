#pragma once
// A page's title bar: the back action when the page sits above another one in the navigation
// stack, the drawer button when the page carries a drawer, the title at the start, actions at
// the end, and an optional row of tabs under it. Icon actions carry their tooltip as their
// accessible name.

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTabBar;
class QToolButton;

namespace clinic {

class OlvaDrawer;

class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // An icon button at the end of the bar; `icon` is a Material Icons name, `toolTip` also its
    // accessible name.
    QToolButton* addIconButton(const QString& icon, const QString& toolTip, const QString& objectName);
    // Any widget (a search field, a text button) before the icon actions.
    void addWidget(QWidget* widget);
    // Any widget after the icon actions, at the bar's end edge (a filled button of the page).
    void addTrailingWidget(QWidget* widget);
    // A row of tabs under the title; the screen connects QTabBar::currentChanged.
    QTabBar* setTabs(const QStringList& labels);
    QTabBar* tabBar() const { return tabs_; }
    // A menu button at the start of the bar opens the drawer.
    void setDrawer(OlvaDrawer* drawer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateLeadingButton();

    QHBoxLayout* row_;
    QHBoxLayout* actions_;
    QToolButton* back_;
    QToolButton* menu_;
    QLabel* title_;
    QTabBar* tabs_ = nullptr;
    OlvaDrawer* drawer_ = nullptr;
};

} // namespace clinic
