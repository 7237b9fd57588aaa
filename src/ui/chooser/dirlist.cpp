#include "dirlist.h"

#include "listing.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>

namespace gini {

void DirListModel::setIcons(const QIcon& open, const QIcon& closed)
{
    m_openIcon = open;
    m_closedIcon = closed;
}

void DirListModel::setEntries(QVector<Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int DirListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant DirListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const Entry& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(entry.path);
    case Qt::DecorationRole:
        return entry.open ? m_openIcon : m_closedIcon;
    case PathRole:
        return entry.path;
    case DepthRole:
        return entry.depth;
    default:
        return QVariant();
    }
}

int IndentDelegate::indent(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return index.data(DirListModel::DepthRole).toInt() * option.fontMetrics.averageCharWidth();
}

void IndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem indented(option);
    indented.rect.setLeft(option.rect.left() + indent(option, index));
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize IndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
}

DirList::DirList(QWidget* parent)
    : QListView(parent)
    , m_model(this)
{
    m_model.setIcons(style()->standardIcon(QStyle::SP_DirOpenIcon), style()->standardIcon(QStyle::SP_DirClosedIcon));
    setModel(&m_model);
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);

    connect(this, &QAbstractItemView::clicked, this, &DirList::highlighted);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!setPath(index.data(DirListModel::PathRole).toString()))
            emit openFailed();
    });
}

QString DirList::path() const { return QDir::toNativeSeparators(m_path); }

QString DirList::resolve(const QString& typed) const
{
    QString path = QDir::fromNativeSeparators(typed);
    if (path == u'~' || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path))
        path = m_path + u'/' + path;
    return QDir::cleanPath(path);
}

bool DirList::setPath(const QString& path)
{
    // An empty path is no directory; Qt gives one for a current directory that has been removed.
    if (path.isEmpty())
        return false;
    const QString resolved = resolve(path);
    if (!IsOpenableDirectory(resolved))
        return false;
    if (resolved == m_path) {
        highlightOpenDirectory();
        return true;
    }

    // The ancestors from the root down to the open directory.
    QVector<DirListModel::Entry> entries;
    QDir dir(resolved);
    QStringList chain { dir.absolutePath() };
    while (dir.cdUp())
        chain.prepend(dir.absolutePath());
    for (const QString& ancestor : std::as_const(chain)) {
        const bool isRoot = entries.isEmpty();
        entries.append({ ancestor, isRoot ? QDir::toNativeSeparators(ancestor) : ancestor.section(u'/', -1, -1),
            int(entries.size()), true });
    }
    const int openRow = int(entries.size()) - 1;
    const int subDepth = int(entries.size());
    const QString prefix = resolved.endsWith(u'/') ? resolved : resolved + u'/';
    const QStringList subdirectories = ListNames(resolved, QDir::Dirs);
    entries.reserve(entries.size() + subdirectories.size());
    for (const QString& name : subdirectories)
        entries.append({ prefix + name, name, subDepth, false });

    m_path = resolved;
    m_openRow = openRow;
    m_model.setEntries(std::move(entries));
    highlightOpenDirectory();
    emit changed();
    return true;
}

void DirList::highlightOpenDirectory()
{
    const QModelIndex open = m_model.index(m_openRow);
    selectionModel()->setCurrentIndex(open, QItemSelectionModel::ClearAndSelect);
    scrollTo(open);
}

QString DirList::highlightedPath() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return path();
    return QDir::toNativeSeparators(current.data(DirListModel::PathRole).toString());
}

void DirList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex() != before)
        emit highlighted();
}

} // namespace gini
