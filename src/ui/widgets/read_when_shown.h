#pragma once
// When a widget reads its content from the store: at once when it is in view, otherwise when it
// is next shown, so a section's hidden tabs and the patient's file's other tabs cost nothing until
// they are looked at. The read runs right after the next paint, so the progress (or the content
// kept on screen) reaches the screen first; a later request supersedes one still waiting.

#include <QObject>

#include <functional>

class QWidget;

namespace clinic {

class ReadWhenShown : public QObject {
    Q_OBJECT
public:
    // `prepare` runs when the read is scheduled (it shows the progress), `read` after the paint.
    // The reader belongs to `widget`.
    ReadWhenShown(QWidget* widget, std::function<void()> prepare, std::function<void()> read);

    // The content is out of date: read it now when the widget is in view, else when next shown.
    void request();
    // How many reads have run.
    int reads() const { return reads_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    std::function<void()> prepare_;
    std::function<void()> read_;
    bool stale_ = false;
    int generation_ = 0;
    int reads_ = 0;
};

} // namespace clinic
