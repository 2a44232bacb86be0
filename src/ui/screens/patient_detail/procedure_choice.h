#pragma once
// The catalogue's procedures in a drop-down under a caption, with a button beside it that adds a
// procedure to the catalogue and reads the list again. The procedure chosen stays chosen across
// reads while it is listed. The owner calls load() once it has painted.

#include "core/db/sql.h"

#include <QWidget>

#include <optional>

class QComboBox;

namespace clinic {

class ClinicRepo;

class ProcedureChoice : public QWidget {
    Q_OBJECT
public:
    ProcedureChoice(ClinicRepo& repo, const QString& caption, const QString& addText, QWidget* parent = nullptr);

    // Reads the catalogue (a failure shows its reason and lists nothing), then emits loaded().
    void load();
    bool isEmpty() const { return procedures_.isEmpty(); }
    // The procedure to show as chosen once the list is read.
    void setChosenId(std::optional<qint64> id) { chosenId_ = id; }
    // The chosen procedure's row (id, name, default_price); none when nothing is chosen.
    std::optional<Row> chosen() const;
    // Chooses the procedure listed at `index` and announces it, as a person's pick does.
    void choose(int index);

Q_SIGNALS:
    void procedureChosen(const Row& procedure);
    void loaded();

private:
    ClinicRepo& repo_;
    Rows procedures_;
    std::optional<qint64> chosenId_;
    QComboBox* combo_;
};

} // namespace clinic
