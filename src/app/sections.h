#pragma once
// The shell's twelve sections in their order: label, icon and the factory of the section's
// screen. The shell, the bottom bar and the drawer all read this one table.

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/widgets/section_index.h"

#include <functional>

namespace clinic {

class ClinicRepo;

// One entry of the sidebar or the bottom bar. `icon` is a Material Icons name.
struct NavItem {
    QString label;
    QString icon;
};

using ScreenFactory = std::function<QWidget*(ClinicRepo& repo)>;

struct Section {
    NavItem nav;
    ScreenFactory create;
};

const QList<Section>& sections();
QList<NavItem> sectionNavItems();
// A new screen of the section at `index`, ready to be shown in the shell or as a page of its own.
QWidget* createSectionScreen(int index, ClinicRepo& repo);

} // namespace clinic
