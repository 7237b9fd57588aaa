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
    if (!IsOpenableDirectory(directory))
        return false;
    m_directory = directory;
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
