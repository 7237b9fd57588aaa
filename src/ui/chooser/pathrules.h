#pragma once

#include <QDebug>
#include <QString>

namespace gini {

// How the lists write paths and which characters a typed path may separate its parts with.
// The chooser's rules speak of "the first three characters" of a path (a drive root such as C:\)
// and of backslashes; on a Unix file system the root is the one character / and the separator is
// /. Keeping the rules parameterised lets one test check both forms.
struct PathStyle {
    QChar separator; // the one the lists give paths with
    QString alsoSeparators; // further characters accepted as separators in typed text
    qsizetype rootLength = 1; // C:\ is 3 characters, / is 1

    static PathStyle windows() { return { u'\\', QStringLiteral("/"), 3 }; }
    static PathStyle posix() { return { u'/', QString(), 1 }; }
    static PathStyle native();

    bool isSeparator(QChar c) const { return c == separator || alsoSeparators.contains(c); }
    bool containsSeparator(const QString& text) const;
};

// A typed path cut at its last separator: the directory to open and the name to keep in the box.
struct TypedPath {
    QString directory;
    QString name;

    friend bool operator==(const TypedPath&, const TypedPath&) = default;
};
QDebug operator<<(QDebug debug, const TypedPath& path);

// "OK" with a separator in the box: the directory is the text up to its last separator, without
// that separator unless the rest is a drive root (C:\ stays C:\, C:\DATA\ becomes C:\DATA); the
// name is what followed the last separator, possibly nothing. The text is taken untrimmed.
TypedPath SplitTypedPath(const QString& text, const PathStyle& style);

// "OK" with a plain name: the open directory and the name, with one separator between them unless
// the directory (a drive root) already ends with one.
QString JoinPath(const QString& directory, const QString& name, const PathStyle& style);

// The name as "OK" accepts it: without leading and trailing spaces (spaces only, as typed).
QString TrimSpaces(const QString& text);

// The path caption: the full path when it is at most limitTwips wide, otherwise its root, "...",
// a separator and its last component. The width is the full caption's, measured once: a shortened
// caption that is still too wide because its last component is long is shown as it is.
QString PathCaption(const QString& path, double fullWidthTwips, double limitTwips, const PathStyle& style);

} // namespace gini
