#pragma once

#include <QListView>
#include <QStringListModel>

namespace gini {

// The file list: the files of one directory by name, hidden files left out, no name pattern.
// A click or a move with the arrow keys selects a file and emits fileClicked(); a double click
// does nothing more, and Enter is left to the dialog.
class FileList : public QListView {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    // Reads the directory's files anew. False, with the list as it was, when it cannot be read.
    bool setDirectory(const QString& directory);

    // The selected entry as a bare file name, or the empty text.
    QString selectedName() const;
    QStringList names() const { return m_model.stringList(); }

signals:
    void fileClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringListModel m_model;
    QString m_directory;
};

} // namespace gini
