#include "filelist.h"

#include "listing.h"

#include <QKeyEvent>

namespace gini {

FileList::FileList(QWidget* parent)
    : QListView(parent)
    , m_model(this)
{
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one height let the view lay out a directory of many thousand files at once.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QAbstractItemView::clicked, this, &FileList::fileClicked);
}

bool FileList::setDirectory(const QString& directory)
{
    // Even when the directory cannot be read, the list follows it, empty: a name clicked later
    // must never be joined to a directory other than the one it was listed in.
    m_directory = directory;
    if (!IsOpenableDirectory(directory)) {
        m_model.setStringList({});
        return false;
    }
    m_model.setStringList(ListNames(directory, QDir::Files));
    return true;
}

QString FileList::selectedName() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.data().toString() : QString();
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex() != before && selectionModel()->isSelected(currentIndex()))
        emit fileClicked();
}

} // namespace gini
