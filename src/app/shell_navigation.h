#pragma once
// The shell's two ways of choosing a section: the sidebar of wide windows and the bottom
// navigation bar of narrow ones. Both show the same items and report the index tapped.

#include "app/sections.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace clinic {

// One sidebar entry: icon and bold label on a rounded background; the selected entry is light
// with near-black text, the others dark with white text, the change animated over 200 ms.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    SidebarButton(const NavItem& item, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString icon_;
    bool selected_ = false;
    bool hovered_ = false;
    qreal selection_ = 0.0;   // 0 idle .. 1 selected, animated
    QVariantAnimation* fade_;
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;

    explicit Sidebar(const QList<NavItem>& items, QWidget* parent = nullptr);
    void setSelectedIndex(int index);
    // Places `widget` under the list of sections.
    void addFooter(QWidget* widget);

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<SidebarButton*> buttons_;
};

// One bottom-bar entry: the icon over the label (up to two lines), a pill behind the icon when
// selected.
class BottomNavButton : public QAbstractButton {
    Q_OBJECT
public:
    BottomNavButton(const NavItem& item, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    bool selected_ = false;
};

class BottomNavBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomNavBar(const QList<NavItem>& items, QWidget* parent = nullptr);
    void setSelectedIndex(int index);
    // Places `widget` after the sections, at the bar's end edge.
    void addTrailing(QWidget* widget);

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<BottomNavButton*> buttons_;
};

} // namespace clinic
