#include "listing.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace gini {

QStringList ListNames(const QString& directory, QDir::Filters filters)
{
    // Sorting on precomputed case-folded keys keeps a directory of a hundred thousand files to
    // one folding a name instead of one a comparison.
    std::vector<std::pair<QString, QString>> entries;
    QDirIterator it(directory, filters | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QString name = it.fileName();
        QString key = name.toCaseFolded();
        entries.emplace_back(std::move(key), std::move(name));
    }
    std::sort(entries.begin(), entries.end());

    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (auto& entry : entries)
        names.append(std::move(entry.second));
    return names;
}

bool IsOpenableDirectory(const QString& path)
{
    const QFileInfo info(path);
#ifdef Q_OS_WIN
    return info.isDir() && info.isReadable();
#else
    return info.isDir() && info.isReadable() && info.isExecutable();
#endif
}

} // namespace gini
