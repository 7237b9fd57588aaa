#include "drivelist.h"

#include "listing.h"

#include <QAbstractItemView>
#include <QDir>
#include <QStorageInfo>

namespace gini {

namespace {

    bool IsBrowsable(const QStorageInfo& volume, const QString& homeRoot)
    {
        if (!volume.isValid() || !volume.isReady())
            return false;
        const QString root = volume.rootPath();
        if (root == u'/' || root == homeRoot)
            return true;
        static const QStringList pseudo { "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "ramfs", "cgroup", "cgroup2",
            "securityfs", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "pstore", "bpf", "autofs",
            "binfmt_misc", "efivarfs", "nsfs", "overlay", "squashfs" };
        if (pseudo.contains(QString::fromLatin1(volume.fileSystemType())))
            return false;
        for (const char* place : { "/media", "/mnt", "/run/media" }) {
            const QString base = QString::fromLatin1(place);
            if (root == base || root.startsWith(base + u'/'))
                return true;
        }
        return false;
    }

    bool Holds(const QString& root, const QString& path)
    {
        const Qt::CaseSensitivity cs =
#ifdef Q_OS_WIN
            Qt::CaseInsensitive;
#else
            Qt::CaseSensitive;
#endif
        if (root.endsWith(u'/'))
            return path.startsWith(root, cs);
        return path.compare(root, cs) == 0 || path.startsWith(root + u'/', cs);
    }

} // namespace

QList<Volume> BrowsableVolumes()
{
    QList<Volume> volumes;
#ifdef Q_OS_WIN
    for (const QFileInfo& drive : QDir::drives())
        volumes.append({ drive.absoluteFilePath(), QStorageInfo(drive.absoluteFilePath()).name() });
#else
    const QString homeRoot = QStorageInfo(QDir::homePath()).rootPath();
    volumes.append({ QStringLiteral("/"), QString() });
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.rootPath() == u'/' || !IsBrowsable(volume, homeRoot))
            continue;
        const Volume entry { volume.rootPath(), volume.name() };
        if (!volumes.contains(entry))
            volumes.append(entry);
    }
#endif
    return volumes;
}

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    setVolumes(BrowsableVolumes());
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            emit changed();
    });
}

void DriveList::setVolumes(const QList<Volume>& volumes)
{
    m_filling = true;
    clear();
    m_volumes = volumes;
    for (const Volume& volume : volumes) {
        const QString root = QDir::toNativeSeparators(volume.root);
        addItem(volume.label.isEmpty() ? root : root + QStringLiteral(" [") + volume.label + u']');
    }
    m_filling = false;
    // The popup shows whole names, however narrow the closed list is.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
}

int DriveList::volumeHolding(const QString& path) const
{
    int best = -1;
    for (int i = 0; i < m_volumes.size(); ++i) {
        if (Holds(m_volumes.at(i).root, path)
            && (best < 0 || m_volumes.at(i).root.size() > m_volumes.at(best).root.size()))
            best = i;
    }
    return best;
}

QString DriveList::drive() const
{
    const int index = currentIndex();
    if (index < 0)
        return QString();
    const QString root = m_volumes.at(index).root;
    const QString open = m_openDirectory.value(root);
    return QDir::toNativeSeparators(!open.isEmpty() && IsOpenableDirectory(open) ? open : root);
}

bool DriveList::setDrive(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const int index = volumeHolding(clean);
    if (index < 0)
        return false;
    m_openDirectory.insert(m_volumes.at(index).root, clean);
    setCurrentIndex(index);
    return true;
}

} // namespace gini
