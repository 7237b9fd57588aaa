#pragma once

// What the tests that run the programs share: running one to its end, and reading and writing
// the files they take and give.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace gini::test {

struct Run {
    int exitCode = -1; // -1: crashed, or did not finish in time
    QByteArray out;
    QByteArray err;
};

struct RunOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString folder; // the working folder; empty: the test's own
    int seconds = 180; // far beyond any run on a loaded machine: a hang, not a slow run, fails
};

inline Run run(const QString& program, const QStringList& arguments, const RunOptions& options = {})
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    process.setWorkingDirectory(options.folder);
    process.start(program, arguments);
    if (!process.waitForFinished(options.seconds * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        return { -1, {}, program.toUtf8() + " did not finish" };
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixture that cannot be written ends the test program: every check after it would be meaningless.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace gini::test
