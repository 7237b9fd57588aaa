/*
 * Checks the path helpers from pathrules.h through Qt Test data tables: splitting a typed path
 * into directory and name, joining the two back, shortening a long path into a caption, and
 * trimming outer spaces. Each data function fills rows of plain strings and numbers. The matching
 * test function fetches one row, turns its style name into a PathStyle with StyleNamed, and
 * compares the helper's result with the row's expected value. No state is shared between rows, so
 * rows can be added or reordered freely.
 */
#include "pathrules.h"

#include <QTest>

using namespace gini;

// Each Windows example has a twin in Unix form, so the rules are checked in both at once.
class TestPathRules : public QObject {
    Q_OBJECT

private slots:
    void splitTypedPath_data();
    void splitTypedPath();
    void joinPath_data();
    void joinPath();
    void pathCaption_data();
    void pathCaption();
    void trimSpaces_data();
    void trimSpaces();
};

namespace {

// Only the exact string "windows" selects the Windows style; any other name falls back to posix. A
// misspelled style in a table row therefore runs the posix rules instead of failing.
PathStyle StyleNamed(const QString& name) { return name == u"windows" ? PathStyle::windows() : PathStyle::posix(); }

} // namespace

void TestPathRules::splitTypedPath_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");

    QTest::addRow("directory and name") << "windows"
                                        << R"(C:\DATA\SALES.TXT)"
                                        << R"(C:\DATA)"
                                        << "SALES.TXT";
    QTest::addRow("directory and name, unix") << "posix"
                                              << "/data/sales.txt"
                                              << "/data"
                                              << "sales.txt";
    // A trailing separator leaves an empty name and is dropped from the directory: "C:\DATA\"
    // splits into "C:\DATA" and "".
    QTest::addRow("ends in a separator") << "windows"
                                         << R"(C:\DATA\)"
                                         << R"(C:\DATA)"
                                         << "";
    QTest::addRow("ends in a separator, unix") << "posix"
                                               << "/data/"
                                               << "/data"
                                               << "";
    // The root is the exception: its separator stays with the directory, so "C:\SALES.TXT" gives
    // "C:\" rather than "C:", and "/sales.txt" gives "/" rather than an empty directory.
    QTest::addRow("name in the root keeps the root") << "windows"
                                                     << R"(C:\SALES.TXT)"
                                                     << R"(C:\)"
                                                     << "SALES.TXT";
    QTest::addRow("name in the root keeps the root, unix") << "posix"
                                                           << "/sales.txt"
                                                           << "/"
                                                           << "sales.txt";
    QTest::addRow("root alone") << "windows"
                                << R"(C:\)"
                                << R"(C:\)"
                                << "";
    QTest::addRow("root alone, unix") << "posix"
                                      << "/"
                                      << "/"
                                      << "";
    QTest::addRow("deep path") << "windows"
                               << R"(C:\A\B\C\SALES.TXT)"
                               << R"(C:\A\B\C)"
                               << "SALES.TXT";
    QTest::addRow("deep path, unix") << "posix"
                                     << "/a/b/c/sales.txt"
                                     << "/a/b/c"
                                     << "sales.txt";
    // The Windows style accepts forward slashes as separators and keeps them in the directory part
    // as typed. The next row shows that the posix style treats a backslash as an ordinary
    // character of the name.
    QTest::addRow("forward slashes on windows") << "windows"
                                                << "C:/DATA/SALES.TXT"
                                                << "C:/DATA"
                                                << "SALES.TXT";
    QTest::addRow("backslash is a name character on unix") << "posix"
                                                           << R"(/data/a\b.txt)"
                                                           << "/data"
                                                           << R"(a\b.txt)";
    QTest::addRow("untrimmed") << "windows"
                               << R"( C:\DATA\ SALES.TXT )"
                               << R"( C:\DATA)"
                               << " SALES.TXT ";
    QTest::addRow("untrimmed, unix") << "posix"
                                     << " /data/ sales.txt "
                                     << " /data"
                                     << " sales.txt ";
    // Relative paths split the same way with no drive or root, and a leading ".." stays part of
    // the directory.
    QTest::addRow("relative") << "windows"
                              << R"(DATA\SALES.TXT)"
                              << "DATA"
                              << "SALES.TXT";
    QTest::addRow("relative, unix") << "posix"
                                    << "../data/sales.txt"
                                    << "../data"
                                    << "sales.txt";
}

