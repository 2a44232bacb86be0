#pragma once
// Qt's own words that its Arabic catalogue (qtbase_ar.qm) leaves in English: the kinds its file
// dialog names in the "النوع" column ("Folder", "Drive" …). Installed beside that catalogue, it
// answers only for these and leaves every other text to the catalogue.

#include <QTranslator>

namespace clinic {

class QtWordsTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace clinic
