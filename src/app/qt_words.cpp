/*
 * Looks Qt's file-kind words up in a small fixed table and hands back their Arabic.
 */
#include "app/qt_words.h"

#include <cstring>

namespace clinic {

QString QtWordsTranslator::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                     int /*n*/) const
{
    // The null string returned here makes Qt go on to the next installed translator, where an
    // empty but non-null one would count as the answer.
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    static const struct {
        const char* english;
        const char* arabic;
    } kinds[] = {
        {"Folder", "مجلد"},
        {"File Folder", "مجلد ملفات"},
        {"Drive", "محرك أقراص"},
        {"Shortcut", "اختصار"},
        {"Alias", "اسم مستعار"},
        {"Unknown", "غير معروف"},
    };
    for (const auto& kind : kinds) {
        if (std::strcmp(sourceText, kind.english) == 0)
            return QString::fromUtf8(kind.arabic);
    }
    return {};
}

} // namespace clinic
