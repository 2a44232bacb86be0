#pragma once
// The navigation drawer a screen can carry in its app bar: the logo, a divider and its entries.
// Choosing one closes the drawer and opens that section: inside the shell when the screen
// carrying the drawer is one of its sections, else as a page above the current one, with its
// back arrow.

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace clinic {

class ClinicRepo;

class OlvaDrawer : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        QString icon;
        int section;   // the shell section whose screen the entry opens
    };
    static const QList<Entry>& entries();

    // Builds the screen of a section.
    using ScreenFactory = std::function<QWidget*(int section, ClinicRepo& repo)>;
    // The entries, in the drawer's order, and how their screens are built: the application layer
    // provides them once at start-up from its table of sections, so that the drawer can open any
    // section without knowing the screens.
    static void setSections(QList<Entry> entries, ScreenFactory factory);

    // `page` is the screen that carries the drawer; the drawer opens over it.
    OlvaDrawer(ClinicRepo& repo, QWidget* page);

    void open();
    void close();
    bool isOpen() const { return open_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void go(int entry);
    void placePanel(qreal shown);

    ClinicRepo& repo_;
    QWidget* panel_;
    QVariantAnimation* slide_;
    bool open_ = false;
};

} // namespace clinic
