#pragma once
// A page shown as a person sees it: on top of a 1280×800 navigation stack, and what its labels say.

#include "ui/widgets/navigation_stack.h"

#include <QLabel>
#include <QTextDocument>

namespace clinic::test {

// What a rich-text label shows, as plain text.
inline QString shownText(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A page shown as the top of a 1280×800 navigation stack over a placeholder opener.
struct Pages {
    explicit Pages(QWidget* page)
    {
        stack.resize(1280, 800);
        stack.push(new QWidget);
        stack.push(page);
        stack.show();
    }
    template <typename Screen>
    Screen* top() const { return qobject_cast<Screen*>(stack.top()); }

    NavigationStack stack;
};

} // namespace clinic::test
