#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVector>

namespace gini {

// The entries of the directory list: the open directory's ancestors from the root down, the open
// directory and its subdirectories, each with its full path and its depth for the indentation.
class DirListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { PathRole = Qt::UserRole, DepthRole };

    struct Entry {
        QString path; // Qt's form, / between parts
        QString name;
        int depth = 0;
        bool open = false; // an ancestor or the open directory itself
    };

    using QAbstractListModel::QAbstractListModel;

    void setIcons(const QIcon& open, const QIcon& closed);
    void setEntries(QVector<Entry> entries);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QVector<Entry> m_entries;
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

// Indents each entry by its depth, so that the list reads as the path down to the open directory.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int indent(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// The directory list. Its current path is the open directory; one entry is highlighted. A click
// or a move with the arrow keys highlights an entry (highlighted), a double click opens it, and
// an assignment to the current path that moves it emits changed() before it returns, so that the
// dialog's handler runs inside the assignment. Enter is left to the dialog.
class DirList : public QListView {
    Q_OBJECT

public:
    explicit DirList(QWidget* parent = nullptr);

    // The open directory, with the platform's separators; a root ends with a separator.
    QString path() const;

    // Opens a directory: an absolute path, or one relative to the open directory; ~ stands for the
    // home directory. False, with nothing changed, when it cannot be opened. The open directory
    // itself is not read again; its entry is highlighted.
    bool setPath(const QString& path);

    // The full path of the highlighted entry, or the open directory when none is highlighted.
    QString highlightedPath() const;

signals:
    void changed();
    void highlighted();
    // A double click on a directory that can no longer be opened.
    void openFailed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString resolve(const QString& typed) const;
    void highlightOpenDirectory();

    DirListModel m_model;
    QString m_path; // Qt's form
    int m_openRow = -1;
};

} // namespace gini
