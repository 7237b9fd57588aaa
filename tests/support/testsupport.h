#pragma once

// What many test programs share: printed pages as lists of lines, and a scratch folder for data
// files. The year record's fixtures are in yearsupport.h.

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace gini::test {

// A printed page's lines, so that QCOMPARE shows a failing screen line by line.
template <class Page> QStringList lines(const Page& page)
{
    QStringList list;
    for (const auto& line : page.Lines())
        list << QString::fromStdString(line);
    return list;
}

// A temporary folder for the files a test writes, removed with it.
class ScratchDir {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Writes `content` to the file `name` in the folder and returns its path. A fixture that cannot
    // be written ends the test program: every check after it would be meaningless.
    QString write(const QString& name, const QByteArray& content) const
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the fixture %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return file.fileName();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace gini::test
