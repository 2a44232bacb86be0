#pragma once
// The shell's thirteen sections in their order: label, icon, the drawer's entry and the factory of
// the section's screen. The shell, the bottom bar and the drawer all read this one table.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace clinic {

class ClinicRepo;

// One entry of the sidebar or the bottom bar. `icon` is a Material Icons name.
struct NavItem {
    QString label;
    QString icon;
};

// A section's entry in the navigation drawer, which words some sections its own way and lists
// them in an order of its own: `place` from 1; 0 for a section the drawer does not offer.
struct DrawerItem {
    QString label;
    QString icon;
    int place = 0;
};

using ScreenFactory = std::function<QWidget*(ClinicRepo& repo)>;

struct Section {
    NavItem nav;
    DrawerItem drawer;
    ScreenFactory create;
};

const QList<Section>& sections();
QList<NavItem> sectionNavItems();
// The index of the section whose sidebar entry reads `label`; -1 when none does.
int sectionIndexOf(const QString& label);
// A new screen of the section at `index`, ready to be shown in the shell or as a page of its own.
QWidget* createSectionScreen(int index, ClinicRepo& repo);
// Hands the navigation drawer its entries, in the drawer's order, and the way to build their
// screens; once at start-up.
void connectDrawerToSections();

} // namespace clinic
