#pragma once
// A short list of choices in a panel that rises from the bottom edge of the window: a heading, a
// divider and one row per choice (icon and text). Choosing a row closes the panel with its
// index; Escape or a click outside closes it with none.

#include <QDialog>
#include <QList>

#include <optional>

namespace clinic {

class BottomSheet : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QString icon;   // Material Icons name
        QString text;
    };

    BottomSheet(const QString& heading, const QList<Choice>& choices, QWidget* parent);

    // Opens the sheet over the window of `parent` and waits for a choice.
    static std::optional<int> choose(QWidget* parent, const QString& heading, const QList<Choice>& choices);

    std::optional<int> chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> chosen_;
};

} // namespace clinic
