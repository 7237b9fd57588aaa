/*
 * Implements the chooser's path rules: picking the platform's style, splitting a typed path,
 * joining a directory and a name, trimming spaces and shortening the path caption. Each function
 * takes the style as an argument, so only native() depends on the platform.
 */
#include "pathrules.h"

#include <QDir>

namespace gini {

PathStyle PathStyle::native()
{
#ifdef Q_OS_WIN
    return windows();
#else
    return posix();
#endif
}

bool PathStyle::containsSeparator(const QString& text) const
{
    return std::any_of(text.cbegin(), text.cend(), [this](QChar c) { return isSeparator(c); });
}

QDebug operator<<(QDebug debug, const TypedPath& path)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "TypedPath(" << path.directory << ", " << path.name << ')';
    return debug;
}

TypedPath SplitTypedPath(const QString& text, const PathStyle& style)
{
    // Scans back from the end for the last separator; with none, the whole text is the name and
    // the directory is empty.
    qsizetype lastSeparator = text.size() - 1;
    while (lastSeparator >= 0 && !style.isSeparator(text.at(lastSeparator)))
        --lastSeparator;
    if (lastSeparator < 0)
        return { QString(), text };

    QString directory = text.left(lastSeparator + 1);
    // With the windows style, "C:\DATA\x" cuts to "C:\DATA\" (8 characters, more than 3), which
    // loses its separator to become "C:\DATA", while "C:\x" keeps "C:\".
    if (directory.size() > style.rootLength)
        directory.chop(1);
    return { directory, text.mid(lastSeparator + 1) };
}

QString JoinPath(const QString& directory, const QString& name, const PathStyle& style)
{
    if (!directory.isEmpty() && style.isSeparator(directory.back()))
        return directory + name;
    return directory + style.separator + name;
}

QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString PathCaption(const QString& path, double fullWidthTwips, double limitTwips, const PathStyle& style)
{
    if (fullWidthTwips <= limitTwips)
        return path;
    const QString root = path.left(style.rootLength);
    QString last = path.mid(style.rootLength);
    // The search covers only the text after the root, so under posix "/data" gives root "/", last
    // "data" and the caption "/.../data".
    for (qsizetype i = last.size() - 1; i >= 0; --i) {
        if (style.isSeparator(last.at(i))) {
            last = last.mid(i + 1);
            break;
        }
    }
    return root + QStringLiteral("...") + style.separator + last;
}

} // namespace gini
