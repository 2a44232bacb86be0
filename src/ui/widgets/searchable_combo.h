#pragma once
// A drop-down of a list already in memory that can be typed into: the typed text narrows the
// choices to those that contain it (anywhere, any case), so a choice among a thousand items is
// a few letters away. Each choice carries an id; what is chosen is always one of the choices or
// nothing, never the text being typed. Enter chooses what the typed text names: the choice typed
// out in full, else the first choice that contains it (the first the list of matches shows);
// a text that matches none, or leaving the field, gives way to the choice held before.

#include <QComboBox>
#include <QList>

#include <optional>

namespace clinic {

class SearchableComboBox : public QComboBox {
    Q_OBJECT
public:
    struct Choice {
        QString text;
        qint64 id = 0;
    };

    explicit SearchableComboBox(QWidget* parent = nullptr);

    // Replaces the choices. The chosen id stays chosen when it is still listed; otherwise
    // nothing is chosen.
    void setChoices(const QList<Choice>& choices);
    std::optional<qint64> selectedId() const;
    // Nothing is chosen when `id` is none or not listed.
    void selectId(std::optional<qint64> id);

Q_SIGNALS:
    void selectedIdChanged(std::optional<qint64> id);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void alignToStartEdge();
    // Enter: the choice the typed text names, if any.
    void chooseTypedMatch();
    // The row of the choice typed out in full (any case), else of the first that contains the
    // text; -1 for none.
    int matchOf(const QString& typed) const;
    // Text typed but not chosen gives way to the chosen choice's text.
    void showChosenText();
};

} // namespace clinic
