// Amounts in Arabic words: the regular rule and its irregular forms, in one table.

#include "core/format/arabic_words.h"

#include <QtTest>

using namespace clinic;

// Compares the Arabic wording of whole numbers and money amounts with exact expected text. Qt Test
// fills a table from each slot ending in _data, then runs the slot of the same base name once per
// row, which fetches its columns by name. The last slot has no table and checks the phrase built
// around the words. Out-of-range input, such as a negative or a billion, is expected to give an
// empty string.
class TestArabicWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeNumbers_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("words");
        // Rows sit where the wording changes: 2000 is a dual, 3000 to 10000 take the plural آلاف,
        // 11000 the singular ألفاً. The last part decides, so 103000 returns to the plural, while
        // 100000 takes a bare ألف.
        const QList<QPair<qint64, QString>> cases = {
            {0, QStringLiteral("صفر")},
            {1, QStringLiteral("واحد")},
            {2, QStringLiteral("اثنان")},
            {10, QStringLiteral("عشرة")},
            {11, QStringLiteral("أحد عشر")},
            {12, QStringLiteral("اثنا عشر")},
            {15, QStringLiteral("خمسة عشر")},
            {20, QStringLiteral("عشرون")},
            {21, QStringLiteral("واحد وعشرون")},
            {99, QStringLiteral("تسعة وتسعون")},
            {100, QStringLiteral("مائة")},
            {101, QStringLiteral("مائة وواحد")},
            {200, QStringLiteral("مائتان")},
            {850, QStringLiteral("ثمانمائة وخمسون")},
            {1000, QStringLiteral("ألف")},
            {1001, QStringLiteral("ألف وواحد")},
            {2000, QStringLiteral("ألفان")},
            {3000, QStringLiteral("ثلاثة آلاف")},
            {10000, QStringLiteral("عشرة آلاف")},
            {11000, QStringLiteral("أحد عشر ألفاً")},
            {100000, QStringLiteral("مائة ألف")},
            {103000, QStringLiteral("مائة وثلاثة آلاف")},
            {250000, QStringLiteral("مائتان وخمسون ألفاً")},
            {1000000, QStringLiteral("مليون")},
            {2000000, QStringLiteral("مليونان")},
            {5000000, QStringLiteral("خمسة ملايين")},
            {25000000, QStringLiteral("خمسة وعشرون مليوناً")},
            {2002002, QStringLiteral("مليونان وألفان واثنان")},
            {999999999, QStringLiteral("تسعمائة وتسعة وتسعون مليوناً وتسعمائة وتسعة وتسعون ألفاً وتسعمائة وتسعة وتسعون")},
            {1000000000, QString()},
            {-1, QString()},
        };
        // Each row is named after its number, so a failure shows which value broke.
        for (const auto& [number, words] : cases)
            QTest::addRow("%lld", number) << number << words;
    }
    void wholeNumbers()
    {
        QFETCH(qint64, number);
        QFETCH(QString, words);
        QCOMPARE(arabicNumberWords(number), words);
    }

    void amounts_data()
    {
        // Values streamed into a row must have exactly the column's type, hence 207.0 and -5.0
        // rather than integers.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("hundredth");
        QTest::addColumn<QString>("words");
        const QString riyal = QStringLiteral("ريال");
        const QString halala = QStringLiteral("هللة");
        // 123456.78 is worded as 123456 and 78, each followed by its own unit name.
        QTest::newRow("hundredths with currency names")
            << 123456.78 << riyal << halala
            << QStringLiteral("مائة وثلاثة وعشرون ألفاً وأربعمائة وستة وخمسون ريال وثمانية وسبعون هللة");
        // With no name for the hundredth, the 78 is read as "out of a hundred".
        QTest::newRow("hundredths without currency names")
            << 123456.78 << QString() << QString()
            << QStringLiteral("مائة وثلاثة وعشرون ألفاً وأربعمائة وستة وخمسون وثمانية وسبعون من مائة");
        QTest::newRow("whole amount leaves the hundredths out") << 207.0 << riyal << halala
                                                                << QStringLiteral("مائتان وسبعة ريال");
        // The sum is slightly above 0.3 in binary and must still give 30 hundredths; the zero
        // whole part is spoken.
        QTest::newRow("floating-point noise rounds like the screens") << 0.1 + 0.2 << QString() << QString()
                                                                      << QStringLiteral("صفر وثلاثون من مائة");
        // Rounding must not carry this into a billion, which has no words.
        QTest::newRow("largest amount") << 999999999.99 << QString() << halala
                                        << QStringLiteral("تسعمائة وتسعة وتسعون مليوناً وتسعمائة وتسعة وتسعون ألفاً "
                                                          "وتسعمائة وتسعة وتسعون وتسعة وتسعون هللة");
        QTest::newRow("a billion has no words") << 1e9 << QString() << QString() << QString();
        QTest::newRow("negative has no words") << -5.0 << QString() << QString() << QString();
    }
    void amounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, hundredth);
        QFETCH(QString, words);
        QCOMPARE(arabicAmountWords(amount, currency, hundredth), words);
    }

    void phraseWrapsTheWords()
    {
        QCOMPARE(arabicAmountPhrase(1000), QStringLiteral("فقط ألف لا غير"));
        // Without words the wrapper must vanish too, not leave فقط لا غير around nothing.
        QCOMPARE(arabicAmountPhrase(-1), QString());
    }
};

QTEST_GUILESS_MAIN(TestArabicWords)
#include "tst_arabic_words.moc"
