/*
 * Builds the shared list of statement columns, each pairing a heading with a row key and a kind.
 */
#include "ui/widgets/statement_columns.h"

namespace clinic {

const QList<RowColumn>& statementColumns()
{
    using Kind = RowColumn::Kind;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const QList<RowColumn> columns = {{QStringLiteral("تاريخ"), QStringLiteral("dt"), Kind::Text},
                                             {QStringLiteral("نوع"), QStringLiteral("type"), Kind::Text},
                                             {QStringLiteral("مرجع"), QStringLiteral("ref"), Kind::Text},
                                             {QStringLiteral("مدين"), QStringLiteral("debit"), Kind::Money},
                                             {QStringLiteral("دائن"), QStringLiteral("credit"), Kind::Money},
                                             {QStringLiteral("رصيد"), QStringLiteral("balance"), Kind::Money}};
    return columns;
}

} // namespace clinic
