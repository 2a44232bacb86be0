// seed_db_maker SQL_FILE OUT_DB: runs the statements of SQL_FILE on a new SQLite file.
// Statements end at a ';' outside quotes and comments.

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>

namespace {

// Reads a whole SQL script, cuts it into statements and runs them in order on a newly created
// SQLite file, since a QSqlQuery on SQLite executes one statement per call. The first failing
// statement stops the run, and the output file is then removed.
QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    // Null outside quotes; inside, the character that will close them.
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Quoted text is copied untouched, so a ';' or "--" in it has no effect. A doubled quote,
        // as in 'it''s', closes and at once reopens the state, which keeps the text whole.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            // Stops on the newline, which the outer ++i then skips. One is appended in its place
            // so that the words around the comment stay apart.
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last statement may lack its ';'.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: seed_db_maker SQL_FILE OUT_DB\n");
        return 2;
    }
    QFile sqlFile(args.at(1));
    if (!sqlFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString script = QString::fromUtf8(sqlFile.readAll());
    QFile::remove(args.at(2));
    bool ok = true;
    {
        // The enclosing block destroys db and query before removeDatabase(), which requires that
        // nothing still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(args.at(2));
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(2)));
            return 1;
        }
        QSqlQuery query(db);
        for (const QString& statement : splitStatements(script)) {
            if (!query.exec(statement)) {
                std::fprintf(stderr, "seed statement failed: %s\n%s\n", qPrintable(query.lastError().text()),
                             qPrintable(statement));
                ok = false;
                break;
            }
        }
        query.exec(QStringLiteral("VACUUM"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    // Done once the connection is closed, so no half-filled database stays behind.
    if (!ok)
        QFile::remove(args.at(2));
    return ok ? 0 : 1;
}