void TestPathRules::splitTypedPath()
{
    QFETCH(QString, style);
    QFETCH(QString, typed);
    QFETCH(QString, directory);
    QFETCH(QString, name);

    // Guards the table itself: every row must be one that the chosen style sees as containing a
    // separator.
    QVERIFY(StyleNamed(style).containsSeparator(typed));
    QCOMPARE(SplitTypedPath(typed, StyleNamed(style)), (TypedPath { directory, name }));
}

void TestPathRules::joinPath_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    // After a root, joining adds no second separator because the root already ends in one: "C:\"
    // and "SALES.TXT" give "C:\SALES.TXT". After any other directory, exactly one separator is
    // inserted.
    QTest::addRow("in the root") << "windows"
                                 << R"(C:\)"
                                 << "SALES.TXT"
                                 << R"(C:\SALES.TXT)";
    QTest::addRow("in the root, unix") << "posix"
                                       << "/"
                                       << "sales.txt"
                                       << "/sales.txt";
    QTest::addRow("in a directory") << "windows"
                                    << R"(C:\DATA)"
                                    << "SALES.TXT"
                                    << R"(C:\DATA\SALES.TXT)";
    QTest::addRow("in a directory, unix") << "posix"
                                          << "/data"
                                          << "sales.txt"
                                          << "/data/sales.txt";
}

void TestPathRules::joinPath()
{
    QFETCH(QString, style);
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, path);

    QCOMPARE(JoinPath(directory, name, StyleNamed(style)), path);
}

void TestPathRules::pathCaption_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("caption");

    // The same four-component path is given in each style. The rows move the width across the
    // limit of 2055 that pathCaption passes to PathCaption.
    const QString windows = R"(C:\PROGRAMS\STATISTICS\SEASONAL\DATA)";
    const QString posix = "/programs/statistics/seasonal/data";
    QTest::addRow("narrow") << "windows" << windows << 1500.0 << windows;
    QTest::addRow("narrow, unix") << "posix" << posix << 1500.0 << posix;
    // A width equal to the limit still shows the whole path, so shortening starts only above it;
    // 2055.5 is already enough.
    QTest::addRow("exactly the limit") << "windows" << windows << 2055.0 << windows;
    QTest::addRow("exactly the limit, unix") << "posix" << posix << 2055.0 << posix;
    // Shortening keeps the root and the last component and replaces everything between them with
    // "...".
    QTest::addRow("just wider") << "windows" << windows << 2055.5 << R"(C:\...\DATA)";
    QTest::addRow("just wider, unix") << "posix" << posix << 2055.5 << "/.../data";
    // Even with a single component after the root, a width over the limit still inserts "...". The
    // caption then comes out longer than the path.
    QTest::addRow("one component") << "windows"
                                   << R"(C:\SEASONALDATA)" << 3000.0 << R"(C:\...\SEASONALDATA)";
    QTest::addRow("one component, unix") << "posix"
                                         << "/seasonaldata" << 3000.0 << "/.../seasonaldata";
}

void TestPathRules::pathCaption()
{
    QFETCH(QString, style);
    QFETCH(QString, path);
    QFETCH(double, width);
    QFETCH(QString, caption);

    // The second argument is the width being tested and the third is the limit it is compared
    // with; every row shares the limit 2055.
    QCOMPARE(PathCaption(path, width, 2055, StyleNamed(style)), caption);
}

void TestPathRules::trimSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::addRow("both sides") << "  SALES.TXT  "
                                << "SALES.TXT";
    // Only leading and trailing spaces go; the space inside "MY SALES.TXT" stays.
    QTest::addRow("inner spaces stay") << " MY SALES.TXT"
                                       << "MY SALES.TXT";
    // A string of spaces alone trims to empty, the same result as an empty input.
    QTest::addRow("spaces only") << "   "
                                 << "";
    QTest::addRow("empty") << ""
                           << "";
}

void TestPathRules::trimSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);

    QCOMPARE(TrimSpaces(text), trimmed);
}

QTEST_APPLESS_MAIN(TestPathRules)
#include "tst_pathrules.moc"
