#pragma once
// The thin progress bar that stands in for a field while its choices are read.

#include <QProgressBar>

namespace clinic {

class LinearProgress : public QProgressBar {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget* parent = nullptr);
};

} // namespace clinic
