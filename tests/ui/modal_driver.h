#pragma once
// Drives modal dialogs from a test. A dialog opened with exec() blocks the test until it closes,
// so the test arms the driver first: once a visible dialog of the given object name appears, the
// driver runs the test's steps on it. A dialog that never appears, or that the steps leave open,
// is closed after a timeout and the driver reports the failure instead of hanging the test.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace clinic::test {

class ModalDriver {
public:
    using Steps = std::function<void(QDialog* dialog)>;

    // Runs `steps` on the first visible dialog named `objectName` (any dialog when empty).
    void whenOpens(const QString& objectName, Steps steps, int timeoutMs = 5000)
    {
        auto state = std::make_shared<State>();
        state_ = state;
        state->clock.start();
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            if (QDialog* dialog = visibleDialog(objectName)) {
                poll->stop();
                poll->deleteLater();
                state->seen = true;
                steps(dialog);
                closeLater(dialog, state, timeoutMs);
            } else if (state->clock.elapsed() > timeoutMs) {
                poll->stop();
                poll->deleteLater();
                state->timedOut = true;
                closeEveryDialog();
            }
        });
        poll->start();
    }

    bool dialogSeen() const { return state_ && state_->seen; }
    // True when a dialog never appeared or had to be closed by force.
    bool timedOut() const { return state_ && state_->timedOut; }

    static QDialog* visibleDialog(const QString& objectName = QString())
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible() && (objectName.isEmpty() || dialog->objectName() == objectName))
                return dialog;
        }
        return nullptr;
    }

    static void closeEveryDialog()
    {
        while (QDialog* dialog = visibleDialog())
            dialog->done(QDialog::Rejected);
    }

private:
    struct State {
        QElapsedTimer clock;
        bool seen = false;
        bool timedOut = false;
    };

    // Steps that leave the dialog open (a validation refusal, a nested dialog) are fine; one that
    // is still open long after is closed so that exec() returns.
    static void closeLater(QDialog* dialog, const std::shared_ptr<State>& state, int timeoutMs)
    {
        QPointer<QDialog> guarded = dialog;
        QTimer::singleShot(timeoutMs, [guarded, state] {
            if (guarded && guarded->isVisible()) {
                state->timedOut = true;
                guarded->done(QDialog::Rejected);
            }
        });
    }

    std::shared_ptr<State> state_;
};

} // namespace clinic::test
