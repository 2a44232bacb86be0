#pragma once
// A record's code as the store draws it: a read-only field with a small progress ring inside
// its end edge while the next code is being read.

#include <QWidget>

namespace clinic {

class ProgressRing;
class TextField;

class CodeField : public QWidget {
    Q_OBJECT
public:
    // `objectName` names the line edit, which tests and callers read.
    CodeField(const QString& label, const QString& objectName, QWidget* parent = nullptr);

    TextField* edit() const { return edit_; }
    void setLoading(bool loading);
    bool isLoading() const;

private:
    TextField* edit_;
    ProgressRing* ring_;
};

} // namespace clinic
