#pragma once
// The page that shows the sections one at a time (the shell). A widget inside one of its sections
// that leads to another section (the drawer) asks the enclosing host, so the user stays inside
// the shell with its navigation and sign-out.

#include <QWidget>

namespace clinic {

class SectionHost {
public:
    // Shows the section at `index`, its place in the shell's order.
    virtual void selectSection(int index) = 0;

    // The nearest host among `widget`'s ancestors; null for a page shown by itself.
    static SectionHost* enclosing(QWidget* widget)
    {
        for (QWidget* w = widget; w; w = w->parentWidget())
            if (auto* host = dynamic_cast<SectionHost*>(w))
                return host;
        return nullptr;
    }

protected:
    ~SectionHost() = default;
};

} // namespace clinic
